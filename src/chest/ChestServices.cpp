/*
 * Answers what the chest popups ask of the rest of the program, and turns a wait time into text.
 * Each forwarding call looks first for a hook bound in the one shared instance and, without one,
 * goes to the real service. The default sound calls do nothing while the audio front or backend is
 * absent. Bound hooks stay until Reset, since the instance lives as long as the program.
 */
#include "chest/ChestServices.h"

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "frame/CardWidgets.h"
#include "frame/menu/MenuServices.h"
#include "services/RewardedAdsInitializer.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

namespace Modules::Chest {

ChestServices& ChestServices::Current() {
    static ChestServices services;
    return services;
}

// Empties the hooks in place, so a reference taken from Current stays valid and sees the defaults
// again.
void ChestServices::Reset() { Current() = {}; }

void ChestServices::TutorialNextStatusDetail(std::int32_t step) {
    if (const auto& f = Current().NextStatusDetail) {
        f(step);
        return;
    }
    Tutorial::Tutorial::NextStatusDetail(step);
}

// Without a hook or an AudioEvent the result is empty, so test it before handing an id to Stop.
std::optional<std::uint32_t> ChestServices::Se(std::string_view audioId) {
    if (const auto& f = Current().PlaySe) return f(audioId);
    AudioEvent* audio = AudioEvent::Instance();
    return audio != nullptr ? audio->OnPlaySe(audioId, 1, 0) : std::nullopt;
}

void ChestServices::Stop(std::uint32_t sound) {
    if (const auto& f = Current().StopSound) {
        f(sound);
        return;
    }
    if (auto* backend = AudioServices::Get().Backend) backend->Stop(sound);
}

void ChestServices::BgmVolume(float factor) {
    if (const auto& f = Current().SetBgmVolume) {
        f(factor);
        return;
    }
    if (AudioEvent* audio = AudioEvent::Instance()) audio->OnSetVolumeBgm(factor);
}

void ChestServices::Resume() {
    if (const auto& f = Current().ResumeAudio) {
        f();
        return;
    }
    if (AudioEvent* audio = AudioEvent::Instance()) audio->OnResumeAudio();
}

float ChestServices::LoweredBgmVolume() {
    if (const auto& f = Current().DecreaseBgmVolume) return f();
    const auto* holder = UnitModels::GameDesignConstantsBehaviour::Instance();
    // Without a holder, a default-built constants struct supplies the figure.
    return holder != nullptr ? holder->GameDesignFrontEndConstants.DecreaseBgmVolume : UnitModels::GameDesignFrontEndConstants{}.DecreaseBgmVolume;
}

std::shared_ptr<Platform::Engine::Sprite> ChestServices::HandSprite(std::string_view devCardName) {
    if (const auto& f = Current().CardSprite) return f(devCardName);
    return Common::CardAssetLoader::LoadSprite(devCardName, Common::CardAssetLoader::SpriteType::Hand);
}

RewardedAdsInitializer* ChestServices::Ads() {
    if (const auto& f = Current().RewardedAds) return f();
    return RewardedAdsInitializer::Instance();
}

// 7290 gives 2 hours, leaves 90 and adds 1 minute; 3630 leaves 30 and shows the hour alone.
// Division drops the remainder, so 119 reads as 1 minute. Zero and negative values reach the
// seconds text.
std::string ChestWaitTimeText(std::int64_t w) {
    if (w >= 3600) {
        const std::int64_t hours = w / 3600;
        std::string text = MenuServices::Format("Common_Hour", {std::to_string(hours)});
        if (const std::int64_t rest = w - 3600 * hours; rest >= 60) {
            text += MenuServices::Format("Common_Minute", {std::to_string(rest / 60)});
        }
        return text;
    }
    if (w >= 60) return MenuServices::Format("Common_Minute", {std::to_string(w / 60)});
    return MenuServices::Format("Common_Seconds", {std::to_string(w)});
}

bool AtFirstBattleFinished() {
    using Tutorial::TutorialManager;
    return !TutorialManager::IsTutorialFinished() &&
           TutorialManager::CurrentStatus() == TutorialManager::Value(TutorialManager::Status::FirstBattleFinished);
}

}  // namespace Modules::Chest
