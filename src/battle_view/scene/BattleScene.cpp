/*
 * Loads what a battle needs, then turns the simulation's messages into views and feeds turns back
 * to them. SetupRoutine ties the screen to the battle manager and loads models, sounds, stage,
 * hand panel and pools over many frames; BattleStart has no effect before that is done.
 * OnBackEndMessage creates views, which are filed by summon id in three maps (units, spells,
 * items), and routes later messages through those maps, as the turn timer does. ClearAllViews
 * empties the maps on a reset, on leaving and on destruction, where it must come before the pools
 * are released.
 */
#include "battle_view/scene/BattleScene.h"

#include "battle_net/BattleNetwork.h"
#include "battle_view/scene/BattleSceneServices.h"

#include "audio/AudioEvent.h"
#include "audio/AudioLoader.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/MovableUnitState.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleSceneUtilities.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/scene/BattleViewPools.h"
#include "battle_view/finish/MatchAnimator.h"
#include "battle_view/finish/OverlayPanel.h"
#include "battle_view/finish/RemaingTimeAnimator.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/field/CoatingBehaviour.h"
#include "battle_view/hud/EmotionController.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/field/PaintFieldBehaviour.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "battle_view/field/StageSettings.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitFactory.h"
#include "foundation/Log.h"
#include "frame/FrameServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/BattleRecord.h"
#include "unit_models/ModelLoader.h"

#include <exception>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;
using BattleCore::BattleManager;
using BattleInterface::MessageKindId;
using UnitModels::ModelLoader;

namespace {

// The turn clock's 100-ns ticks in a millisecond.
constexpr std::int64_t TicksPerMillisecond = 10'000;
// The retire buttons' caption.
constexpr std::string_view RetireCaptionKey = "Battle_RetireTitle";

// A missing child gives null, which the caption loop in SetupRoutine skips, so a hand panel
// without a retire button needs no case of its own.
eng::GameObject* FindChild(eng::GameObject& parent, std::string_view name) {
    eng::Transform* found = parent.GetTransform().Find(name);
    return found != nullptr ? &found->GetGameObject() : nullptr;
}
// The sound rows every battle registers before the cards': the king's and the forts'.
constexpr std::int32_t KingSoundId = BattleCore::CardDef::KingCardId;
constexpr std::int32_t FortSoundId = BattleCore::CardDef::FortCardId;
// The stage is the ground: it draws under the painted field (-10002 and -10001), the units (about
// -6000 to -4000) and everything else (0).
constexpr int StageSortingOrder = -10003;

}  // namespace

// Copies the content references and FinishLoadScene. The state of a running battle (manager, view
// maps, turn timer, connections, set-up flags) is left out, so a clone is not tied to the battle
// of its source. A new content field has to be added here too, or clones lose it.
BattleScene::BattleScene(const BattleScene& other)
    : Cloneable(other),
      setupBehaviours(other.setupBehaviours),
      battleFieldCenter(other.battleFieldCenter),
      battleFieldCamera(other.battleFieldCamera),
      movingCanvasCamera(other.movingCanvasCamera),
      movingCanvasRectTransform(other.movingCanvasRectTransform),
      coatingObject(other.coatingObject),
      returnButton(other.returnButton),
      resultNextButton(other.resultNextButton),
      HandsPanelSingle(other.HandsPanelSingle),
      HandsPanelTag(other.HandsPanelTag),
      HandsPanelReplaySingle(other.HandsPanelReplaySingle),
      HandsPanelReplayTag(other.HandsPanelReplayTag),
      HandsPanelDebugPanel(other.HandsPanelDebugPanel),
      emotionController(other.emotionController),
      emotionInputHandler(other.emotionInputHandler),
      unitEffectedColor(other.unitEffectedColor),
      cameraController(other.cameraController),
      cardUseInputHandler(other.cardUseInputHandler),
      paintFieldBehaviour(other.paintFieldBehaviour),
      unitFactory(other.unitFactory),
      matchAnimator(other.matchAnimator),
      remaingTimeAnimator(other.remaingTimeAnimator),
      overlayPanel(other.overlayPanel),
      FinishLoadScene(other.FinishLoadScene) {}

BattleScene::BattleScene() = default;
BattleScene::~BattleScene() = default;

void BattleScene::SubSceneStart() {
    if (returnButton != nullptr) {
        if (auto* button = returnButton->GetComponent<eng::Button>()) {
            _retireConnection = button->OnClick().Connect([this] { OnClickRetireButton(); });
        }
    }
    if (resultNextButton != nullptr) {
        if (auto* button = resultNextButton->GetComponent<eng::Button>()) {
            _nextConnection = button->OnClick().Connect([this] { OnNext(); });
        }
    }
    // The camera controller and the moving canvas's camera stay off while the battle loads;
    // BattleStart turns both on again.
    if (cameraController != nullptr) {
        cameraController->SetEnable(false);
    }
    if (movingCanvasCamera != nullptr) {
        movingCanvasCamera->SetEnabled(false);
    }
    // With no current full screen there is nobody to ask for the battle, so the sub-scene sets
    // itself up and starts as soon as the set-up allows.
    if (SceneController* controller = SceneController::Instance(); controller == nullptr || controller->CurrentScene() == nullptr) {
        BattleSetup([this] { BattleStart(); }, nullptr);
    }
}

// Runs one set-up at a time. Once it has finished, a further call only runs onStart, at once, and
// does not call onReady. A call made while the set-up is still running returns without keeping
// either callback. After a failed set-up the call may be made again, since the failure paths clear
// _setupRunning.
void BattleScene::BattleSetup(std::function<void()> onStart, std::function<void()> onReady) {
    if (_isSetup) {
        if (onStart) {
            onStart();
        }
        return;
    }
    if (_setupRunning) {
        return;
    }
    _setupRunning = true;
    StartRoutine(SetupRoutine(std::move(onStart), std::move(onReady)));
}

// The division drops the remainder: 25,009,999 ticks since the mark give 2500 ms.
std::int32_t BattleScene::ElapsedMilliseconds(std::int64_t since) const {
    return static_cast<std::int32_t>((GetEngine().UtcTicks() - since) / TicksPerMillisecond);
}

// Lists the models to preload, each name once at its first place: cards generated on death, then
// other generated cards, then the deck itself. With a deck of A and B where A generates B, the
// result is B, A, BattleTower, MagicTower. The search for duplicates is linear, which is enough
// for a list of a deck's size.
std::vector<std::string> BattleScene::ModelNamesOfPlayer(std::size_t playerIndex) const {
    BattleCore::PlayerInfo& player = _battleManager->GetBackEnd()->Player(playerIndex);
    std::vector<std::string> names;
    auto add = [&names](const BattleCore::CardDef* card) {
        if (card == nullptr || card->DevUnitName.empty() || card->DevUnitName == "Empty") {
            return;
        }
        for (const auto& name : names) {
            if (name == card->DevUnitName) {
                return;
            }
        }
        names.push_back(card->DevUnitName);
    };
    const auto& deck = player.Deck.CardDefList;
    for (const BattleCore::CardDef* card : deck) {
        add(player.DeathGeneratingCardDefFromCardId(card->CardId));
    }
    for (const BattleCore::CardDef* card : deck) {
        add(player.GeneratingCardDefFromCardId(card->CardId));
    }
    for (const BattleCore::CardDef* card : deck) {
        add(card);
    }
    // The two towers are appended without the duplicate check, so the list holds at least these
    // two names even for an empty deck.
    names.emplace_back("BattleTower");
    names.emplace_back("MagicTower");
    return names;
}

// The callbacks are taken by value so that the coroutine's frame owns them across its suspensions;
// references would dangle once BattleSetup has returned. The order of the steps matters: the stage
// needs the converter's field centre, the displays need the chosen hand, and waiting messages need
// the unit factory.
eng::Routine BattleScene::SetupRoutine(std::function<void()> onStart, std::function<void()> onReady) {
    const std::int64_t startTicks = GetEngine().UtcTicks();
    // A failing step (a bundle that cannot load) ends the set-up on the fatal-error path instead of
    // leaving the exception to the engine.
    auto guarded = [this](const std::function<void()>& step) {
        // Only exceptions derived from std::exception are turned into a logged failure. A lambda
        // cannot end the coroutine that calls it, so each caller has to co_return when the result
        // is false.
        try {
            step();
            return true;
        } catch (const std::exception& error) {
            Common::Log::Error(std::string("battle set-up failed: ") + error.what());
        }
        // Clearing the flag allows another BattleSetup, while _isSetup stays false and so keeps
        // BattleStart from doing anything.
        _setupRunning = false;
        BattleFatalError();
        return false;
    };

    _battleManager = BattleManager::Instance();
    if (_battleManager == nullptr) {
        Common::Log::Error("battle set-up without a battle");
        _setupRunning = false;
        BattleFatalError();
        co_return;
    }
    // With _battleManager set, Update already drives the manager on the frames between the loading
    // steps below, so what it touches has to cope with a screen that is only partly loaded.
    _battleManager->SetFront(this);
    _turnTimer = std::make_unique<TurnTimer>();
    // The timer id is the summon id given to AddTimer. The view is looked up when the timer fires
    // instead of being held by pointer, so a timer that outlives its view finds nothing and does
    // no harm to freed memory.
    _timerConnection = _turnTimer->OnTimer.Connect([this](std::int32_t timerId, std::int32_t turn, std::int32_t value) {
        // Units first, then spells, then items; a view that has gone drops its timer.
        if (UnitBehaviourBase* view = FindUnitBehaviour(timerId)) {
            view->OnTimer(turn, value);
        } else if (SpellBehaviourBase* spell = FindSpellBehaviour(timerId)) {
            spell->OnTimer(turn, value);
        } else if (ItemBehaviourBase* item = FindItemBehaviour(timerId)) {
            item->OnTimer(turn, value);
        }
    });
    BattleViewPools::Allocate();
    if (battleFieldCenter != nullptr) {
        _positionConverter = std::make_unique<PositionConverter>(*battleFieldCenter, battleFieldCamera, movingCanvasCamera,
                                                                 movingCanvasRectTransform, _battleManager->IsMirror());
    }
    // -1 says that no turn has been shown yet. OnReset returns to it, and the next Update replaces
    // it with the back end's current turn.
    _frontEndTurn = -1;

    BattleCore::BackEnd& backEnd = *_battleManager->GetBackEnd();
    const std::size_t playerCount = backEnd.PlayerCount();

    std::int64_t stage = GetEngine().UtcTicks();
    for (std::size_t p = 0; p < playerCount; ++p) {
        // The side is decided by team, not by player, so a partner's models are loaded as the own
        // side's.
        const bool isEnemy = backEnd.Player(p).TeamId != _battleManager->MyTeamId();
        for (const std::string& name : ModelNamesOfPlayer(p)) {
            if (!guarded([&] { ModelLoader::PreloadUnitAssetBundle(name, isEnemy, false); })) {
                co_return;
            }
            // One model a frame: the pause lets the engine go on running between loads. The
            // measured load time therefore includes these frames, not just the loading itself.
            co_await eng::NextFrame{};
        }
    }
    _assetBundleLoadTimeMilliSec = ElapsedMilliseconds(stage);

    stage = GetEngine().UtcTicks();
    if (!guarded([] {
            AudioLoader::SetupBattleCommonSe();
            AudioLoader::SetupBattleSe(KingSoundId);
            AudioLoader::SetupBattleSe(FortSoundId);
        })) {
        co_return;
    }
    // The ids are collected first, in the order deck, generated, generated on death, and then
    // registered one a frame. Cards that generate nothing add no id. An id can occur more than
    // once, for example when a generated card is also in the deck, since no duplicates are removed
    // here.
    for (std::size_t p = 0; p < playerCount; ++p) {
        BattleCore::PlayerInfo& player = backEnd.Player(p);
        std::vector<std::int32_t> ids;
        for (const BattleCore::CardDef* card : player.Deck.CardDefList) {
            ids.push_back(card->CardId);
        }
        for (const BattleCore::CardDef* card : player.Deck.CardDefList) {
            if (const auto* generated = player.GeneratingCardDefFromCardId(card->CardId)) {
                ids.push_back(generated->CardId);
            }
        }
        for (const BattleCore::CardDef* card : player.Deck.CardDefList) {
            if (const auto* generated = player.DeathGeneratingCardDefFromCardId(card->CardId)) {
                ids.push_back(generated->CardId);
            }
        }
        for (const std::int32_t id : ids) {
            if (!guarded([id] { AudioLoader::SetupBattleSe(id); })) {
                co_return;
            }
            co_await eng::NextFrame{};
        }
    }
    const FrameServices& services = FrameServices::Current();
    // An unbound hook counts as a finished tutorial. Only when the hook answers that the tutorial
    // is still going on is the mute left as it was.
    if (!services.IsTutorialFinished || services.IsTutorialFinished()) {
        if (AudioEvent* audio = AudioEvent::Instance()) {
            audio->SetSeMute(true);
        }
    }
    _soundAssetsLoadTimeMilliSec = ElapsedMilliseconds(stage);

    stage = GetEngine().UtcTicks();
    if (battleFieldCenter != nullptr) {
        eng::Transform* parent = battleFieldCenter->Parent();
        // A stage id of -1 picks the overload that takes no id; any other value is passed on as it
        // is.
        const std::int32_t stageId = _battleManager->StageId();
        eng::GameObject* stageObject = nullptr;
        if (!guarded([&] {
                stageObject = stageId == -1 ? BattleSceneUtilities::LoadStage(parent)
                                            : BattleSceneUtilities::LoadStage(stageId, parent);
            })) {
            co_return;
        }
        if (stageObject != nullptr) {
            for (eng::Renderer* renderer : stageObject->GetComponentsInChildren<eng::Renderer>(true)) {
                renderer->SetSortingOrder(StageSortingOrder);
            }
        }
        if (paintFieldBehaviour != nullptr) {
            const auto* settings = stageObject != nullptr ? stageObject->GetComponent<StageSettings>() : nullptr;
            // The call is made even when the stage failed to appear or carries no StageSettings,
            // so that SetMaterial then receives null instead of keeping a material set earlier.
            paintFieldBehaviour->SetMaterial(settings != nullptr ? settings->PaintLine : nullptr);
        }
    }
    co_await eng::NextFrame{};
    _stageLoadTimeMilliSec = ElapsedMilliseconds(stage);

    stage = GetEngine().UtcTicks();
    ChooseHandsPanel();
    co_await eng::NextFrame{};
    _handsLoadTimeMilliSec = ElapsedMilliseconds(stage);

    // Only displays whose component has already started can be set up; one still in state Nothing
    // is passed over. The hand panel is set up separately and after them, since ChooseHandsPanel
    // picked it at run time.
    for (BattleObject* object : setupBehaviours) {
        if (object != nullptr && object->State() == BattleObject::BattleObjectState::Start) {
            object->Setup();
        }
    }
    if (_handsPanel != nullptr) {
        _handsPanel->Setup();
    }
    co_await eng::NextFrame{};

    // The lambdas capture this, so the connections are kept in members and dropped in
    // SubSceneOnDestroy; a handler still connected after that would call into a dead screen.
    if (cardUseInputHandler != nullptr) {
        _ghostUpdateConnection = cardUseInputHandler->OnGhostUpdate.Connect(
            [this](bool isVisible, const BattleCore::CardDef* card, BattleInterface::FieldPosition position) {
                OnGhostUpdate(isVisible, card, position);
            });
        _specialUpdateConnection = cardUseInputHandler->OnSpecialUpdate.Connect(
            [this](bool isVisible, SpecialRange& range) { OnSpecialUpdate(isVisible, range); });
    }
    if (returnButton != nullptr) {
        returnButton->SetActive(BattleSceneUtilities::IsShowReturnButton(*_battleManager) &&
                                BattleSceneServices::FirstBattleFinished());
    }
    // The retire buttons say what they do, the screen's and a replay panel's alike.
    for (eng::GameObject* button : {returnButton, _handsPanel != nullptr ? FindChild(_handsPanel->GetGameObject(), "ReturnButton") : nullptr}) {
        if (button == nullptr) continue;
        for (eng::Text* caption : button->GetComponentsInChildren<eng::Text>(true)) {
            caption->SetText(BattleHudServices::GetText(RetireCaptionKey));
        }
    }
    stage = GetEngine().UtcTicks();
    if (unitFactory != nullptr) {
        // The factory's set-up is a routine and has to be awaited, which the plain function taken
        // by guarded cannot do. It reports failure through SetupError, so the steps of the failure
        // path are repeated here by hand.
        co_await unitFactory->Setup();
        if (!unitFactory->SetupError().empty()) {
            _setupRunning = false;
            BattleFatalError();
            co_return;
        }
    }
    _poolsLoadTimeMilliSec = ElapsedMilliseconds(stage);

    // Handles the messages that are waiting, now that the factory can make views. This way the
    // units already on the field have their views before onReady and onStart run.
    if (!guarded([this] { _battleManager->ProcessBackEndMessages(); })) {
        co_return;
    }
    // Has to be set before the callbacks: BattleStart, the usual onStart, returns at once while
    // _isSetup is false.
    _isSetup = true;
    _setupRunning = false;
    if (onReady) {
        onReady();
    }
    _totalLoadTimeMilliSec = ElapsedMilliseconds(startTicks);
    _loadTimeDescriptions = "total=" + std::to_string(_totalLoadTimeMilliSec) +
                            " assets=" + std::to_string(_assetBundleLoadTimeMilliSec) +
                            " sounds=" + std::to_string(_soundAssetsLoadTimeMilliSec) +
                            " stage=" + std::to_string(_stageLoadTimeMilliSec) +
                            " hands=" + std::to_string(_handsLoadTimeMilliSec) +
                            " pools=" + std::to_string(_poolsLoadTimeMilliSec);
    // Asks the turn manager once a frame and has no time limit, so onStart may come many frames
    // after onReady. The total load time above is taken before this wait and does not include it.
    while (!_battleManager->Controller().TurnManager().IsReady()) {
        co_await eng::NextFrame{};
    }
    if (onStart) {
        onStart();
    }
}

void BattleScene::ChooseHandsPanel() {
    // Holds the addresses of the members, not the panels, so that destroying a panel can also
    // clear the member that points to it. The order of the entries is the one the index below
    // counts on.
    std::array<HandsPanel**, 4> panels{&HandsPanelSingle, &HandsPanelTag, &HandsPanelReplaySingle, &HandsPanelReplayTag};
    // A destroyed panel is forgotten too, so that nothing reaches it later.
    auto destroy = [this](auto** panel) {
        if (*panel != nullptr) {
            GetEngine().Destroy((*panel)->GetGameObject());
            *panel = nullptr;
        }
    };
    if (_battleManager->BattleType() == BattleCore::BattleCoreConstants::BattleType::Debug) {
        if (HandsPanelDebugPanel != nullptr && !HandsPanelDebugPanel->GetGameObject().ActiveSelf()) {
            HandsPanelDebugPanel->GetGameObject().SetActive(true);
            for (HandsPanel** panel : panels) {
                destroy(panel);
            }
        }
        // A debug battle has no hand panel, so code that uses _handsPanel has to test it for null.
        _handsPanel = nullptr;
        return;
    }
    // Exactly two players make a single battle; any other number gets the tag panels.
    const bool single = _battleManager->Players().size() == 2;
    const bool replay = _battleManager->BattleType() == BattleCore::BattleCoreConstants::BattleType::Record;
    // A replay adds 2 and a tag battle adds 1. A live battle of two players gives 0,
    // HandsPanelSingle; a replay with four players gives 2 + 1 = 3, HandsPanelReplayTag.
    const std::size_t chosen = (replay ? 2u : 0u) + (single ? 0u : 1u);
    _handsPanel = *panels[chosen];
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (i != chosen) {
            destroy(panels[i]);
        }
    }
    destroy(&HandsPanelDebugPanel);
    if (_handsPanel != nullptr && !_handsPanel->GetGameObject().ActiveSelf()) {
        _handsPanel->GetGameObject().SetActive(true);
    }
    // The field's placement input asks the shown hand for its selected card.
    if (cardUseInputHandler != nullptr && _handsPanel != nullptr) {
        cardUseInputHandler->SetHand(_handsPanel->GetGameObject().GetComponentInChildren<HandSetCardHUDContainer>(true));
    }
}

// The screen owns the battle from here until SubSceneOnDestroy lets it go. Adopting another one
// destroys the holder kept before.
void BattleScene::AdoptBattle(std::unique_ptr<BattleHolder> battle) { _ownedBattle = std::move(battle); }

void BattleScene::SetNetwork(std::shared_ptr<Zorvane::Common::Network::BattleNetwork> network) {
    _network = std::move(network);
}

void BattleScene::BattleStart() {
    // An early call is ignored and not remembered. Whoever may come before the end of the set-up
    // has to hand the start to BattleSetup as onStart instead.
    if (!_isSetup) {
        return;
    }
    if (cameraController != nullptr) {
        cameraController->SetEnable(true);
    }
    if (movingCanvasCamera != nullptr) {
        movingCanvasCamera->SetEnabled(true);
    }
    GetEngine().GetDevice().SetSleepTimeout(eng::Device::NeverSleep);
    // An online battle whose room has not matched starts without the banner.
    auto* online = dynamic_cast<BattleCore::OnlineBattleController*>(&_battleManager->Controller());
    // For a battle that is not online the cast gives null and the network is not asked. An online
    // battle without a network object counts as not matched.
    const bool banner = matchAnimator != nullptr && BattleSceneServices::FirstBattleFinished() &&
                        (online == nullptr || (_network && _network->IsMatched()));
    if (banner) {
        // The banner is begun first but held paused while the controller starts, so its animation
        // moves on only after Start has returned.
        matchAnimator->PlayBattleStart();
        matchAnimator->SetIsPause(true);
    }
    _battleManager->Controller().Start();
    if (banner) {
        matchAnimator->SetIsPause(false);
    }
}

// The order is network, battle, timers. The network goes first so that what it received is there
// when the manager advances; the timers go last so that they are compared with the turn just
// reached and not with the one of the frame before.
void BattleScene::Update() {
    if (_network) {
        // The network is updated even while there is no battle manager, so a connection handed
        // over before the set-up is kept going.
        _network->Update();
    }
    if (_battleManager == nullptr) {
        return;
    }
    _battleManager->Update();
    GetEngine().SetTimeScale(_battleManager->TimeScale());
    _frontEndTurn = _battleManager->GetBackEnd()->CurrentTurn();
    if (_turnTimer) {
        _turnTimer->Update(_frontEndTurn);
    }
}

// Pausing and losing focus are reported to the manager as two separate reasons. Each resume names
// only its own reason, so a return of focus does not by itself withdraw a pause of the
// application.
void BattleScene::OnApplicationPause(bool paused) {
    if (_battleManager == nullptr) {
        return;
    }
    if (paused) {
        _battleManager->OnApplicationPaused(BattleManager::ApplicationPaused);
    } else {
        _battleManager->OnApplicationResumed(BattleManager::ApplicationPaused);
    }
}

void BattleScene::OnApplicationFocus(bool focused) {
    if (_battleManager == nullptr) {
        return;
    }
    if (focused) {
        _battleManager->OnApplicationResumed(BattleManager::ApplicationUnfocused);
    } else {
        _battleManager->OnApplicationPaused(BattleManager::ApplicationUnfocused);
    }
}

void BattleScene::SubSceneOnDestroy() {
    // Every handle the views hold goes before the pools that made them.
    ClearAllViews();
    // Only the references to the dummy objects are forgotten here; unlike RemoveDummies, this does
    // not destroy the objects.
    _dummyCard.clear();
    _timerConnection = {};
    _ghostUpdateConnection = {};
    _specialUpdateConnection = {};
    _turnTimer.reset();
    ModelLoader::UnloadAllAssetBundles();
    // The comparison with the live instance comes first because the stored pointer may belong to a
    // manager that is already gone, and asking it for its front would then read freed memory. The
    // test of the front keeps another screen that has taken over the battle connected.
    if (_battleManager != nullptr && BattleManager::Instance() == _battleManager && _battleManager->Front() == this) {
        _battleManager->SetFront(nullptr);
    }
    // Ending the battle gives its objects back and then frees its pools with it.
    _ownedBattle.reset();
    if (unitFactory != nullptr) {
        unitFactory->Release();
    }
    _network.reset();
    BattleViewPools::Release();
    // The coating effect's template lies outside every scene, so the sub-scene's unload leaves it:
    // it was made for this screen and goes with it.
    if (coatingObject != nullptr) {
        GetEngine().Destroy(*coatingObject);
        coatingObject = nullptr;
    }
    if (BattleManager::Instance() == _battleManager) {
        BattleManager::Kill();
    }
    _battleManager = nullptr;
}

UnitBehaviourBase* BattleScene::FindUnitBehaviour(std::int32_t summonId, bool) const {
    return _summonIdToUnitBehaviour.Find(summonId);
}

void BattleScene::RemoveUnitEntry(std::int32_t summonId, const UnitBehaviourBase* view) {
    // Only the view's own entry: a newer view under a reused id stays.
    if (_summonIdToUnitBehaviour.Find(summonId) == view) {
        _summonIdToUnitBehaviour.Remove(summonId);
    }
    // The king slots are searched even when the map entry belongs to a newer view, for otherwise
    // King would go on handing out a view that has left.
    for (auto& king : _kingBehaviour) {
        if (king == view) {
            king = nullptr;
        }
    }
}

SpellBehaviourBase* BattleScene::FindSpellBehaviour(std::int32_t summonId) const {
    return _summonIdToSpellBehaviour.Find(summonId);
}

ItemBehaviourBase* BattleScene::FindItemBehaviour(std::int32_t summonId) const {
    return _summonIdToItemBehaviour.Find(summonId);
}

ICardBehaviour* BattleScene::FindCardBehaviour(std::int32_t summonId) const {
    if (UnitBehaviourBase* unit = _summonIdToUnitBehaviour.Find(summonId)) {
        return unit;
    }
    return _summonIdToSpellBehaviour.Find(summonId);
}

// Widens FindCardBehaviour by the items. The first hit wins in the order units, spells, items, the
// same order in which the turn timer looks for its view.
IBehaviourBase* BattleScene::FindBehaviour(std::int32_t summonId) const {
    if (ICardBehaviour* card = FindCardBehaviour(summonId)) {
        return card;
    }
    return _summonIdToItemBehaviour.Find(summonId);
}

// A null view is ignored and the first view under an id stays, so entering the same view a second
// time changes nothing. AddItemEntry keeps the same rule.
void BattleScene::AddSpellEntry(std::int32_t summonId, SpellBehaviourBase* view) {
    if (view != nullptr && !_summonIdToSpellBehaviour.Contains(summonId)) {
        _summonIdToSpellBehaviour.Add(summonId, view);
    }
}

void BattleScene::AddItemEntry(std::int32_t summonId, ItemBehaviourBase* view) {
    if (view != nullptr && !_summonIdToItemBehaviour.Contains(summonId)) {
        _summonIdToItemBehaviour.Add(summonId, view);
    }
}

// As with units, a view takes out only its own entry, so one that returns late cannot remove a
// newer view that uses the same id.
void BattleScene::RemoveSpellEntry(std::int32_t summonId, const SpellBehaviourBase* view) {
    if (_summonIdToSpellBehaviour.Find(summonId) == view) {
        _summonIdToSpellBehaviour.Remove(summonId);
    }
}

void BattleScene::RemoveItemEntry(std::int32_t summonId, const ItemBehaviourBase* view) {
    if (_summonIdToItemBehaviour.Find(summonId) == view) {
        _summonIdToItemBehaviour.Remove(summonId);
    }
}

bool BattleScene::HasAnyView(std::int32_t summonId) const {
    return _summonIdToUnitBehaviour.Contains(summonId) || _summonIdToSpellBehaviour.Contains(summonId) ||
           _summonIdToItemBehaviour.Contains(summonId);
}

// Without a turn timer, before the set-up and after the screen's end, the request is dropped, so
// views may still call this while they are being cleared away.
void BattleScene::AddTimer(std::int32_t summonId, std::int32_t turn, std::int32_t value) {
    if (_turnTimer) {
        _turnTimer->AddTimer(summonId, turn, value);
    }
}

void BattleScene::ClearTimer(std::int32_t summonId) {
    if (_turnTimer) {
        _turnTimer->ClearTimer(summonId);
    }
}

// Further objects for the same request are added to those already held. They are held as object
// references, so one that was destroyed elsewhere reads as null when RemoveDummies reaches it.
void BattleScene::SetDummy(std::int32_t requestId, std::vector<eng::GameObject*> objects) {
    auto& entry = _dummyCard[requestId];
    for (eng::GameObject* object : objects) {
        entry.emplace_back(object);
    }
}

// Only teams 0 and 1 have a slot. Any other id gives null, as does a team whose king has no view
// at the moment, so callers have to test the result.
KingBehaviour* BattleScene::King(std::int32_t teamId) const {
    return teamId == 0 || teamId == 1 ? _kingBehaviour[static_cast<std::size_t>(teamId)] : nullptr;
}

// isEnemy names the side whose king fell. On the other side everything but king and forts stops
// its animation. On the fallen side each view except the king gets a Died message, and the first
// fort met carries the bonus: with a king, two forts and three units that makes five messages, one
// of them with isBonus set.
void BattleScene::OnDiedKing(bool isEnemy) {
    bool bonusGiven = false;
    _summonIdToUnitBehaviour.ForEach([&](std::int32_t, UnitBehaviourBase* view) {
        const bool isKing = dynamic_cast<const KingBehaviour*>(view) != nullptr;
        const bool isFort = dynamic_cast<const FortBehaviour*>(view) != nullptr;
        if (view->IsEnemy() != isEnemy) {
            if (!isKing && !isFort) {
                view->OnAnimatorStop();
            }
            return;
        }
        if (isKing) {
            return;
        }
        const bool isBonus = isFort && !bonusGiven;
        bonusGiven = bonusGiven || isBonus;
        // The message is made here and goes to this one view only; the simulation did not send it.
        // Releasing it from Create's handle passes the ownership to the handle that OnMessage
        // takes.
        view->OnMessage(BattleInterface::BackEndMessagePtr(msg::Died::Create(_battleManager->Pools(), 0, 0, isBonus).release()));
    });
}

// A null state fails all four casts and counts as unsupported. A new kind of unit state gets no
// view from OnCreateUnit until it is covered here.
bool BattleScene::IsStateSupportedByUnitBehaviour(const BattleCore::UnitStateBase* state) {
    return dynamic_cast<const BattleCore::MovableUnitState*>(state) != nullptr ||
           dynamic_cast<const BattleCore::BuildingState*>(state) != nullptr ||
           dynamic_cast<const BattleCore::FortState*>(state) != nullptr ||
           dynamic_cast<const BattleCore::KingState*>(state) != nullptr;
}

void BattleScene::ForEachUnitView(const std::function<void(std::int32_t, UnitBehaviourBase&)>& f) {
    _summonIdToUnitBehaviour.ForEach([&](std::int32_t id, UnitBehaviourBase* view) { f(id, *view); });
}

// ---- IFront

void BattleScene::OnReStarted() {
    if (overlayPanel != nullptr) {
        overlayPanel->SetNetworkError(false);
    }
    // Listeners are told whether or not an overlay panel is there, as in OnLeft.
    NetworkErrorShown.Invoke(false);
}

void BattleScene::OnLeft() {
    if (overlayPanel != nullptr) {
        overlayPanel->SetNetworkError(true);
    }
    NetworkErrorShown.Invoke(true);
    ClearAllViews();
    // Timers are matched by summon id alone. One left over from the cleared views could otherwise
    // fire on a later view that has the same id.
    if (_turnTimer) {
        _turnTimer->Clear();
    }
}

void BattleScene::OnError() { BattleFatalError(); }

// Does what OnLeft does to views and timers, but shows no network error. It also sets the displays
// up again and forgets the shown turn, since the simulation begins anew.
void BattleScene::OnReset() {
    _frontEndTurn = -1;
    ClearAllViews();
    ResetBattleObjects();
    if (_turnTimer) {
        _turnTimer->Clear();
    }
}

void BattleScene::OnUseCardRequested(std::int32_t playerIndex, std::int32_t cardId, std::int32_t, std::int32_t,
                                     std::int32_t requestId) {
    if (_battleManager == nullptr || playerIndex < 0 ||
        static_cast<std::size_t>(playerIndex) >= _battleManager->GetBackEnd()->PlayerCount()) {
        return;
    }
    // The card is looked up among those of the requesting player, and this happens before the test
    // for AllCardUsable, so an unknown id is logged in such a battle too.
    const BattleCore::CardDef* card =
        _battleManager->GetBackEnd()->Player(static_cast<std::size_t>(playerIndex)).CardDefFromCardId_REMOVE_ME(cardId);
    if (card == nullptr) {
        // A peer's request may name any id; the hand must not be given a card that is not there.
        Common::Log::Warning("battle: ignored a card request of player " + std::to_string(playerIndex) +
                             " for card " + std::to_string(cardId) + " it does not hold (request " +
                             std::to_string(requestId) + ")");
        return;
    }
    // When all cards are usable the hand takes no part in requests. OnUseCard has the same test,
    // so the hand never gets an acceptance for a request it was not told of.
    if (_battleManager->GetBackEnd()->GetBattleOptions().AllCardUsable) {
        return;
    }
    HandSetCardHUDContainer* hand = HandSetCardHUDContainer::Instance();
    if (playerIndex == _battleManager->MyPlayerIndex()) {
        if (hand != nullptr) {
            hand->OnRequestUseCard(card, requestId);
        }
        // Reported for the local player's own request even when no hand is there to show it.
        BattleSceneServices::UseCardRequested();
    } else if (hand != nullptr) {
        if (_battleManager->GetBackEnd()->Player(static_cast<std::size_t>(playerIndex)).TeamId == _battleManager->MyTeamId()) {
            hand->OnRequestUseCardPartner(playerIndex, card, requestId);
        } else {
            hand->OnRequestUseCardEnemy(playerIndex, card, requestId);
        }
    }
}

// The second half of OnUseCardRequested: the same choice between own, partner and enemy hand is
// made again, and requestID tells the hand which of its pending requests was accepted.
void BattleScene::OnUseCard(std::int32_t playerIndex, std::int32_t requestID) {
    HandSetCardHUDContainer* hand = HandSetCardHUDContainer::Instance();
    if (_battleManager == nullptr || hand == nullptr || playerIndex < 0 ||
        static_cast<std::size_t>(playerIndex) >= _battleManager->GetBackEnd()->PlayerCount() ||
        _battleManager->GetBackEnd()->GetBattleOptions().AllCardUsable) {
        return;
    }
    if (playerIndex == _battleManager->MyPlayerIndex()) {
        hand->OnRequestAccepted(requestID);
    } else if (_battleManager->GetBackEnd()->Player(static_cast<std::size_t>(playerIndex)).TeamId ==
               _battleManager->MyTeamId()) {
        hand->OnRequestAcceptedPartner(playerIndex, requestID);
    } else {
        hand->OnRequestAcceptedEnemy(playerIndex, requestID);
    }
}

void BattleScene::OnShowEmotion(std::int32_t, std::int32_t playerIndex, std::int32_t emotionID) {
    if (_battleManager == nullptr || emotionController == nullptr || playerIndex < 0 ||
        static_cast<std::size_t>(playerIndex) >= _battleManager->GetBackEnd()->PlayerCount()) {
        return;
    }
    // The local player's and the partner's emotes show on the player side.
    if (_battleManager->GetBackEnd()->Player(static_cast<std::size_t>(playerIndex)).TeamId == _battleManager->MyTeamId()) {
        emotionController->PlayPlayerEmotion(emotionID, 0);
    } else {
        emotionController->PlayEnemyEmotion(emotionID, 0);
    }
}

// Takes ownership of the message. Unit messages are moved on to their view; the other handlers
// only borrow a reference for the length of the call and must not keep it. The static casts trust
// KindId to name the real type, so a new kind needs a case with the matching class.
void BattleScene::OnBackEndMessage(BattleInterface::BackEndMessagePtr message) {
    if (!message) {
        return;
    }
    switch (message->KindId()) {
    case MessageKindId::CreateUnit:
        OnCreateUnit(static_cast<const msg::CreateUnit&>(*message));
        break;
    case MessageKindId::AttackStay:
    case MessageKindId::AttackStart:
    case MessageKindId::Attacked:
    case MessageKindId::AttackFinished:
    case MessageKindId::Damaged:
    case MessageKindId::Died:
    case MessageKindId::StatusFlagsChanged:
    case MessageKindId::GeneratingCard:
    case MessageKindId::GeneratingCardLeft:
    case MessageKindId::GettingOffVehicle:
    case MessageKindId::JumpStart:
    case MessageKindId::JumpingEntry:
    case MessageKindId::Jumping:
    case MessageKindId::JumpEnd:
    case MessageKindId::Moving:
    case MessageKindId::Stay:
    case MessageKindId::DestroyUnit: {
        // The id is read before the message is moved into the view. A message for a unit without a
        // view is dropped with the handle at the end of the function.
        const auto summonId = static_cast<const BattleInterface::BackEndUnitMessage&>(*message).SummonId();
        if (UnitBehaviourBase* view = _summonIdToUnitBehaviour.Find(summonId)) {
            view->OnMessage(std::move(message));
        }
        break;
    }
    case MessageKindId::FieldUnitPaint:
        if (paintFieldBehaviour != nullptr) {
            paintFieldBehaviour->OnFieldUnitPaint(static_cast<const msg::FieldUnitPaint&>(*message));
        }
        break;
    case MessageKindId::FieldResetPaint:
        if (paintFieldBehaviour != nullptr) {
            paintFieldBehaviour->OnFieldResetPaint(static_cast<const msg::FieldResetPaint&>(*message));
        }
        break;
    case MessageKindId::FieldAreaPaint:
        OnFieldAreaPaint(static_cast<const msg::FieldAreaPaint&>(*message));
        break;
    case MessageKindId::FieldCoating:
        OnFieldCoating(static_cast<const msg::FieldCoating&>(*message));
        break;
    case MessageKindId::CreateSpell:
        OnCreateSpell(static_cast<const msg::CreateSpell&>(*message));
        break;
    case MessageKindId::CreateItem:
        OnCreateItem(static_cast<const msg::CreateItem&>(*message));
        break;
    case MessageKindId::DestroySpell:
        if (SpellBehaviourBase* view =
                _summonIdToSpellBehaviour.Find(static_cast<const msg::DestroySpell&>(*message).SummonId())) {
            // false marks an ending that came from the simulation; ClearAllViews passes true to
            // force one.
            view->OnTerminate(false);
        }
        break;
    case MessageKindId::DestroyItem:
        if (ItemBehaviourBase* view = _summonIdToItemBehaviour.Find(static_cast<const msg::DestroyItem&>(*message).SummonId())) {
            view->OnTerminate(false);
        }
        break;
    case MessageKindId::InvokeSpell:
        if (cardUseInputHandler != nullptr) {
            cardUseInputHandler->OnPlayerInvokedSpecial(static_cast<const msg::InvokeSpell&>(*message).SummonId());
        }
        break;
    case MessageKindId::BattleFinish:
        OnBattleFinish(static_cast<const msg::BattleFinish&>(*message));
        break;
    case MessageKindId::BattleRemainingSec:
        if (remaingTimeAnimator != nullptr) {
            // Only 60, 30 and 10 seconds have an announcement; a message with 45, say, shows
            // nothing.
            switch (static_cast<const msg::BattleRemainingSec&>(*message).Sec()) {
            case 60:
                remaingTimeAnimator->PlayRemaining60Sec();
                break;
            case 30:
                remaingTimeAnimator->PlayRemaining30Sec();
                break;
            case 10:
                remaingTimeAnimator->PlayRemaining10Sec();
                break;
            default:
                break;
            }
        }
        break;
    }
}

void BattleScene::OnCreateUnit(const msg::CreateUnit& message) {
    // A repeated creation is ignored as a whole: it neither makes a second view nor triggers the
    // king's reaction and the removal of dummies again.
    if (_summonIdToUnitBehaviour.Contains(message.SummonId())) {
        return;
    }
    // The state can be absent or of a kind without a view. No view is made then, but the steps for
    // the request further down still run, so the player's dummies do not stay on the field.
    BattleCore::UnitStateBase* state = _battleManager->GetBackEnd()->FindUnitState(message.SummonId());
    UnitObject* unitObject = state != nullptr && unitFactory != nullptr && IsStateSupportedByUnitBehaviour(state)
                                 ? unitFactory->CreateUnit(message, *state, false)
                                 : nullptr;
    if (UnitBehaviourBase* view = unitObject != nullptr ? unitObject->UnitBehaviour() : nullptr) {
        _summonIdToUnitBehaviour.Add(message.SummonId(), view);
        // A king is kept in its team's slot as well as in the map, so that King finds it without
        // knowing its summon id. The range test guards the index into the slots.
        if (auto* king = dynamic_cast<KingBehaviour*>(view); king != nullptr && (message.TeamId() == 0 || message.TeamId() == 1)) {
            _kingBehaviour[static_cast<std::size_t>(message.TeamId())] = king;
        }
    }
    // A negative request id says that no card request stands behind this unit, so there is no
    // summoning for the king to act out and no dummy to remove.
    if (message.RequestId() < 0) {
        return;
    }
    if (KingBehaviour* king = King(message.TeamId())) {
        king->OnSummon();
    }
    RemoveDummies(message.PlayerId(), message.RequestId());
}

void BattleScene::OnCreateSpell(const msg::CreateSpell& message) {
    // Looks in all three maps, so an id already taken by a unit or an item blocks the spell as
    // well.
    if (HasAnyView(message.SummonId())) {
        return;
    }
    if (BattleCore::SpellState* state = _battleManager->GetBackEnd()->FindSpellState(message.SummonId());
        state != nullptr && unitFactory != nullptr) {
        // A negative owner id means no owner. The owner may be a unit or a spell, and it is null
        // too when its view has already gone, so CreateSpell has to accept a null owner.
        ICardBehaviour* owner = message.OwnerSummonId() >= 0 ? FindCardBehaviour(message.OwnerSummonId()) : nullptr;
        if (SpellBehaviourBase* view = unitFactory->CreateSpell(owner, message, *state)) {
            AddSpellEntry(message.SummonId(), view);
        }
    }
    if (message.RequestId() < 0) {
        return;
    }
    if (KingBehaviour* king = King(message.TeamId())) {
        king->OnSummon();
    }
    // The local side's marker stays on the field until the special is invoked.
    if (message.TeamId() == _battleManager->MyTeamId() && cardUseInputHandler != nullptr) {
        cardUseInputHandler->OnPlayerCreatedSpecial(message.SummonId());
    }
    RemoveDummies(message.PlayerId(), message.RequestId());
}

void BattleScene::OnCreateItem(const msg::CreateItem& message) {
    // An item shows only while its owner does.
    if (unitFactory == nullptr || HasAnyView(message.SummonId()) || !HasAnyView(message.OwnerSummonId())) {
        return;
    }
    if (ItemBehaviourBase* view = unitFactory->CreateItem(message)) {
        AddItemEntry(message.SummonId(), view);
    }
}

void BattleScene::RemoveDummies(std::int32_t playerId, std::int32_t requestId) {
    // Dummies are filed by request id alone. The test of the player keeps another player's request
    // with the same number from removing the local player's dummies.
    if (playerId != _battleManager->MyPlayerIndex()) {
        return;
    }
    const auto it = _dummyCard.find(requestId);
    if (it == _dummyCard.end()) {
        return;
    }
    for (const eng::ObjectRef<eng::GameObject>& object : it->second) {
        if (eng::GameObject* alive = object.Get()) {
            GetEngine().Destroy(*alive);
        }
    }
    _dummyCard.erase(it);
}

void BattleScene::OnFieldAreaPaint(const msg::FieldAreaPaint& message) {
    // The sound depends only on whose area was painted and plays even when there is no paint field
    // to show it.
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(message.TeamId() == _battleManager->MyTeamId() ? MyAreaPaintAudioId : EnemyAreaPaintAudioId,
                              1, 0);
    }
    if (paintFieldBehaviour != nullptr) {
        paintFieldBehaviour->OnFieldAreaPaint(message);
    }
}

void BattleScene::OnFieldCoating(const msg::FieldCoating& message) {
    if (coatingObject == nullptr || battleFieldCenter == nullptr) {
        return;
    }
    eng::GameObject& effect = GetEngine().Instantiate(*coatingObject, battleFieldCenter);
    CoatingBehaviour* coating = effect.GetComponent<CoatingBehaviour>();
    if (coating == nullptr) {
        coating = &effect.AddComponent<CoatingBehaviour>();
    }
    // The effect gets a length in turns, not an end: a coating sent on turn 40 that ends on turn
    // 100 lasts 60.
    coating->Setup(message.Position(), message.EndTurn() - message.Turn());
}

void BattleScene::ClearAllViews() {
    // From a copy: while the sub-scene goes, a view cannot reach the screen to leave the map.
    std::vector<UnitBehaviourBase*> views;
    views.reserve(_summonIdToUnitBehaviour.Size());
    _summonIdToUnitBehaviour.ForEach([&](std::int32_t, UnitBehaviourBase* view) { views.push_back(view); });
    // Units go first, then spells, then items, each with a forced termination. The spells and
    // items below are copied out of their maps for the same reason as the units.
    for (UnitBehaviourBase* view : views) {
        view->OnTerminate(true);
    }
    // Views that could not remove their own entry would leave a pointer behind, so the map is
    // emptied whatever they did. The king slots point to the same views and have to go with it.
    _summonIdToUnitBehaviour.Clear();
    _kingBehaviour = {};
    std::vector<SpellBehaviourBase*> spells;
    _summonIdToSpellBehaviour.ForEach([&](std::int32_t, SpellBehaviourBase* view) { spells.push_back(view); });
    for (SpellBehaviourBase* view : spells) {
        view->OnTerminate(true);
    }
    _summonIdToSpellBehaviour.Clear();
    std::vector<ItemBehaviourBase*> items;
    _summonIdToItemBehaviour.ForEach([&](std::int32_t, ItemBehaviourBase* view) { items.push_back(view); });
    for (ItemBehaviourBase* view : items) {
        view->OnTerminate(true);
    }
    _summonIdToItemBehaviour.Clear();
}

// A display that was never set up is left alone. The hand panel is again handled on its own, as in
// SetupRoutine, because it was picked at run time.
void BattleScene::ResetBattleObjects() {
    for (BattleObject* object : setupBehaviours) {
        if (object != nullptr && object->State() == BattleObject::BattleObjectState::Setup) {
            object->ReSetup();
        }
    }
    if (_handsPanel != nullptr) {
        _handsPanel->ReSetup();
    }
}

}  // namespace Modules::BattleView
