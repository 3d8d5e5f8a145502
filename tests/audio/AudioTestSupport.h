/*
 * Gives each test its own engine, backend and facts, and connects them to the audio code through
 * AudioServices. The service callbacks read the fixture's fields when called, so a test can change
 * battle, tutorialStatus or league at any time without installing the services again. Master data,
 * loader, services and preferences are static, which is why TearDown has to clear them.
 */
#pragma once
// An engine with the sound front on its root object, the recording backend, a master-data holder
// whose sound table the test chooses (the other tables are the samples), and hand-set battle,
// tutorial and league facts.

#include "audio/AudioEvent.h"
#include "audio/AudioLoader.h"
#include "audio/AudioManager.h"
#include "audio/AudioServices.h"
#include "audio/AudioUtility.h"
#include "foundation/Clock.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "masterdata/schema/audioid_list_generated.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace AudioTest {

namespace eng = Platform::Engine;
using Platform::Audio::AudioClip;

struct SoundRow {
    std::string Id;
    std::string Clip;
    float Volume = 1.0f;
    int Ratio = 100;
    // Count is how many numbered clips the row asks for, from _0 upward; Mode selects how one of
    // them is picked.
    int Count = 1;
    int Mode = 0;
};

inline std::vector<std::uint8_t> SoundTable(const std::vector<SoundRow>& rows) {
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<Zorvane::FlatBuffers::AudioidListData>> offsets;
    for (const auto& r : rows) {
        // The strings are created before the row builder opens, because FlatBuffers does not allow
        // a string to be built inside an unfinished table.
        const auto id = fbb.CreateString(r.Id);
        const auto clip = fbb.CreateString(r.Clip);
        Zorvane::FlatBuffers::AudioidListDataBuilder b(fbb);
        b.add_audio_id(id);
        b.add_audio_clip(clip);
        b.add_audio_volume(r.Volume);
        b.add_audio_ratio(r.Ratio);
        b.add_audio_count(r.Count);
        b.add_audio_mode(r.Mode);
        offsets.push_back(b.Finish());
    }
    const auto list = fbb.CreateVector(offsets);
    Zorvane::FlatBuffers::AudioidListListBuilder root(fbb);
    root.add_list(list);
    fbb.Finish(root.Finish(), "6zKJ");
    // Copies the bytes out, since the builder frees its buffer when the function returns.
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before Boot, so that the scene callback can fill in audio while the engine
        // boots.
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) {
            audio = &e.CreateGameObject("Audio").AddComponent<Modules::AudioEvent>();
        });
        engine.Boot();
        // The backend follows the engine's unscaled time, so engine.Step also moves the minimum
        // time between plays.
        backend.SetClock([this] { return engine.GetTime().UnscaledTimeSinceStart(); });
        Modules::AudioServices services;
        services.Backend = &backend;
        services.Engine = &engine;
        services.CurrentBattle = [this] { return battle; };
        services.TutorialStatus = [this] { return tutorialStatus; };
        services.PlayerLeague = [this] { return league; };
        Modules::AudioServices::Set(std::move(services));
        Modules::AudioUtility::SetRandomSeed(7);
    }
    void TearDown() override {
        Modules::MasterData::Kill();
        Modules::AudioLoader::Reset();
        Modules::AudioServices::Set({});
        Modules::PlayerPrefs::SetIsAssetBundleReady(false);
        Modules::AudioManagerDataContainer::Instance() = {};
    }

    // A new master-data holder (a data set-up) with this sound table.
    void LoadSounds(const std::vector<SoundRow>& rows) {
        Modules::MasterDataServices services;
        auto samples = Modules::MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES);
        auto table = SoundTable(rows);
        // The lambda owns copies of the samples and the table, as it is used after this function
        // has returned.
        services.Files = [samples, table](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            if (name == "audioid_list.bin") return table;
            return samples(name);
        };
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("ja"); };
        services.Os = [] { return 3; };
        auto data = std::make_unique<Modules::MasterData>(std::move(services));
        data->LoadExtra();
        Modules::MasterData::SetInstance(std::move(data));
    }
    // Built-in clips "Audio/<name>" for each name.
    void AddClips(const std::vector<std::string>& names) {
        for (const auto& n : names) {
            auto clip = std::make_shared<AudioClip>();
            clip->Name = n;
            engine.GetResources().Add<AudioClip>("Audio/" + n, clip);
        }
    }
    // Replaces the facts as a whole, so call it before setting single fields; PlayerLeague and the
    // tutorial status are untouched.
    void InBattle(bool play = true) {
        battle = Modules::BattleSoundFacts{};
        battle->IsPlay = play;
    }
    std::vector<std::string> PlayedIds() const {
        std::vector<std::string> out;
        for (const auto& s : backend.Played()) out.push_back(s.Id);
        return out;
    }

    // Must stay above engine, which is constructed from it: members are built in the order of
    // declaration and destroyed in reverse.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    Platform::Audio::RecordingAudioBackend backend;
    // Owned by the engine's Audio object; null until SetUp has booted the engine.
    Modules::AudioEvent* audio = nullptr;
    std::optional<Modules::BattleSoundFacts> battle;
    std::int32_t tutorialStatus = Modules::AudioServices::TutorialFinished;
    std::optional<std::int32_t> league;
};

}  // namespace AudioTest
