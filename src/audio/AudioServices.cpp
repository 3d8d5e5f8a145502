/*
 * Holds the one set of services the audio code reads. First use and each Set go through
 * WithDefaults, so the three function members can be called untested, while Backend and Engine
 * stay as given and may be null.
 */
#include "audio/AudioServices.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "prefs/PlayerPrefs.h"

namespace Modules {

namespace {

std::optional<BattleSoundFacts> BattleFromManager() {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr) return std::nullopt;
    BattleSoundFacts facts;
    facts.IsPlay = manager->IsPlay();
    facts.Winner = manager->Winner();
    facts.Type = manager->BattleType();
    // Without a back end the count is 0, so no tower condition holds.
    facts.TowerDestroyCount = manager->GetBackEnd() ? manager->GetBackEnd()->GetTowerDestroyCount() : 0;
    return facts;
}

AudioServices WithDefaults(AudioServices s) {
    if (!s.CurrentBattle) s.CurrentBattle = BattleFromManager;
    if (!s.TutorialStatus) {
        s.TutorialStatus = [] {
            // Until the prefs are ready the tutorial counts as finished, which keeps the tutorial
            // shortcut of "if_rewardchest" off.
            return PlayerPrefs::IsInitialized() ? PlayerPrefs::TutorialState() : AudioServices::TutorialFinished;
        };
    }
    if (!s.PlayerLeague) s.PlayerLeague = [] { return std::optional<std::int32_t>(); };
    return s;
}

AudioServices& Current() {
    static AudioServices services = WithDefaults({});
    return services;
}

}  // namespace

const AudioServices& AudioServices::Get() { return Current(); }

void AudioServices::Set(AudioServices services) { Current() = WithDefaults(std::move(services)); }

}  // namespace Modules
