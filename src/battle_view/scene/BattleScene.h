#pragma once
// scene/: the battle sub-scene and its front end, the set-up, frame loop and message routing, the
// content built in code, the hooks of the screen and of its displays (services), the base of its
// displays, the view pools, the turn timer, the views' clock and the position converter. Its
// headers reach no other room, so every room may include them; its front end and content
// builders compose every room.
//
// The battle sub-scene's controller and the front end of the running battle.
//
// Set-up (BattleSetup) is a step routine that spreads the slow work over frames: one model bundle
// a frame, one card's sounds a frame, then the stage, the hand panel, the battle objects and the
// views' pools, and finally the messages the simulation held back while it was not playing (the
// kings and forts). Once per frame, before every view (its execution priority is lower), the
// screen runs the battle: BattleManager::Update, the engine's time scale, FrontEndTurn, the view
// timers. Every message reaches OnBackEndMessage inside that call: a unit message moves into its
// view's queue, every other kind is used at once and dropped, which returns it to its pool.
//
// Views are kept by summon id in maps that look up in constant time and walk in insertion order.
// Taking the screen down first ends every view (so no message handle outlives the pools), then
// unloads the bundles, releases the battle's pools and the view pools and drops the battle. The
// battle's objects live in its pools and its back end gives them back when it goes, so the pools
// can only be released by ending the battle itself: the screen does that for a battle it was given
// (AdoptBattle) and leaves a battle it does not own, pools and all, to its owner.

#include "battle_core/control/BattleManager.h"
#include "battle_interface/BackEndMessage.h"
#include "battle_interface/IFront.h"
#include "battle_view/scene/BattleObject.h"
#include "battle_view/scene/BattleReward.h"
#include "battle_view/scene/PositionConverter.h"
#include "battle_view/scene/SummonIdMap.h"
#include "battle_view/scene/TurnTimer.h"
#include "foundation/Event.h"
#include "frame/SubScene.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Camera;
class GameObject;
class RectTransform;
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class CardDef;
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Zorvane::Common::Network {
class BattleNetwork;
}  // namespace Zorvane::Common::Network

namespace Zorvane::JsonSchema {
struct BattleRecord;
struct BattleEndResponse;
}  // namespace Zorvane::JsonSchema

namespace Modules::BattleInterface::BackEndMessages {
class CreateUnit;
class CreateSpell;
class CreateItem;
class FieldAreaPaint;
class FieldCoating;
class BattleFinish;
}  // namespace Modules::BattleInterface::BackEndMessages

namespace Modules::UnitModels {
class UnitEffectedColor;
}  // namespace Modules::UnitModels

namespace Modules::BattleView {

class CameraController;
class CardUseInputHandler;
class EmotionController;
class EmotionInputHandler;
class HandsPanel;
class SpecialRange;
class PaintFieldBehaviour;
class HandsPanelDebug;
class UnitBehaviourBase;
class KingBehaviour;
class BattlePointHUD;
class UnitFactory;
class SpellBehaviourBase;
class ItemBehaviourBase;
class IBehaviourBase;
class ICardBehaviour;
class MatchAnimator;
class RemaingTimeAnimator;
class OverlayPanel;

// Keeps one battle alive: its controller, computers and manager, which end together, the manager
// first.
class BattleHolder {
public:
    virtual ~BattleHolder() = default;
};

class BattleScene : public Platform::Engine::Cloneable<BattleScene, SubScene<BattleScene>>,
                    public BattleInterface::IFront {
public:
    static constexpr std::string_view TypeName = "BattleScene";
    static constexpr std::string_view SePrefix = "Se";
    static constexpr std::string_view MyAreaPaintAudioId = "Se_Battle_PanelAcqSesition";
    static constexpr std::string_view EnemyAreaPaintAudioId = "Se_Battle_PanelLoss";
    // The frame loop runs before the views' frame calls (priority 0), so a view works off the
    // messages of this frame's turns in the same frame.
    static constexpr int FrameLoopPriority = -100;

    enum class LoadScene : int {
        None = 0,
        Home = 1,
        Guild = 2,
        BattleRecordSingle = 3,
        BattleRecordTag = 4,
        BattleRecordRecommendSingle = 5,
        BattleRecordRecommendTag = 6
    };

    // ---- Content of the sub-scene, set where it is built.
    std::vector<BattleObject*> setupBehaviours;
    Platform::Engine::Transform* battleFieldCenter = nullptr;
    Platform::Engine::Camera* battleFieldCamera = nullptr;
    Platform::Engine::Camera* movingCanvasCamera = nullptr;
    Platform::Engine::RectTransform* movingCanvasRectTransform = nullptr;
    Platform::Engine::GameObject* coatingObject = nullptr;
    Platform::Engine::GameObject* returnButton = nullptr;
    // The result panel's "next" control: leaves the battle (OnNext).
    Platform::Engine::GameObject* resultNextButton = nullptr;
    HandsPanel* HandsPanelSingle = nullptr;
    HandsPanel* HandsPanelTag = nullptr;
    HandsPanel* HandsPanelReplaySingle = nullptr;
    HandsPanel* HandsPanelReplayTag = nullptr;
    HandsPanelDebug* HandsPanelDebugPanel = nullptr;
    EmotionController* emotionController = nullptr;
    // The emote panel and its send buttons.
    EmotionInputHandler* emotionInputHandler = nullptr;
    // The tints of units under status effects; none gives no tint.
    const UnitModels::UnitEffectedColor* unitEffectedColor = nullptr;
    // ---- Camera shake and card input.
    CameraController* cameraController = nullptr;
    CardUseInputHandler* cardUseInputHandler = nullptr;
    // Told of every tower's fall.
    BattlePointHUD* battlePointHUD = nullptr;
    // The painted field: receives the paint messages and the stage's paint material.
    PaintFieldBehaviour* paintFieldBehaviour = nullptr;
    // Makes the unit views and keeps their pools.
    UnitFactory* unitFactory = nullptr;
    // The start and result animations, the remaining-time warnings and the connection-loss cover.
    MatchAnimator* matchAnimator = nullptr;
    RemaingTimeAnimator* remaingTimeAnimator = nullptr;
    OverlayPanel* overlayPanel = nullptr;

    // Where to go after the battle; set by the battle loader.
    LoadScene FinishLoadScene = LoadScene::None;

    BattleScene();
    // Only the content references are copied; a copy starts with no battle.
    BattleScene(const BattleScene& other);
    ~BattleScene() override;

    int ExecutionPriority() const override { return FrameLoopPriority; }

    // Starts the set-up routine. onStart runs once the turn clock is ready (at once when the screen
    // is already set up); onReady, when given, when the set-up is done.
    void BattleSetup(std::function<void()> onStart, std::function<void()> onReady);
    // The screen keeps the battle to its end: taking the screen down ends the battle's back end
    // before its pools go, which an owner outside the screen could not do in that order.
    void AdoptBattle(std::unique_ptr<BattleHolder> battle);
    // Starts the battle; nothing before the set-up has completed.
    void BattleStart();
    // The dialog "BattleError"; whatever closes it leaves the battle without a report.
    void BattleFatalError();
    // ---- The end of the battle (BattleSceneFinish.cpp).
    // Once per battle, from the routing: input off, music and sounds settled, the record and its
    // hash built, the room told, the battle reported (reporting types) and the result started.
    void OnBattleFinish(const BattleInterface::BackEndMessages::BattleFinish& message);
    // The retire button: the dialog "BattleRetire"; its second button leaves without a report.
    void OnClickRetireButton();
    // The result's "next".
    void OnNext() { Exit(); }
    // Leaves for the screen FinishLoadScene names.
    void Exit();
    // The reward of this battle; none until one is known.
    const std::optional<BattleReward>& GetBattleReward() const { return _battleReward; }
    // The record text and hash built at the finish (or the retire); empty before.
    const std::string& BattleRecordText() const { return _battleRecordText; }
    const std::string& BattleRecordHash() const { return _battleRecordHash; }

    // The battle-room client of this field, or null until one is given. Matching and the online
    // controller use it; the field updates it every frame and lets it go when it goes, after the
    // battle it was given. A matching screen keeps a share so its matching never outlives it.
    Zorvane::Common::Network::BattleNetwork* Network() const { return _network.get(); }
    const std::shared_ptr<Zorvane::Common::Network::BattleNetwork>& SharedNetwork() const { return _network; }
    void SetNetwork(std::shared_ptr<Zorvane::Common::Network::BattleNetwork> network);

    UnitBehaviourBase* FindUnitBehaviour(std::int32_t summonId, bool ignoreError = false) const;
    // Views leave the map only through this (their own end) or through clearing.
    void RemoveUnitEntry(std::int32_t summonId, const UnitBehaviourBase* view);
    // A king fell: its whole side dies at once, the first fort met with the bonus, and the
    // winners' plain units freeze while their towers go on.
    void OnDiedKing(bool isEnemy);
    KingBehaviour* King(std::int32_t teamId) const;
    SpellBehaviourBase* FindSpellBehaviour(std::int32_t summonId) const;
    ItemBehaviourBase* FindItemBehaviour(std::int32_t summonId) const;
    // The unit view under the id, else the spell view, else none.
    ICardBehaviour* FindCardBehaviour(std::int32_t summonId) const;
    // Any view under the id: the unit view, else the spell view, else the item view, else none.
    IBehaviourBase* FindBehaviour(std::int32_t summonId) const;
    // Files a bound view under its summon id (the creation routing does this for the factory's views).
    void AddSpellEntry(std::int32_t summonId, SpellBehaviourBase* view);
    void AddItemEntry(std::int32_t summonId, ItemBehaviourBase* view);
    // Only the view's own entry goes: a newer view under a reused id stays.
    void RemoveSpellEntry(std::int32_t summonId, const SpellBehaviourBase* view);
    void RemoveItemEntry(std::int32_t summonId, const ItemBehaviourBase* view);
    std::size_t SpellViewCount() const { return _summonIdToSpellBehaviour.Size(); }
    std::size_t ItemViewCount() const { return _summonIdToItemBehaviour.Size(); }
    void AddTimer(std::int32_t summonId, std::int32_t turn, std::int32_t value);
    void ClearTimer(std::int32_t summonId);
    // Placeholders the card input left for a requested card, until the card's object is made.
    void SetDummy(std::int32_t requestId, std::vector<Platform::Engine::GameObject*> objects);
    static bool IsStateSupportedByUnitBehaviour(const BattleCore::UnitStateBase* state);

    const PositionConverter* GetPositionConverter() const { return _positionConverter.get(); }
    // The views' camera shakes go through it.
    CameraController* GetCameraController() const { return cameraController; }
    std::int32_t FrontEndTurn() const { return _frontEndTurn; }
    bool IsSetup() const { return _isSetup; }
    BattleCore::BattleManager* Manager() const { return _battleManager; }
    HandsPanel* ChosenHandsPanel() const { return _handsPanel; }
    const std::string& LoadTimeDescriptions() const { return _loadTimeDescriptions; }
    std::size_t UnitViewCount() const { return _summonIdToUnitBehaviour.Size(); }
    // Walks the unit views in the map's order.
    void ForEachUnitView(const std::function<void(std::int32_t, UnitBehaviourBase&)>& f);
    const TurnTimer* GetTurnTimer() const { return _turnTimer.get(); }
    bool HasDummy(std::int32_t requestId) const { return _dummyCard.contains(requestId); }

    // ---- IFront
    void OnStarted() override {}
    void OnReStarted() override;
    void OnLeft() override;
    void OnError() override;
    void OnReset() override;
    void OnUseCardRequested(std::int32_t playerIndex, std::int32_t cardId, std::int32_t x, std::int32_t y,
                            std::int32_t requestId) override;
    void OnUseCard(std::int32_t playerIndex, std::int32_t requestID) override;
    void OnSelectCard(std::int32_t, std::int32_t, std::int32_t) override {}
    void OnShowEmotion(std::int32_t requestID, std::int32_t playerIndex, std::int32_t emotionID) override;
    void OnBackEndMessage(BattleInterface::BackEndMessagePtr message) override;

    // ---- Placement highlighting: the units a dragged card would reach.
    // The special whose area is a rectangle, set half its width towards the enemy.
    static constexpr std::int32_t RectangleSpecialCardId = 49;
    // Where a special dropped at `position` attacks from, seen by the local team `myTeamId`.
    static BattleInterface::FieldPosition SpecialAttackPosition(const BattleCore::CardDef& card,
                                                                BattleInterface::FieldPosition position,
                                                                std::int32_t myTeamId);
    // Whether the special dropped at `position` would hit `target`.
    static bool IsInTargetSpecialRange(const BattleCore::CardDef& card, BattleInterface::FieldPosition position,
                                       std::int32_t myTeamId, BattleCore::UnitStateBase& target);
    void OnGhostUpdate(bool isVisible, const BattleCore::CardDef* targetingCard,
                       BattleInterface::FieldPosition targetingPosition);
    void OnSpecialUpdate(bool isVisible, SpecialRange& specialRange);

    // Raised by OnLeft and OnReStarted beside the overlay: true shows it.
    Common::Event<bool> NetworkErrorShown;
    // Raised when a set-up step fails and the screen takes the fatal-error path.
    Common::Event<> FatalError;

protected:
    void SubSceneStart() override;
    void SubSceneOnDestroy() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

private:
    Platform::Engine::Routine SetupRoutine(std::function<void()> onStart, std::function<void()> onReady);
    std::vector<std::string> ModelNamesOfPlayer(std::size_t playerIndex) const;
    void ChooseHandsPanel();
    void OnCreateUnit(const BattleInterface::BackEndMessages::CreateUnit& message);
    void OnCreateSpell(const BattleInterface::BackEndMessages::CreateSpell& message);
    void OnCreateItem(const BattleInterface::BackEndMessages::CreateItem& message);
    void OnFieldAreaPaint(const BattleInterface::BackEndMessages::FieldAreaPaint& message);
    void OnFieldCoating(const BattleInterface::BackEndMessages::FieldCoating& message);
    void RemoveDummies(std::int32_t playerId, std::int32_t requestId);
    bool HasAnyView(std::int32_t summonId) const;
    void ClearAllViews();
    void ResetBattleObjects();
    // Milliseconds on the engine's injected clock since `since` (100-ns ticks).
    std::int32_t ElapsedMilliseconds(std::int64_t since) const;
    // The record of the battle so far, its text and hash, logged and handed to the reporter.
    Zorvane::JsonSchema::BattleRecord BuildBattleRecord(bool withNetwork);
    void SendBattleEnd(std::int32_t recommendPoint);
    void OnBattleEndResponse(const Zorvane::JsonSchema::BattleEndResponse* response);
    void PlayResult();

    BattleCore::BattleManager* _battleManager = nullptr;
    // Before the battle: an online controller in the battle uses it to its end.
    std::shared_ptr<Zorvane::Common::Network::BattleNetwork> _network;
    std::unique_ptr<BattleHolder> _ownedBattle;
    std::unique_ptr<PositionConverter> _positionConverter;
    std::int32_t _frontEndTurn = -1;
    SummonIdMap<UnitBehaviourBase> _summonIdToUnitBehaviour;
    SummonIdMap<SpellBehaviourBase> _summonIdToSpellBehaviour;
    SummonIdMap<ItemBehaviourBase> _summonIdToItemBehaviour;
    HandsPanel* _handsPanel = nullptr;
    std::array<KingBehaviour*, 2> _kingBehaviour{};
    std::string _loadTimeDescriptions;
    std::int32_t _totalLoadTimeMilliSec = 0;
    std::int32_t _assetBundleLoadTimeMilliSec = 0;
    std::int32_t _soundAssetsLoadTimeMilliSec = 0;
    std::int32_t _stageLoadTimeMilliSec = 0;
    std::int32_t _handsLoadTimeMilliSec = 0;
    std::int32_t _poolsLoadTimeMilliSec = 0;
    bool _isSetup = false;
    bool _setupRunning = false;
    std::unique_ptr<TurnTimer> _turnTimer;
    Common::Connection _timerConnection;
    // Weak: the card input may destroy a placeholder before its card's units are made.
    std::map<std::int32_t, std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>>> _dummyCard;
    std::optional<BattleReward> _battleReward;
    std::unique_ptr<Zorvane::JsonSchema::BattleRecord> _battleRecord;
    std::string _battleRecordText;
    std::string _battleRecordHash;
    bool _finishHandled = false;
    Common::Connection _ghostUpdateConnection;
    Common::Connection _specialUpdateConnection;
    Common::Connection _retireConnection;
    Common::Connection _nextConnection;
};

}  // namespace Modules::BattleView
