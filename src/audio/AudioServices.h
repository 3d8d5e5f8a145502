#pragma once
// What the sound front needs from the rest of the client, in one place: the playback backend, the
// engine (built-in clips, the bundle folder), and the facts its rules test (the current battle, the
// tutorial status, the player's league). Empty members take defaults at Set: the battle from
// BattleManager::Instance, the tutorial status from the stored preference (finished before the
// preferences are set up), no league.

#include "battle_core/backend/BattleCoreConstants.h"
#include "platform/audio/AudioBackend.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform::Engine {
class Engine;
}

namespace Modules {

// The current battle as the sound rules see it.
struct BattleSoundFacts {
    bool IsPlay = false;
    BattleCore::BattleCoreConstants::Winner Winner = BattleCore::BattleCoreConstants::Winner::None;
    BattleCore::BattleCoreConstants::BattleType Type = BattleCore::BattleCoreConstants::BattleType::None;
    std::int32_t TowerDestroyCount = 0;
};

struct AudioServices {
    static constexpr std::int32_t TutorialFinished = 65536;

    Platform::Audio::IAudioBackend* Backend = nullptr;
    Platform::Engine::Engine* Engine = nullptr;
    // Nothing while no battle exists.
    std::function<std::optional<BattleSoundFacts>()> CurrentBattle;
    std::function<std::int32_t()> TutorialStatus;
    // The league of the player record; nothing when the record has none.
    std::function<std::optional<std::int32_t>()> PlayerLeague;

    static const AudioServices& Get();
    static void Set(AudioServices services);
};

}  // namespace Modules
