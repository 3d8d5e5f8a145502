#pragma once
// The panel shown over the field once a battle has ended: the win marks, the players of both
// sides, the crowns each side broke with their points, the point meter and the local reward.
//
// Setup fills everything from the battle's final state (BattleResultOutcome, read once from the
// simulation, which the panel never changes) and the reward (none for a battle without one). The
// result animation then calls OnTowerBreakDown for each crown and OnMeterMove once; the events'
// order and times are content (ResultEvents gives the ones this panel's own layout is drawn for).
// A crown's image shows after its delay on a timer, and the meter counts up on a per-frame stream;
// both end with the panel. The meter's step allocates nothing.

#include "battle_view/finish/BattleResultDisplay.h"
#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_view/scene/BattleReward.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/tween/AnimationCurve.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Engine {
class GameObject;
class Image;
class Material;
class ParticleSystem;
class RectTransform;
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class BattleManager;
class FieldBase;
}  // namespace Modules::BattleCore

namespace Modules::Common {
struct ChestSetting;
}  // namespace Modules::Common

namespace Modules::BattleView {

// What the panel reads from the player state, the master data and the string table. Unbound, each
// goes to the client's own store, chest list and string table (a missing one: no slots, no chest,
// the key itself).
struct BattleResultServices {
    std::function<std::string(const std::string& key)> Text;
    // The text of a key that takes one value.
    std::function<std::string(const std::string& key, const std::string& value)> Format;
    // The chest type of a chest id; none for an id the chest list lacks.
    std::function<std::optional<std::int32_t>(std::int32_t chestId)> ChestType;
    // Whether each of the player's chest slots holds a chest, in list order.
    std::function<std::vector<bool>()> ChestSlotsHeld;
    std::function<std::int32_t()> TodayRemainingBattleRewardCount;

    static BattleResultServices& Current();
    static void Reset();

    static std::string GetText(const std::string& key);
    static std::string GetFormat(const std::string& key, const std::string& value);
    static std::optional<std::int32_t> GetChestType(std::int32_t chestId);
    static std::vector<bool> GetChestSlotsHeld();
    static std::int32_t GetTodayRemainingBattleRewardCount();
};

// One player as the result shows them.
struct BattleResultPlayerInfo {
    std::string Name;
    std::int32_t TeamId = 0;
    std::string GuildName;
    std::int32_t GuildIcon = 0;
    std::int32_t RatingPoint = 0;
    std::optional<std::int32_t> Ranking;
};

// The battle's final state, as far as the result shows it.
struct BattleResultOutcome {
    BattleCore::BattleCoreConstants::BattleType Type = BattleCore::BattleCoreConstants::BattleType::None;
    bool IsTag = false;
    BattleCore::BattleCoreConstants::Winner Winner = BattleCore::BattleCoreConstants::Winner::None;
    // 0 or 1; 2 on a draw, -1 while undecided.
    std::int32_t WinnerTeamId = -1;
    std::int32_t MyTeamId = 0;
    std::int32_t EnemyTeamId = 1;
    // By team id: broken buildings (0 to 3), whether the all-forts bonus went to the other team,
    // and the team's battle points.
    std::array<std::int32_t, 2> BrokenTowerNum{};
    std::array<bool, 2> BrokenTowerBonus{};
    std::array<std::int32_t, 2> BattlePoint{};
    // In the back end's player order.
    std::vector<BattleResultPlayerInfo> Players;

    // Reads the back end of a battle that has one.
    static BattleResultOutcome FromBattle(BattleCore::BattleManager& manager);
    // 3 when the team's king is missing or dead, else its forts that are missing or dead.
    static std::int32_t GetBrokenTowerNum(const BattleCore::FieldBase& base);
    // The king is missing or dead, or no fort stands.
    static bool IsBrokenTowerBonus(const BattleCore::FieldBase& base);
};

class BattleResultPlayer : public Platform::Engine::Cloneable<BattleResultPlayer> {
public:
    // Content; the optional ones may be null.
    Platform::Engine::Text* _playerNameText = nullptr;
    Platform::Engine::Text* _guildNameText = nullptr;
    Platform::Engine::Image* _guildIconImage = nullptr;
    Platform::Engine::Text* _totalLeaguePointText = nullptr;
    Platform::Engine::Text* _getLeaguePointText = nullptr;
    Platform::Engine::Color _increaseGetLeaguePointColor{0.35f, 0.85f, 0.35f, 1};
    Platform::Engine::Color _decreaseGetLeaguePointColor{0.9f, 0.3f, 0.3f, 1};
    Platform::Engine::GameObject* _winnerGO = nullptr;
    Platform::Engine::GameObject* _rankingGO = nullptr;
    Platform::Engine::Text* _rankingValueText = nullptr;

    // `reward` may be null; every row shows the local player's rating change.
    void Setup(const BattleResultPlayerInfo& player, const BattleReward* reward, std::int32_t winnerTeamId);
};

class BattleResultReward : public Platform::Engine::Cloneable<BattleResultReward> {
public:
    std::shared_ptr<const Common::ChestSetting> _chestSetting;
    Platform::Engine::GameObject* _chestGO = nullptr;
    Platform::Engine::GameObject* _goldGO = nullptr;
    Platform::Engine::GameObject* _bonusGO = nullptr;
    Platform::Engine::Text* _chestNameText = nullptr;
    Platform::Engine::Image* _chestIconImage = nullptr;
    Platform::Engine::Image* _chestVideoImage = nullptr;
    Platform::Engine::Image* _goldIconImage = nullptr;
    Platform::Engine::Text* _goldValueText = nullptr;
    Platform::Engine::Text* _goldValueCountText = nullptr;
    Platform::Engine::Text* _bonusValueText = nullptr;
    std::shared_ptr<Platform::Engine::Material> _materialUIGrayScale;

    // `reward` null: the block shows nothing.
    void Setup(const BattleReward* reward, const BattleResultOutcome& outcome);
};

class BattleResultTower : public Platform::Engine::Cloneable<BattleResultTower> {
public:
    Platform::Engine::Image* _activeImage = nullptr;
    Platform::Engine::ParticleSystem* _activeParticle = nullptr;
    std::int64_t _delaySwitchMilliSec = 300;  // the particles' flash before the crown lights

    void Setup() {}
    // The particles now, the image after the delay.
    void BreakDown();
};

class BattleResultMeter : public Platform::Engine::Cloneable<BattleResultMeter> {
public:
    Platform::Engine::RectTransform* _myMeterTrns = nullptr;
    Platform::Engine::RectTransform* _enemyMeterTrns = nullptr;
    Platform::Engine::Text* _myPointText = nullptr;
    Platform::Engine::Text* _enemyPointText = nullptr;
    std::vector<Platform::Engine::Text*> _myTowerPointTexts;
    std::vector<Platform::Engine::Text*> _enemyTowerPointTexts;
    // Progress over seconds: a second's ease to the full points.
    Platform::Engine::AnimationCurve _moveCurve = Platform::Engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    std::int32_t _meterMaxWidth = 400;

    BattleResultMeter() = default;
    // A copy starts with no running count.
    BattleResultMeter(const BattleResultMeter& o);

    void Setup(std::int32_t myTowerBrokenNum, std::int32_t enemyTowerBrokenNum);
    // Starts counting up to the points: the local team's and the enemy's.
    void Move(std::int32_t myPoint, std::int32_t enemyPoint);
    // One frame of the count: advances by `deltaSeconds`; false once the curve's end is passed.
    bool Step(float deltaSeconds);
    bool IsMoving() const { return _moveDisposable.IsActive(); }

private:
    void SetPointText(Platform::Engine::Text* text, const std::vector<Platform::Engine::Text*>& towerTexts,
                      std::int32_t value);

    Platform::Engine::Subscription _moveDisposable;
    float _moveElapsed = 0;
    float _myMeterMovement = 0;
    float _enemyMeterMovement = 0;
    std::int32_t _myPointValue = 0;
    std::int32_t _enemyPointValue = 0;
};

class BattleResultHUD : public Platform::Engine::Cloneable<BattleResultHUD>, public IBattleResultDisplay {
public:
    // One event of the result animation: a crown (0 to 2 the local side's, 3 to 5 the enemy's,
    // each fort, fort, king) or, with Crown -1, the meter's start.
    struct ResultEvent {
        float Seconds = 0;
        std::int32_t Crown = -1;
    };

    Platform::Engine::GameObject* _singleGO = nullptr;
    Platform::Engine::GameObject* _tagGO = nullptr;
    Platform::Engine::GameObject* _singleMyWinGO = nullptr;
    Platform::Engine::GameObject* _singleEnemyWinGO = nullptr;
    Platform::Engine::GameObject* _tagMyWinGO = nullptr;
    Platform::Engine::GameObject* _tagEnemyWinGO = nullptr;
    std::vector<BattleResultPlayer*> _singlePlayers;
    std::vector<BattleResultPlayer*> _tagPlayers;
    BattleResultReward* _singleReward = nullptr;
    BattleResultReward* _tagReward = nullptr;
    std::array<BattleResultTower*, 3> _myTowers{};
    std::array<Platform::Engine::Text*, 3> _myTowerAddPotinTexts{};
    Platform::Engine::Text* _myTowerBonusPotinText = nullptr;
    std::array<BattleResultTower*, 3> _enemyTowers{};
    std::array<Platform::Engine::Text*, 3> _enemyTowerAddPotinTexts{};
    Platform::Engine::Text* _enemyTowerBonusPotinText = nullptr;
    BattleResultMeter* _meter = nullptr;
    // Says how the battle ended for the local side; may be null.
    Platform::Engine::Text* _outcomeText = nullptr;
    // The caption of the way on; may be null.
    Platform::Engine::Text* _nextButtonText = nullptr;
    static constexpr const char* NextKey = "Battle_Next";
    static constexpr const char* VictoryKey = "Battle_Victory";
    static constexpr const char* DefeatKey = "Battle_Defeat";
    static constexpr const char* DrawKey = "Battle_Draw";
    // The key of the outcome's text for the local side; none while undecided.
    static const char* OutcomeKey(BattleCore::BattleCoreConstants::Winner winner);

    // The result animation's start: shows the panel for the running battle (BattleManager::Instance);
    // nothing without one. The animation's events then break the crowns and move the meter.
    void Setup(const BattleReward* battleReward) override;
    // The plain form: a result from the battle's outcome and the reward (null for none).
    void Setup(const BattleResultOutcome& outcome, const BattleReward* battleReward);
    // Shows the panel: Setup, then the result events on their timers. For a screen whose result
    // animation is not there to call the events.
    void ShowResult(const BattleResultOutcome& outcome, const BattleReward* battleReward);
    void ShowResult(const BattleReward* battleReward);
    void OnTowerBreakDown(std::int32_t index) override;
    void OnMeterMove() override;

    // The events the layout is drawn for: the broken crowns one after another, then the meter.
    static std::vector<ResultEvent> ResultEvents();
    // Calls the result events on timers bound to the panel, as the result animation's would.
    void PlayResultEvents();

    std::int32_t GetBrokenTowerNum(std::int32_t teamId) const;
    bool IsBrokenTowerBonus(std::int32_t teamId) const;
    const std::optional<BattleReward>& Reward() const { return _battleReward; }
    const BattleResultOutcome& Outcome() const { return _outcome; }

private:
    void SetupTowers(const std::array<BattleResultTower*, 3>& towers, const std::array<Platform::Engine::Text*, 3>& texts,
                     Platform::Engine::Text* bonusText, std::int32_t brokenNum, bool bonus);

    std::optional<BattleReward> _battleReward;
    BattleResultOutcome _outcome;
    std::vector<BattleResultPlayer*>* _targetPlayers = nullptr;
    BattleResultReward* _targetReward = nullptr;
    std::int32_t _myTowerBrokenNum = 0;
    std::int32_t _enemyTowerBrokenNum = 0;
    std::vector<Platform::Engine::Subscription> _eventTimers;
};

// Builds the panel (both layouts, inactive until set up) on an overlay canvas under `parent`;
// the whole panel starts inactive.
BattleResultHUD& BuildBattleResultHUD(Platform::Engine::Engine& engine, Platform::Engine::Transform* parent);

}  // namespace Modules::BattleView
