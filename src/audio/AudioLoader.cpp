/*
 * Turns rows of the audio-id table into backend items. The set-up methods choose the ids, the
 * register methods check the row and build the item, LoadClip finds the sound data, and Register
 * hands the item over and records a copy. Those records are shared by all categories: they keep an
 * id from being registered twice and tell UnloadAudioClip which clips to release. Mute is read at
 * registration, so a category that was muted then needs its set-up called again before its sounds
 * exist.
 */
#include "audio/AudioLoader.h"

#include "assets/StreamingAssetsAssetBundleHelper.h"
#include "audio/AudioServices.h"
#include "audio/AudioUtility.h"
#include "masterdata/MasterData.h"
#include "platform/engine/Engine.h"
#include "prefs/PlayerPrefs.h"

#include <algorithm>

namespace Modules {

namespace {

using Platform::Audio::AudioClip;
using Platform::Audio::AudioItem;
using Platform::Audio::PickMode;
using Row = Zorvane::JsonSchema::AudioidList;

// Bundles are keyed by tag and held until Reset, so clips with the same tag share one open bundle.
// The transparent comparison lets the maps be searched with a string_view without building a
// string.
struct State {
    std::map<std::string, std::shared_ptr<AssetBundleWrapper>, std::less<>> loadedAssetBundles;
    std::map<std::string, AudioItem, std::less<>> addedAudioItem;
    std::vector<std::string> uiSe;
    std::vector<std::string> battleCommonSe;
    std::vector<std::string> battleCharacterSeEvents;
};

State& S() {
    static State state;
    return state;
}

Platform::Audio::IAudioBackend* Backend() { return AudioServices::Get().Backend; }

// A missing backend counts as muted. Register relies on this: it uses the backend without a null
// test, so its callers must ask here first. Only a volume of exactly 0 is mute; 0.01 still
// registers.
bool IsMuted(std::string_view category) {
    auto* backend = Backend();
    return backend == nullptr || backend->GetCategoryVolume(category) == 0.0f;
}

const MasterDataDefs::AudioidList* Table() {
    const MasterData* data = MasterData::Instance();
    return data ? data->AudioidList().get() : nullptr;
}

// The empty string is static because a reference is returned, which must outlive the call.
const std::string& Text(const Zorvane::JsonSchema::MasterText& t) {
    static const std::string empty;
    return t ? *t : empty;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// All ids of the current table containing `part`, in table order.
std::vector<std::string> IdsContaining(std::string_view part) {
    std::vector<std::string> out;
    if (const auto* table = Table()) {
        for (const Row& row : table->List) {
            if (Contains(Text(row.AudioId), part)) out.push_back(Text(row.AudioId));
        }
    }
    return out;
}

// Collects the third underscore-separated piece of each character effect id, once each and in
// table order. "Se_Knight_Attack" splits into "Se", "Knight" and "Attack" and gives "Attack";
// "Se_Archer_Attack" then adds nothing, and an id with two pieces is passed over.
std::vector<std::string> CharacterSeEvents() {
    std::vector<std::string> out;
    const auto* table = Table();
    if (table == nullptr) return out;
    for (const Row& row : table->List) {
        const std::string& id = Text(row.AudioId);
        // Music, common battle and UI ids are not built from a unit name, so their third piece
        // would be no character event.
        if (Contains(id, "Bgm") || Contains(id, "Se_Battle") || Contains(id, "Se_UI")) continue;
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        while (true) {
            const auto end = id.find('_', start);
            // The pieces are views into the row's text, so the one that is kept is copied into a
            // string below.
            pieces.push_back(std::string_view(id).substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (pieces.size() > 2) {
            std::string name(pieces[2]);
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
        }
    }
    return out;
}

void Register(std::string_view category, AudioItem item) {
    // Name and copy are taken first because the item is moved into the backend call. An item the
    // backend turns down is not recorded, so a later set-up tries it again.
    std::string name = item.Name;
    AudioItem copy = item;
    if (Backend()->AddItem(category, std::move(item))) S().addedAudioItem.emplace(std::move(name), std::move(copy));
}

}  // namespace

const std::map<std::string, AudioItem, std::less<>>& AudioLoader::AddedAudioItems() { return S().addedAudioItem; }

std::size_t AudioLoader::LoadedAssetBundleCount() { return S().loadedAssetBundles.size(); }

// This clears only the loader's own records; it removes no item from a backend.
void AudioLoader::Reset() { S() = State{}; }

std::shared_ptr<AudioClip> AudioLoader::LoadClip(const std::string& assetName) {
    Platform::Engine::Engine* engine = AudioServices::Get().Engine;
    if (engine == nullptr) return nullptr;
    // The built-in resource wins, so a clip found there never opens a bundle.
    if (auto clip = engine->GetResources().Load<AudioClip>("Audio/" + assetName)) return clip;
    if (!PlayerPrefs::IsAssetBundleReady()) return nullptr;
    const std::string tag = AudioUtility::GetAssetBundleTag(assetName);
    auto& bundles = S().loadedAssetBundles;
    auto it = bundles.find(tag);
    if (it == bundles.end()) {
        const auto path = StreamingAssetsAssetBundleHelper::GetLocalAssetBundlePath(*engine, tag);
        if (!path) return nullptr;
        auto wrapper = AssetBundleWrapper::LoadFromFile(*path, tag);
        if (!wrapper) return nullptr;
        // Only a bundle that opened is stored, so a failed one is tried again at the next request.
        it = bundles.emplace(tag, std::move(wrapper)).first;
    }
    return it->second->LoadAsset<AudioClip>(assetName);
}

void AudioLoader::RegisterBgm(std::string_view category, std::string_view audioId) {
    if (IsMuted(category) || S().addedAudioItem.count(audioId) > 0) return;
    const auto* table = Table();
    const Row* row = table ? table->GetByAudioId(audioId) : nullptr;
    if (row == nullptr || Text(row->AudioClip).empty()) return;
    // Music uses a single clip, the one numbered 0, whatever count the row gives.
    auto clip = LoadClip(Text(row->AudioClip) + "_0");
    if (!clip) return;
    AudioItem item;
    item.Name = std::string(audioId);
    item.Pick = PickMode::Sequence;
    item.Loop = AudioUtility::IsLoop(Text(row->AudioClip));
    item.SubItems.push_back({std::move(clip), row->AudioVolume});
    Register(category, std::move(item));
}

void AudioLoader::SetupUiBgm() { RegisterBgm(CategoryUiBgm, "Bgm_Home"); }

void AudioLoader::SetupCommonUiSe() {
    // The list is rebuilt before the mute test, so it is current even when nothing gets
    // registered.
    S().uiSe = IdsContaining("Se_UI");
    if (IsMuted(CategoryUiSe)) return;
    for (const std::string& id : S().uiSe) {
        if (IsMuted(CategoryUiSe) || S().addedAudioItem.count(id) > 0) continue;
        const Row* row = Table() ? Table()->GetByAudioId(id) : nullptr;
        // The row's clip name must still be filled: it does not name the clip here, but it decides
        // the looping.
        if (row == nullptr || Text(row->AudioClip).empty()) continue;
        // The clip is named by the id itself, not by the row's clip name.
        auto clip = LoadClip(id + "_0");
        if (!clip) continue;
        AudioItem item;
        item.Name = id;
        item.Loop = AudioUtility::IsLoop(Text(row->AudioClip));
        item.SubItems.push_back({std::move(clip), row->AudioVolume});
        Register(CategoryUiSe, std::move(item));
    }
}

void AudioLoader::SetupBattleBgm(std::int32_t bgmNo) {
    const auto league = AudioServices::Get().PlayerLeague();
    // Leagues count from 1 and the music ids from 0: league 3 gives "Bgm_Battle_League2". Without
    // a league, index 0 is used, the same as for league 1.
    const std::int32_t leagueIndex = league ? *league - 1 : 0;
    const std::string ids[] = {"Bgm_Battle_League" + std::to_string(leagueIndex),
                               "Bgm_Battle" + std::to_string(bgmNo),
                               "Bgm_Battle30SecondsAgo",
                               "Bgm_Battle60SecondsAgo",
                               "Bgm_Battle_Finish",
                               "Bgm_BattleGame0",
                               "Bgm_BattleGame1",
                               "Bgm_BattleGame2"};
    // Ids without a table row are skipped in RegisterBgm, so the list may name music that the
    // current data lacks.
    for (const auto& id : ids) RegisterBgm(CategoryBattleBgm, id);
}

void AudioLoader::RegisterBattleSe(std::string_view audioId) {
    if (IsMuted(CategoryBattleSe)) return;
    const auto* table = Table();
    if (table == nullptr) return;
    const Row* row = table->GetByAudioId(audioId);
    if (S().addedAudioItem.count(audioId) > 0 || row == nullptr || Text(row->AudioClip).empty()) return;
    AudioItem item;
    item.Name = std::string(audioId);
    // Mode 0 plays the clips in sequence, 1 at random, and any other value maps to None.
    item.Pick = row->AudioMode == 0 ? PickMode::Sequence : row->AudioMode == 1 ? PickMode::Random : PickMode::None;
    item.Loop = AudioUtility::IsLoop(Text(row->AudioClip));
    item.MinTimeBetweenPlays = BattleSeMinTimeBetweenPlays;
    // A count of 3 with clip name "Hit" loads "Hit_0", "Hit_1" and "Hit_2". Registration waits
    // until the loop is through, so no item is left with part of its clips.
    for (std::int32_t k = 0; k < row->AudioCount; ++k) {
        auto clip = LoadClip(Text(row->AudioClip) + "_" + std::to_string(k));
        if (!clip) return;  // one missing clip drops the whole item
        item.SubItems.push_back({std::move(clip), row->AudioVolume});
    }
    Register(CategoryBattleSe, std::move(item));
}

void AudioLoader::SetupBattleCommonSe() {
    S().battleCommonSe = IdsContaining("Se_Battle");
    for (const std::string& id : S().battleCommonSe) RegisterBattleSe(id);
}

// Pairs the card's unit name with every event name found in the table, whichever unit it came
// from. Pairs without a row are dropped by RegisterBattleSe, so a unit gets just the effects the
// table lists for it.
void AudioLoader::SetupBattleSe(std::int32_t cardId) {
    const MasterData* data = MasterData::Instance();
    const auto* cards = data ? data->CardDefList().get() : nullptr;
    const auto* card = cards ? cards->GetCardByCardId(cardId) : nullptr;
    if (card == nullptr) return;
    const std::string& unitName = Text(card->DevUnitName);
    S().battleCharacterSeEvents = CharacterSeEvents();
    for (const std::string& eventName : S().battleCharacterSeEvents) {
        RegisterBattleSe("Se_" + unitName + "_" + eventName);
    }
}

void AudioLoader::UnloadAudioClip(std::string_view category) {
    auto* backend = Backend();
    if (backend == nullptr || !backend->HasCategory(category)) return;
    for (const std::string& name : backend->CategoryItems(category)) {
        if (backend->RemoveItem(name)) {
            // An item that this loader did not record is removed from the backend, but its clips
            // are not unloaded here.
            auto it = S().addedAudioItem.find(name);
            if (it != S().addedAudioItem.end()) {
                // The clips are unloaded through the recorded item, so this must come before the
                // erase.
                backend->UnloadClips(it->second);
                S().addedAudioItem.erase(it);
            }
        }
    }
}

}  // namespace Modules
