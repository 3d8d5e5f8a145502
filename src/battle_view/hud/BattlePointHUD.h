#pragma once
// The battle-point meter and the point pop-ups of fallen forts and kings.
//
// Once per ready frame the meter compares the teams' points with the last queued ones; a change
// joins a queue of pooled entries, and the first entry is shown: at once, or over the point
// animation when one side's change reaches the start difference and the two changes differ. An
// animated entry holds the later ones back until it ends, so at most one entry ends per frame.
// Texts change only with the shown numbers and the leader mark's picture only with the leader.

#include "battle_view/scene/BattleObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/tween/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace Platform::Engine

namespace Modules::Common {
class SplinePathMove;
}  // namespace Modules::Common

namespace Modules::BattleView {

class UnitBehaviourBase;

struct CrownAnimatorrHashes {
    static constexpr int Idle = Platform::Engine::Animator::StringToHash("Idle");
    static constexpr int TowerBreak = Platform::Engine::Animator::StringToHash("TowerBreak");
};

// One point pop-up: inactive while free. It appears at the fallen building, waits, flies along its
// path to the meter while the battle is undecided (then the meter pops), and disappears.
class TowerPointHUD : public Platform::Engine::Cloneable<TowerPointHUD> {
public:
    static constexpr std::string_view AppearState = "Appear";
    static constexpr std::string_view DisappearState = "Disappear";
    static constexpr std::string_view ShakeState = "Shake";

    Platform::Engine::ObjectRef<Platform::Engine::Animator> _battleCameraAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::Text> _scoreText;
    float _appearWaitSec = 1;
    float _disappearWaitSec = 1;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _animator;
    Platform::Engine::ObjectRef<Common::SplinePathMove> _pathMove;

    // Nothing without a view. worldPos is converted into the parent's rectangle.
    void Setup(const UnitBehaviourBase* unitBehaviour, Platform::Engine::Vector3 worldPos, std::int32_t point, bool isMove,
               std::function<void()> onMoveFinished);
    bool IsMove() const { return _isMove; }

    TowerPointHUD() = default;
    TowerPointHUD(const TowerPointHUD& o)
        : Cloneable(o), _battleCameraAnimator(o._battleCameraAnimator), _scoreText(o._scoreText),
          _appearWaitSec(o._appearWaitSec), _disappearWaitSec(o._disappearWaitSec), _animator(o._animator),
          _pathMove(o._pathMove) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    Platform::Engine::Routine Step();
    Platform::Engine::Routine Disappear();

    const int _appearHash = Platform::Engine::Animator::StringToHash(AppearState);
    const int _disappearHash = Platform::Engine::Animator::StringToHash(DisappearState);
    std::function<void()> _onMoveFinished;
    bool _isMove = false;
};

class BattlePointHUD : public Platform::Engine::Cloneable<BattlePointHUD, BattleObject> {
public:
    static constexpr std::string_view PopPlayerState = "PopPlayer";
    static constexpr std::string_view PopEnemyState = "PopEnemy";
    static constexpr std::int32_t TowerPoint = 50;
    static constexpr std::int32_t KingPoint = 200;
    static constexpr std::int32_t BonusPoint = 100;

    // One point change: the points before and after it and how it is shown.
    class Queue {
    public:
        struct _AnimationPoint {
            bool Enable = false;
            float Duration = 0;
            float DurationCnt = 0;
            std::int32_t PlayerPointStart = 0;
            std::int32_t PlayerPointEnd = 0;
            std::int32_t EnemyPointStart = 0;
            std::int32_t EnemyPointEnd = 0;
        };
        std::int32_t LastPlayerPoint = 0;
        std::int32_t LastEnemyPoint = 0;
        std::int32_t PlayerPoint = 0;
        std::int32_t EnemyPoint = 0;
        std::int32_t TotalPoint = 0;
        _AnimationPoint AnimationPoint;

        // The pool's first entry, with its old values, or a new one.
        static std::unique_ptr<Queue> Get();
        static void Set(std::unique_ptr<Queue> entry);
        static void PoolClear();
        static std::size_t PoolCount() { return _queuePool.size(); }

    private:
        static inline std::vector<std::unique_ptr<Queue>> _queuePool;
    };

    Platform::Engine::ObjectRef<Platform::Engine::Slider> playerPointSlider;
    Platform::Engine::ObjectRef<Platform::Engine::Slider> enemyPointSlider;
    Platform::Engine::ObjectRef<Platform::Engine::Slider> playerPointSliderPreliminary;
    Platform::Engine::ObjectRef<Platform::Engine::Slider> enemyPointSliderPreliminary;
    Platform::Engine::ObjectRef<Platform::Engine::Image> indicatorImage;
    Platform::Engine::ObjectRef<Platform::Engine::Text> playerPointText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> enemyPointText;
    Platform::Engine::AnimationCurve pointAnimationCurve;
    std::vector<Platform::Engine::ObjectRef<TowerPointHUD>> _playerTowerPointHUDs;
    std::vector<Platform::Engine::ObjectRef<TowerPointHUD>> _enemyTowerPointHUDs;
    Platform::Engine::ObjectRef<TowerPointHUD> _playerTowerBonusPointHUD;
    Platform::Engine::ObjectRef<TowerPointHUD> _enemyTowerBonusPointHUD;
    std::int32_t pointAnimationStartDifference = 0;
    float pointAnimationDuration = 0;
    float pointMeterWidth = 0;
    // Tie, the local side leads, the enemy side leads.
    std::array<std::shared_ptr<Platform::Engine::Sprite>, 3> indicatorSprites;
    float _towerBonusPointDelay = 1;

    // A fort or king view fell; isEnemy: it was the enemy side's.
    virtual void OnTowerDied(bool isEnemy, UnitBehaviourBase& unitBehaviour, bool isBonus);
    void UpdateHUD(bool force);
    void RefreshHUD(std::int32_t playerPoint, std::int32_t enemyPoint, std::int32_t indicatorPlayerPoint,
                    std::int32_t indicatorEnemyPoint, std::int32_t totalPoint);

    // The entry a change from (lastPlayer, lastEnemy) to (player, enemy) queues, given the start
    // difference and the animation's length.
    static void FillQueue(Queue& entry, std::int32_t lastPlayer, std::int32_t lastEnemy, std::int32_t player,
                          std::int32_t enemy, std::int32_t startDifference, float duration);

    std::size_t QueueCount() const { return _queueList.size(); }
    std::int32_t LastIndicatorNo() const { return _lastIndicatorNo; }

    BattlePointHUD() = default;
    BattlePointHUD(const BattlePointHUD& o);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    // The local team's and the enemy team's points; nullopt without a battle.
    virtual std::optional<std::pair<std::int32_t, std::int32_t>> CurrentPoints() const;
    void OnSetup() override;
    void OnReSetup() override;
    void Update() override;

private:
    Platform::Engine::Routine BonusAfterDelay(Platform::Engine::ObjectRef<TowerPointHUD> hud, const UnitBehaviourBase* view,
                                              Platform::Engine::Vector3 worldPos, bool isMove, bool isEnemy);
    void SetText(Platform::Engine::Text* text, std::int32_t& shown, std::int32_t value);

    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;
    std::vector<std::unique_ptr<Queue>> _queueList;
    const int _popPlayerHash = Platform::Engine::Animator::StringToHash(PopPlayerState);
    const int _popEnemyHash = Platform::Engine::Animator::StringToHash(PopEnemyState);
    std::int32_t _lastPlayerPoint = 0;
    std::int32_t _lastEnemyPoint = 0;
    std::int32_t _lastIndicatorNo = 0;
    std::function<void()> _onPlayerTowerPointMoveFinished;
    std::function<void()> _onEnemyTowerPointMoveFinished;
    Platform::Engine::ObjectRef<Platform::Engine::RectTransform> _indicatorTrns;
    std::int32_t _shownPlayerPoint = std::numeric_limits<std::int32_t>::min();
    std::int32_t _shownEnemyPoint = std::numeric_limits<std::int32_t>::min();
};

}  // namespace Modules::BattleView
