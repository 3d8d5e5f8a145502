/*
 * Turns the back end's points into slider, text and leader-mark states and runs the point pop-ups
 * beside them. Update polls through CurrentPoints and UpdateHUD, FillQueue decides how a change is
 * shown, and RefreshHUD writes the result to the widgets. OnTowerDied starts pop-ups with fixed
 * amounts and leaves the meter's points alone; the two meet only in the callback that a pop-up
 * runs when its flight ends. OnSetup has to come first, since it builds those callbacks and
 * measures the meter. The entry pool is static, so all instances share it.
 */
#include "battle_view/hud/BattlePointHUD.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "frame/GenericWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

// ---- Queue

std::unique_ptr<BattlePointHUD::Queue> BattlePointHUD::Queue::Get() {
    if (_queuePool.empty()) {
        return std::make_unique<Queue>();
    }
    // The entry comes back unreset, so the caller has to fill it before use, as UpdateHUD does
    // with FillQueue.
    std::unique_ptr<Queue> entry = std::move(_queuePool.front());
    _queuePool.erase(_queuePool.begin());
    return entry;
}

void BattlePointHUD::Queue::Set(std::unique_ptr<Queue> entry) {
    // A null entry is dropped, so Get can rely on the pool holding real objects.
    if (entry) {
        _queuePool.push_back(std::move(entry));
    }
}

void BattlePointHUD::Queue::PoolClear() { _queuePool.clear(); }

// ---- TowerPointHUD

void TowerPointHUD::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_battleCameraAnimator);
    map.Remap(_scoreText);
    map.Remap(_animator);
    map.Remap(_pathMove);
}

void TowerPointHUD::Setup(const UnitBehaviourBase* unitBehaviour, eng::Vector3 worldPos, std::int32_t point, bool isMove,
                          std::function<void()> onMoveFinished) {
    if (unitBehaviour == nullptr) {
        return;
    }
    // Being active also marks the pop-up as taken: OnTowerDied picks only inactive ones.
    GetGameObject().SetActive(true);
    _onMoveFinished = std::move(onMoveFinished);
    _isMove = isMove;
    if (eng::Text* text = _scoreText.Get()) {
        text->SetText(BattleCore::BattlePools::IntToString(point));
    }
    auto* rect = GetComponent<eng::RectTransform>();
    const BattleScene* scene = BattleScene::InstanceNoWarn();
    // Without a rectangle, scene, converter or parent the pop-up keeps its old position but still
    // plays.
    if (rect != nullptr && scene != nullptr && scene->GetPositionConverter() != nullptr) {
        if (const eng::RectTransform* parent = rect->ParentRect()) {
            rect->SetAnchoredPosition(scene->GetPositionConverter()->WorldPositionToRectTransPosition(*parent, worldPos));
        }
    }
    if (eng::Animator* animator = _animator.Get()) {
        animator->Play(_appearHash, -1, 0);
    }
    // A pop-up can be set up again while it is still showing, as the bonus one is not checked for
    // being free. Without this stop, the earlier run's Disappear would switch off the new one too
    // soon.
    StopAllRoutines();
    StartRoutine(Step());
    if (eng::Animator* camera = _battleCameraAnimator.Get()) {
        camera->Play(ShakeState, 0, 0);
    }
}

// Runs one pop-up: wait, fly if asked to, then disappear. With isMove false there is no flight and
// no callback, so the meter does not pop.
eng::Routine TowerPointHUD::Step() {
    co_await eng::WaitSeconds{_appearWaitSec};
    Common::SplinePathMove* path = _pathMove.Get();
    if (_isMove && path != nullptr) {
        path->Move(GetGameObject(),
                   [this] {
                       if (_onMoveFinished) {
                           _onMoveFinished();
                       }
                       if (eng::Animator* animator = _animator.Get()) {
                           animator->Play(_disappearHash, -1, 0);
                       }
                       // Step does not wait for the flight but returns right after starting it, so
                       // the hiding needs a routine of its own here.
                       StartRoutine(Disappear());
                   },
                   true);
        co_return;
    }
    if (_isMove && _onMoveFinished) {
        // No path to fly along: it arrives where it is.
        _onMoveFinished();
    }
    if (eng::Animator* animator = _animator.Get()) {
        animator->Play(_disappearHash, -1, 0);
    }
    co_await Disappear();
}

eng::Routine TowerPointHUD::Disappear() {
    co_await eng::WaitSeconds{_disappearWaitSec};
    // This frees the pop-up for the next fallen building.
    GetGameObject().SetActive(false);
}

// ---- BattlePointHUD

BattlePointHUD::BattlePointHUD(const BattlePointHUD& o)
    : Cloneable(o), playerPointSlider(o.playerPointSlider), enemyPointSlider(o.enemyPointSlider),
      playerPointSliderPreliminary(o.playerPointSliderPreliminary), enemyPointSliderPreliminary(o.enemyPointSliderPreliminary),
      indicatorImage(o.indicatorImage), playerPointText(o.playerPointText), enemyPointText(o.enemyPointText),
      pointAnimationCurve(o.pointAnimationCurve), _playerTowerPointHUDs(o._playerTowerPointHUDs),
      _enemyTowerPointHUDs(o._enemyTowerPointHUDs), _playerTowerBonusPointHUD(o._playerTowerBonusPointHUD),
      _enemyTowerBonusPointHUD(o._enemyTowerBonusPointHUD), pointAnimationStartDifference(o.pointAnimationStartDifference),
      pointAnimationDuration(o.pointAnimationDuration), pointMeterWidth(o.pointMeterWidth), indicatorSprites(o.indicatorSprites),
      _towerBonusPointDelay(o._towerBonusPointDelay) {}

// The cached animator, the mark's transform and the two callbacks are missing here and in the copy
// constructor on purpose of ownership: OnSetup builds them anew for each instance, so a clone
// never calls back into its source.
void BattlePointHUD::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(playerPointSlider);
    map.Remap(enemyPointSlider);
    map.Remap(playerPointSliderPreliminary);
    map.Remap(enemyPointSliderPreliminary);
    map.Remap(indicatorImage);
    map.Remap(playerPointText);
    map.Remap(enemyPointText);
    map.Remap(_playerTowerPointHUDs);
    map.Remap(_enemyTowerPointHUDs);
    map.Remap(_playerTowerBonusPointHUD);
    map.Remap(_enemyTowerBonusPointHUD);
}

void BattlePointHUD::OnSetup() {
    // Entries left in the pool by an earlier battle view are freed here; the pool would otherwise
    // outlive the HUD, being static.
    Queue::PoolClear();
    _queueList.clear();
    _cachedAnimator = GetComponent<eng::Animator>();
    _onPlayerTowerPointMoveFinished = [this] {
        if (eng::Animator* animator = _cachedAnimator.Get()) {
            animator->Play(_popPlayerHash, -1, 0);
        }
    };
    _onEnemyTowerPointMoveFinished = [this] {
        if (eng::Animator* animator = _cachedAnimator.Get()) {
            animator->Play(_popEnemyHash, -1, 0);
        }
    };
    if (eng::Image* image = indicatorImage.Get()) {
        _indicatorTrns = image->GetRectTransform();
    }
    // The curve sets the length: this overwrites any duration from the content, so that elapsed
    // seconds can be passed straight to Evaluate.
    pointAnimationDuration = pointAnimationCurve.LastKeyTime();
    if (eng::Slider* slider = playerPointSlider.Get()) {
        if (const eng::RectTransform* rect = slider->GetComponent<eng::RectTransform>()) {
            pointMeterWidth = rect->GetRect().width;
        }
    }
    // Has to stay last, because RefreshHUD places the mark with the transform and the meter width
    // found above.
    UpdateHUD(true);
}

void BattlePointHUD::OnReSetup() { UpdateHUD(true); }

void BattlePointHUD::Update() {
    if (IsReady()) {
        UpdateHUD(false);
    }
}

// Decides between showing a change at once and animating it. Only the side with the larger change
// moves; the other starts at its final value. The moving side starts at its old share of the new
// total, so the bar does not jump. From 100:100 to 150:100 with a start difference of 10, the
// changes are 50 and 0 and the new total is 250. The player starts at 250 * 100 / 200 = 125, which
// is still half of the bar, and ends at 150.
void BattlePointHUD::FillQueue(Queue& entry, std::int32_t lastPlayer, std::int32_t lastEnemy, std::int32_t player,
                               std::int32_t enemy, std::int32_t startDifference, float duration) {
    const std::int32_t total = player + enemy;
    entry.LastPlayerPoint = lastPlayer;
    entry.LastEnemyPoint = lastEnemy;
    entry.PlayerPoint = player;
    entry.EnemyPoint = enemy;
    entry.TotalPoint = total;
    // Widened to 64 bits before subtracting, so that points far apart cannot overflow.
    const std::int64_t a = std::llabs(static_cast<std::int64_t>(lastPlayer) - player);
    const std::int64_t b = std::llabs(static_cast<std::int64_t>(lastEnemy) - enemy);
    Queue::_AnimationPoint& anim = entry.AnimationPoint;
    // Equal changes are never animated, however large: 50 on both sides is shown at once even with
    // a start difference of 10.
    if ((a < startDifference && b < startDifference) || a == b) {
        anim.Enable = false;
        // The other animation fields keep what the pooled entry had; UpdateHUD reads them only
        // while Enable is set.
        return;
    }
    anim.Enable = true;
    anim.Duration = duration;
    anim.DurationCnt = 0;
    const std::int32_t lastTotal = lastPlayer + lastEnemy;
    auto share = [&](std::int32_t last) {
        // With no earlier points there is no old share to keep, so the side starts at 0 and the
        // division by zero is avoided. A change from 0:0 to 50:0 runs from 0 to 50.
        return lastTotal == 0 ? 0
                              : static_cast<std::int32_t>(static_cast<float>(total) * static_cast<float>(last) /
                                                          static_cast<float>(lastTotal));
    };
    if (a > b) {
        anim.PlayerPointStart = share(lastPlayer);
        anim.EnemyPointStart = enemy;
    } else {
        anim.EnemyPointStart = share(lastEnemy);
        anim.PlayerPointStart = player;
    }
    anim.PlayerPointEnd = player;
    anim.EnemyPointEnd = enemy;
}

std::optional<std::pair<std::int32_t, std::int32_t>> BattlePointHUD::CurrentPoints() const {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        return std::nullopt;
    }
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    const std::int32_t myTeam = manager->MyTeamId();
    // The enemy is found as 1 - myTeam, which holds only for team ids 0 and 1.
    return std::pair{backEnd.GetBattlePoint(myTeam), backEnd.GetBattlePoint(1 - myTeam)};
}

void BattlePointHUD::UpdateHUD(bool force) {
    const auto points = CurrentPoints();
    if (!points) {
        return;
    }
    const auto [p, q] = *points;
    const std::int32_t t = p + q;
    // A forced update drops the waiting changes, returns their entries to the pool and shows the
    // current points without animation.
    if (force) {
        for (auto& entry : _queueList) {
            Queue::Set(std::move(entry));
        }
        _queueList.clear();
        RefreshHUD(p, q, p, q, t);
        return;
    }
    if (p != _lastPlayerPoint || q != _lastEnemyPoint) {
        // Reported when the change is queued, not when the meter reaches it, and also when only
        // the enemy's points changed.
        BattleSceneServices::PlayerPointUpdate(p);
        std::unique_ptr<Queue> entry = Queue::Get();
        FillQueue(*entry, _lastPlayerPoint, _lastEnemyPoint, p, q, pointAnimationStartDifference, pointAnimationDuration);
        _queueList.push_back(std::move(entry));
        _lastPlayerPoint = p;
        _lastEnemyPoint = q;
    }
    if (_queueList.empty()) {
        return;
    }
    Queue& first = *_queueList.front();
    Queue::_AnimationPoint& anim = first.AnimationPoint;
    if (anim.Enable) {
        // Only the first entry's clock runs, so a waiting entry plays its full length once its
        // turn comes.
        anim.DurationCnt += GetEngine().GetTime().DeltaTime();
        if (anim.DurationCnt < anim.Duration) {
            // The clamp keeps a curve that overshoots from carrying the numbers past their end
            // values.
            const float k = std::clamp(pointAnimationCurve.Evaluate(anim.DurationCnt), 0.0f, 1.0f);
            auto lerp = [k](std::int32_t from, std::int32_t to) {
                // The cast cuts the fraction off: from 125 to 150 at k = 0.5 gives 137.5, shown as
                // 137.
                return static_cast<std::int32_t>(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * k);
            };
            // The main sliders and texts take the interpolated points, while the preliminary
            // sliders and the leader picture already take the live ones.
            RefreshHUD(lerp(anim.PlayerPointStart, anim.PlayerPointEnd), lerp(anim.EnemyPointStart, anim.EnemyPointEnd), p, q,
                       anim.PlayerPointEnd + anim.EnemyPointEnd);
            // Returning here keeps the entry at the front for the next frame.
            return;
        }
        // The exact end values are written once, since the last interpolated frame normally falls
        // short of them.
        RefreshHUD(anim.PlayerPointEnd, anim.EnemyPointEnd, anim.PlayerPointEnd, anim.EnemyPointEnd,
                   anim.PlayerPointEnd + anim.EnemyPointEnd);
    } else {
        RefreshHUD(first.PlayerPoint, first.EnemyPoint, first.PlayerPoint, first.EnemyPoint, first.TotalPoint);
    }
    // The move leaves a null slot, which the erase removes. From here on, first and anim refer to
    // an entry owned by the pool and must not be used.
    Queue::Set(std::move(_queueList.front()));
    _queueList.erase(_queueList.begin());
}

void BattlePointHUD::SetText(eng::Text* text, std::int32_t& shown, std::int32_t value) {
    if (shown == value) {
        return;
    }
    // Recorded even without a text widget. The shown values start at the smallest integer, so the
    // first real value is written even when it is 0.
    shown = value;
    if (text != nullptr) {
        text->SetText(BattleCore::BattlePools::IntToString(value));
    }
}

void BattlePointHUD::RefreshHUD(std::int32_t playerPoint, std::int32_t enemyPoint, std::int32_t indicatorPlayerPoint,
                                std::int32_t indicatorEnemyPoint, std::int32_t totalPoint) {
    auto ratio = [totalPoint](std::int32_t v) {
        // Before anyone has points the total is 0, and both sliders stay empty.
        return totalPoint == 0 ? 0.0f : static_cast<float>(v) / static_cast<float>(totalPoint);
    };
    auto set = [](eng::Slider* slider, float value) {
        if (slider != nullptr && slider->Value() != value) {
            slider->SetValue(value, false);
        }
    };
    set(playerPointSlider.Get(), ratio(playerPoint));
    set(enemyPointSlider.Get(), ratio(enemyPoint));
    set(playerPointSliderPreliminary.Get(), ratio(indicatorPlayerPoint));
    set(enemyPointSliderPreliminary.Get(), ratio(indicatorEnemyPoint));
    SetText(playerPointText.Get(), _shownPlayerPoint, playerPoint);
    SetText(enemyPointText.Get(), _shownEnemyPoint, enemyPoint);
    if (eng::RectTransform* mark = _indicatorTrns.Get()) {
        const eng::Slider* slider = playerPointSlider.Get();
        // The mark follows the value the slider really holds and falls back to the computed ratio
        // only without a slider.
        const float shown = slider != nullptr ? slider->Value() : ratio(playerPoint);
        // The mark is anchored at the meter's centre, so its anchored x is its local x.
        const eng::Vector2 at = mark->AnchoredPosition();
        // Shifts from the meter's left edge to its centre: a width of 400 and a value of 0.6 give
        // 240 - 200 = 40, right of the centre.
        const float x = pointMeterWidth * shown - pointMeterWidth * 0.5f;
        if (at.x != x) {
            mark->SetAnchoredPosition({x, at.y});
        }
    }
    // The number is the index into indicatorSprites, so this order and the array's must stay the
    // same.
    const std::int32_t indicatorNo = indicatorPlayerPoint > indicatorEnemyPoint   ? 1
                                     : indicatorPlayerPoint < indicatorEnemyPoint ? 2
                                                                                  : 0;
    // The last number starts at 0, so an opening tie leaves the picture from the content in place.
    if (indicatorNo != _lastIndicatorNo) {
        _lastIndicatorNo = indicatorNo;
        if (eng::Image* image = indicatorImage.Get()) {
            image->SetSprite(indicatorSprites[static_cast<std::size_t>(indicatorNo)]);
        }
    }
}

// The points go to the side that did not lose the building, so an enemy loss uses the player's
// pop-ups and the player's pop callback.
void BattlePointHUD::OnTowerDied(bool isEnemy, UnitBehaviourBase& unitBehaviour, bool isBonus) {
    const BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    // Without a manager the battle counts as undecided, and the pop-up flies.
    const bool isMove = manager == nullptr || manager->Winner() == BattleCore::BattleCoreConstants::Winner::None;
    auto& huds = isEnemy ? _playerTowerPointHUDs : _enemyTowerPointHUDs;
    const std::function<void()>& onFinished = isEnemy ? _onPlayerTowerPointMoveFinished : _onEnemyTowerPointMoveFinished;
    const eng::Vector3 worldPos = unitBehaviour.GetTransform().Position();
    // Any view that is not a king counts as a tower: 200 points for a king, 50 otherwise.
    const std::int32_t point = dynamic_cast<const KingBehaviour*>(&unitBehaviour) != nullptr ? KingPoint : TowerPoint;
    // The first free pop-up is used; when all of them are showing, this fall gets none.
    for (const auto& ref : huds) {
        TowerPointHUD* hud = ref.Get();
        if (hud != nullptr && !hud->GetGameObject().ActiveSelf()) {
            hud->Setup(&unitBehaviour, worldPos, point, isMove, onFinished);
            break;
        }
    }
    if (isBonus) {
        StartRoutine(BonusAfterDelay(isEnemy ? _playerTowerBonusPointHUD : _enemyTowerBonusPointHUD, &unitBehaviour, worldPos,
                                     isMove, isEnemy));
    }
}

// The parameters are taken by value because they must live on in the coroutine through the wait.
// isMove is also the state at the fall, so a battle decided during the delay does not stop the
// flight.
eng::Routine BattlePointHUD::BonusAfterDelay(eng::ObjectRef<TowerPointHUD> hud, const UnitBehaviourBase* view,
                                             eng::Vector3 worldPos, bool isMove, bool isEnemy) {
    // The view is only checked for being given: the pop-up keeps the position taken at the fall.
    co_await eng::WaitSeconds{_towerBonusPointDelay};
    if (TowerPointHUD* bonus = hud.Get()) {
        bonus->Setup(view, worldPos, BonusPoint, isMove, isEnemy ? _onPlayerTowerPointMoveFinished : _onEnemyTowerPointMoveFinished);
    }
}

}  // namespace Modules::BattleView
