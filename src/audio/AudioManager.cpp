/*
 * Decides whether an animation's sound text may sound and remembers what was started. Play splits
 * the text, puts any condition to ConditionCheck, calls the caller's function with the bare name
 * and stores the handle it returns; Stop hands that handle back. Conditions draw on the battle and
 * tutorial facts of AudioServices and on the reward container, which must be filled before a
 * reward text arrives.
 */
#include "audio/AudioManager.h"

#include "audio/AudioServices.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace Modules {

namespace {

using BattleCore::BattleCoreConstants;

// The is_transparent mark, together with equal_to<>, lets the cache be searched with a string_view
// without building a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

AudioManagerDataContainer& AudioManagerDataContainer::Instance() {
    static AudioManagerDataContainer instance;
    return instance;
}

// "Win,if_first,x" gives "Win" and "if_first"; an empty text gives no parts. Entries are never
// erased, and an unordered_map keeps its elements in place as it grows, so the returned reference
// stays valid.
const std::vector<std::string>& AudioManager::Split(std::string_view text) {
    // Split results for the whole run: sound texts are content, a bounded set.
    static std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>> cache;
    auto it = cache.find(text);
    if (it == cache.end()) {
        std::vector<std::string> parts;
        if (!text.empty()) {
            std::size_t start = 0;
            while (parts.size() < 2) {
                const auto end = text.find(',', start);
                parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
                if (end == std::string_view::npos) break;
                start = end + 1;
            }
        }
        it = cache.emplace(std::string(text), std::move(parts)).first;
    }
    return it->second;
}

void AudioManager::Play(std::string_view text, float speed, const OnPlayAudio& onPlay, bool isEnemy) {
    // Leaving before the condition is checked means a call without a callback does not use up
    // "if_first".
    if (!onPlay) return;
    // Must be set before ConditionCheck, which reads it for "if_player" and "if_enemy".
    _isEnemy = isEnemy;
    const auto& parts = Split(text);
    if (parts.empty()) return;
    const std::string& name = parts[0];
    if (parts.size() > 1) {
        auto state = _audioStates.find(name);
        if (state == _audioStates.end()) state = _audioStates.emplace(name, State{}).first;
        if (!ConditionCheck(parts[1], state->second, speed)) return;
    }
    // When nothing starts, the handle remembered earlier under this name stays, and Stop can still
    // end that sound.
    if (const auto sound = onPlay(name)) _soundObjects[name] = *sound;
}

void AudioManager::Stop(std::string_view name, const OnStopAudio& onStop) {
    const auto it = _soundObjects.find(name);
    if (it == _soundObjects.end()) return;
    const auto sound = it->second;
    // The entry goes before the callback runs, so a callback that calls back into this manager
    // does not meet the old handle. It is forgotten even without a callback.
    _soundObjects.erase(it);
    if (onStop) onStop(sound);
}

void AudioManager::Initialize() {
    _soundObjects.clear();
    _audioStates.clear();
}

bool AudioManager::ConditionCheck(std::string_view condition, State& state, float speed) const {
    const auto& services = AudioServices::Get();
    const auto& reward = AudioManagerDataContainer::Instance();
    // Speed 0 counts as forwards.
    const bool forwards = speed >= 0;

    if (condition == "if_rewardchest" && services.TutorialStatus() != AudioServices::TutorialFinished) return true;
    if (condition == "if_first") {
        const bool first = state.First;
        // The first check spends the state whatever the speed.
        state.First = false;
        return first && forwards;
    }
    if (condition == "if_player") return !_isEnemy && forwards;
    if (condition == "if_enemy") return _isEnemy && forwards;
    // Backward animations play no conditioned sound, so this word never lets one through.
    if (condition == "if_animationbackward") return false;

    static constexpr std::string_view BattleWords[] = {
        "if_battlewinordraw", "if_battlewin",   "if_battlelose",       "if_destroytower1", "if_destroytower2",
        "if_destroytower3",   "if_rewardchest", "if_videorewardchest", "if_rewardgold",    "if_rewardbonus"};
    // A word that is not in the list sets no condition of its own; only the direction decides.
    if (std::find(std::begin(BattleWords), std::end(BattleWords), condition) == std::end(BattleWords)) return forwards;
    const auto battle = services.CurrentBattle();
    if (!battle) return false;
    // Any winner other than the enemy side or a draw counts as a win below.
    const bool lost = battle->Winner == BattleCoreConstants::Winner::EnemySide;
    const bool drawn = battle->Winner == BattleCoreConstants::Winner::Draw;
    const bool replay = battle->Type == BattleCoreConstants::BattleType::Record;
    bool test = true;
    if (condition == "if_battlewinordraw") {
        test = !lost;
    } else if (condition == "if_battlewin") {
        test = !lost && !drawn;
    } else if (condition == "if_battlelose") {
        test = lost;
    } else if (condition == "if_destroytower1") {
        // The tower words are thresholds: with 2 towers destroyed, the first two hold and the
        // third does not.
        test = battle->TowerDestroyCount >= 1;
    } else if (condition == "if_destroytower2") {
        test = battle->TowerDestroyCount >= 2;
    } else if (condition == "if_destroytower3") {
        test = battle->TowerDestroyCount >= 3;
    } else if (condition == "if_rewardchest") {
        // The chest words exclude each other through IsVideoChest, so one reward never lets both
        // sound.
        test = !replay && !lost && !drawn && reward.ChestId != 0 && !reward.IsVideoChest;
    } else if (condition == "if_videorewardchest") {
        test = !replay && !lost && !drawn && reward.ChestId != 0 && reward.IsVideoChest;
    } else if (condition == "if_rewardgold") {
        test = !replay && !lost && !drawn && reward.Gold != 0;
    } else if (condition == "if_rewardbonus") {
        // Unlike the chest and gold words, the bonus does not ask for a win.
        test = !replay && reward.BonusGold != 0;
    }
    return test && forwards;
}

}  // namespace Modules
