#pragma once
// The battle's way to the sound system: optional, so a headless or re-simulated battle runs
// without it. The audio side answers no sound unless the battle is in play.

#include <string_view>

namespace Modules::BattleCore {

// A playing sound the simulation holds on to; owned by the audio side, which keeps it alive
// until the battle's pools are released.
class IBattleSound {
public:
    virtual ~IBattleSound() = default;
    // Plays again from the start.
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

class IBattleAudio {
public:
    virtual ~IBattleAudio() = default;
    // Starts a battle sound; null when nothing plays (no battle in play).
    virtual IBattleSound* OnPlayBattleSe(std::string_view audioId, float volume, float pan) = 0;
};

}  // namespace Modules::BattleCore
