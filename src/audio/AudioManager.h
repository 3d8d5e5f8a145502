#pragma once
// Interpreter of animation sound texts: "name" or "name,condition" (further parts are ignored).
// A conditioned text plays only when its condition holds and the animation runs forwards (speed not
// negative); during the tutorial "if_rewardchest" holds at once, at any speed and without a battle.
// The sound last started under each name is remembered so a stop event can end it; "if_first"
// states live per name until Initialize. Names and texts are keyed by their own text (no hash
// collision can mix two sounds). Battle conditions refuse when no battle exists.

#include "platform/audio/AudioBackend.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

// The last battle's reward, set by the battle screen before the result animation.
class AudioManagerDataContainer {
public:
    static AudioManagerDataContainer& Instance();
    std::int32_t ChestId = 0;  // 0: no chest
    bool IsVideoChest = false;
    std::int32_t Gold = 0;
    std::int32_t BonusGold = 0;
};

class AudioManager {
public:
    using OnPlayAudio = std::function<std::optional<Platform::Audio::SoundHandle>(std::string_view name)>;
    using OnStopAudio = std::function<void(Platform::Audio::SoundHandle)>;

    struct State {
        bool First = true;
    };

    void Play(std::string_view text, float speed, const OnPlayAudio& onPlay, bool isEnemy);
    // Passes the sound remembered under the name to the callback and forgets it.
    void Stop(std::string_view name, const OnStopAudio& onStop);
    // Forgets every remembered sound and condition state.
    void Initialize();

    bool ConditionCheck(std::string_view condition, State& state, float speed) const;

private:
    static const std::vector<std::string>& Split(std::string_view text);

    bool _isEnemy = false;
    std::map<std::string, Platform::Audio::SoundHandle, std::less<>> _soundObjects;
    std::map<std::string, State, std::less<>> _audioStates;
};

}  // namespace Modules
