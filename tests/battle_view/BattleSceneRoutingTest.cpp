/*
 * Drives the battle screen with hand-built back-end messages and direct calls, then checks what
 * changed: unit views and their queues, placeholders, spell markers, sounds, hooks and the turn
 * clock. Messages are made in the manager's pools and passed straight to OnBackEndMessage, while
 * Frame lets the engine run so that queued work and removals take effect. A table of unit kinds is
 * shared by two tests: one pushes them all through a single view, the other joins them with a
 * second table to prove that no message kind is left out.
 */
#include "BattleSceneFixture.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/finish/RemaingTimeAnimator.h"
#include "platform/engine/anim/Animator.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "foundation/Log.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleInterface::MessageKindId;
using Pools = Modules::BattleInterface::BattleObjectPools;

// Loads a battle for each test and remembers one unit that has a view, so that tests can address
// messages to a summon id the screen knows.
class BattleSceneRouting : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        // Without a view `first` would stay -1 and the tests would aim at no unit. A fatal failure
        // in SetUp keeps the test body from running.
        ASSERT_GT(screen->UnitViewCount(), 0u);
        screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase&) {
            // Only the first visited id is kept; once `first` is non-negative, later visits leave
            // it alone.
            if (first < 0) {
                first = id;
            }
        });
    }
    // The manager's own pools, from which the tests' messages are created.
    Pools& P() { return manager->Pools(); }
    using MakeUnitMessage = std::function<BackEndMessagePtr(std::int32_t)>;
    // Two neighbouring cells, one step apart in X, used as the ends of the moves and jumps; the
    // attack start takes only this one.
    static constexpr FieldPosition a{10, 10};
    static constexpr FieldPosition b{11, 10};
    // One message of each kind the unit views take, for a summon id.
    std::vector<std::pair<MessageKindId, MakeUnitMessage>> UnitKinds() {
        // Each entry releases what Create returns into a BackEndMessagePtr, so that all the kinds
        // fit one function signature. The functions capture `this`, so the list must not outlive
        // the fixture. DestroyUnit and Died stand last because they end the view that the other
        // messages are addressed to.
        return {
            {MessageKindId::AttackStay, [this](std::int32_t id) { return BackEndMessagePtr(msg::AttackStay::Create(P(), 1, id, 0).release()); }},
            {MessageKindId::AttackStart, [this](std::int32_t id) { return BackEndMessagePtr(msg::AttackStart::Create(P(), 1, id, 0, 1, a).release()); }},
            {MessageKindId::Attacked, [this](std::int32_t id) { return BackEndMessagePtr(msg::Attacked::Create(P(), 1, id, 0).release()); }},
            {MessageKindId::AttackFinished, [this](std::int32_t id) { return BackEndMessagePtr(msg::AttackFinished::Create(P(), 1, id, true).release()); }},
            {MessageKindId::Damaged, [this](std::int32_t id) { return BackEndMessagePtr(msg::Damaged::Create(P(), 1, id, 0).release()); }},
            {MessageKindId::StatusFlagsChanged,
             [this](std::int32_t id) {
                 return BackEndMessagePtr(msg::StatusFlagsChanged::Create(P(), 1, id, 1, {}, {}, 0, 1).release());
             }},
            {MessageKindId::GeneratingCard, [this](std::int32_t id) { return BackEndMessagePtr(msg::GeneratingCard::Create(P(), 1, id).release()); }},
            {MessageKindId::GeneratingCardLeft, [this](std::int32_t id) { return BackEndMessagePtr(msg::GeneratingCardLeft::Create(P(), 1, id).release()); }},
            {MessageKindId::GettingOffVehicle, [this](std::int32_t id) { return BackEndMessagePtr(msg::GettingOffVehicle::Create(P(), 1, id).release()); }},
            {MessageKindId::JumpStart, [this](std::int32_t id) { return BackEndMessagePtr(msg::JumpStart::Create(P(), 1, id, a, b, 1, 2).release()); }},
            {MessageKindId::JumpingEntry, [this](std::int32_t id) { return BackEndMessagePtr(msg::JumpingEntry::Create(P(), 1, id, a, b, 1, 2).release()); }},
            {MessageKindId::Jumping, [this](std::int32_t id) { return BackEndMessagePtr(msg::Jumping::Create(P(), 1, id, a, b, 10, 1).release()); }},
            {MessageKindId::JumpEnd, [this](std::int32_t id) { return BackEndMessagePtr(msg::JumpEnd::Create(P(), 1, id, a, b, 1, 2).release()); }},
            {MessageKindId::Moving, [this](std::int32_t id) { return BackEndMessagePtr(msg::Moving::Create(P(), 1, id, 10, a, b, false, false, false).release()); }},
            {MessageKindId::Stay, [this](std::int32_t id) { return BackEndMessagePtr(msg::Stay::Create(P(), 1, id).release()); }},
            {MessageKindId::DestroyUnit, [this](std::int32_t id) { return BackEndMessagePtr(msg::DestroyUnit::Create(P(), 1, id).release()); }},
            {MessageKindId::Died, [this](std::int32_t id) { return BackEndMessagePtr(msg::Died::Create(P(), 1, id, false).release()); }},
        };
    }
    // Summon id of the first view visited in SetUp; -1 means none was found yet.
    std::int32_t first = -1;
};

// No frame runs while the messages are sent, so the queue only grows and each step can be checked
// as exactly one more. A single frame then has to handle the whole queue, including the two
// messages that end the unit.
TEST_F(BattleSceneRouting, EveryUnitKindMovesIntoItsViewsQueueInArrivalOrder) {
    const auto kinds = UnitKinds();
    UnitBehaviourBase* view = screen->FindUnitBehaviour(first);
    ASSERT_NE(view, nullptr);
    // Taken as a base because the view may have handled messages before the test sends its own.
    const std::size_t handledBefore = view->HandledCount();
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        BackEndMessagePtr message = make(first);
        // Checked before the message is moved into the screen; afterwards the pointer no longer
        // holds it.
        ASSERT_EQ(message->KindId(), kind);
        const std::size_t queued = view->QueuedCount();
        screen->OnBackEndMessage(std::move(message));
        EXPECT_EQ(view->QueuedCount(), queued + 1);
        // An id without a view: dropped, no other view takes it.
        screen->OnBackEndMessage(make(987654));
        EXPECT_EQ(view->QueuedCount(), queued + 1);
    }
    // More than the queue's first capacity: it grows and keeps them all.
    EXPECT_EQ(view->QueuedCount(), kinds.size());
    Frame();
    // One frame empties the whole queue: with the 17 kinds of the list, the handled count rises by
    // 17.
    EXPECT_EQ(view->HandledCount(), handledBefore + kinds.size());
    EXPECT_TRUE(view->IsDestroyed());
    EXPECT_TRUE(view->IsDying());
    // The view stays while its death plays, and then leaves its entry.
    Frame();
    EXPECT_EQ(screen->FindUnitBehaviour(first), view);
    // The length of the death is not fixed here, so the loop polls for the entry to go. The limit
    // of 1000 frames makes a view that never leaves fail the test instead of hanging it.
    for (int i = 0; i < 1000 && screen->FindUnitBehaviour(first) != nullptr; ++i) {
        Frame();
    }
    EXPECT_EQ(screen->FindUnitBehaviour(first), nullptr);
}

// Sends messages that must leave the set of views as it was: a second creation of a living unit,
// ids nobody knows, and no message at all.
TEST_F(BattleSceneRouting, DuplicateCreationsAndUnknownIdsChangeNothing) {
    const std::size_t views = screen->UnitViewCount();
    UnitBehaviourBase* view = screen->FindUnitBehaviour(first);
    // The summon id already has a view. The count and the pointer are both compared below, because
    // a view replaced by a new one would leave the count unchanged.
    screen->OnBackEndMessage(BackEndMessagePtr(
        msg::CreateUnit::Create(P(), 1, -1, first, 0, 0, 0, "King", "BattleTower", {45, 1}).release()));
    // An id the simulation has no unit for gets no view either.
    screen->OnBackEndMessage(
        BackEndMessagePtr(msg::CreateUnit::Create(P(), 1, -1, 54321, 0, 0, 0, "X", "BattleTower", {45, 1}).release()));
    EXPECT_EQ(screen->UnitViewCount(), views);
    EXPECT_EQ(screen->FindUnitBehaviour(first), view);
    EXPECT_EQ(screen->FindUnitBehaviour(54321), nullptr);
    // Items show only with their owner's view, and spells and items get none yet.
    screen->OnBackEndMessage(BackEndMessagePtr(
        msg::CreateItem::Create(P(), 1, 777, 0, 0, 99999, -1, {1, 1}, {2, 2}, "Arrow", "Owner", 0, 0).release()));
    screen->OnBackEndMessage(BackEndMessagePtr(msg::DestroyItem::Create(P(), 1, 777).release()));
    screen->OnBackEndMessage(BackEndMessagePtr(msg::DestroySpell::Create(P(), 1, 778).release()));
    screen->OnBackEndMessage(BackEndMessagePtr(msg::InvokeSpell::Create(P(), 1, 778).release()));
    screen->OnBackEndMessage(BackEndMessagePtr(msg::BattleRemainingSec::Create(P(), 1, 20).release()));
    // An empty pointer is accepted and ignored too.
    screen->OnBackEndMessage(nullptr);
    EXPECT_EQ(screen->UnitViewCount(), views);
}

// Placeholders are held per request id, here one object each under 5 and 6. They go only when the
// creation carries that id and comes from the local player's side, so each of the two messages
// changes one thing: first the wrong owner, then the right one.
TEST_F(BattleSceneRouting, PlaceholdersVanishExactlyWhenTheirRequestIsCreated) {
    eng::GameObject& mine = engine.CreateGameObject("Ghost");
    eng::GameObject& other = engine.CreateGameObject("OtherGhost");
    // Whether the objects still exist is asked through these references, since the plain C++
    // references must not be used once the engine has destroyed an object.
    eng::ObjectRef<eng::GameObject> mineRef(&mine);
    eng::ObjectRef<eng::GameObject> otherRef(&other);
    screen->SetDummy(5, {&mine});
    screen->SetDummy(6, {&other});
    const std::int32_t me = manager->MyPlayerIndex();
    const std::int32_t team = manager->MyTeamId();
    // Another player's creation under the same request id leaves the local placeholders.
    screen->OnBackEndMessage(
        BackEndMessagePtr(msg::CreateUnit::Create(P(), 1, 5, 60001, 0, 1 - me, 1 - team, "A", "Empty", {1, 1}).release()));
    Frame();
    EXPECT_TRUE(mineRef.Get());
    screen->OnBackEndMessage(
        BackEndMessagePtr(msg::CreateUnit::Create(P(), 1, 5, 60002, 0, me, team, "A", "Empty", {1, 1}).release()));
    Frame();
    EXPECT_FALSE(mineRef.Get());
    EXPECT_FALSE(screen->HasDummy(5));
    // Request 6 was never answered, so its object and its entry both remain.
    EXPECT_TRUE(otherRef.Get());
    EXPECT_TRUE(screen->HasDummy(6));
}

// Two requests are refused but only one is logged: card 424242, which player 0 does not hold,
// gives the single line, while player index 7 is dropped silently.
TEST_F(BattleSceneRouting, ACardRequestForACardThePlayerDoesNotHoldIsIgnoredAndLogged) {
    std::vector<std::string> lines;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view m) { lines.emplace_back(m); });
    screen->OnUseCardRequested(0, 424242, 50, 10, 3);
    screen->OnUseCardRequested(7, 1, 50, 10, 4);
    // The sink writes into the local `lines`, so it is taken out before the assertion below, which
    // could leave the test early.
    Modules::Common::Log::SetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("424242"), std::string::npos);
}

// Both requests name a card taken from the asking player's own deck, so neither is refused for a
// card not held. The only thing left to decide whether the hook is called is who asked.
TEST_F(BattleSceneRouting, OnlyTheLocalPlayersShownRequestReachesTheTutorialHook) {
    int calls = 0;
    Modules::BattleView::BattleSceneServices::Current().OnUseCardRequested = [&] { ++calls; };
    auto& backEnd = *manager->GetBackEnd();
    const std::int32_t me = manager->MyPlayerIndex();
    // The battle has two players, so the other index is 1 when the local one is 0, and 0
    // otherwise.
    const std::int32_t other = me == 0 ? 1 : 0;
    screen->OnUseCardRequested(other, backEnd.Player(static_cast<std::size_t>(other)).DeckCards.begin()->first, 50,
                               10, 1);
    EXPECT_EQ(calls, 0);
    screen->OnUseCardRequested(me, backEnd.Player(static_cast<std::size_t>(me)).DeckCards.begin()->first, 50, 10, 2);
    EXPECT_EQ(calls, 1);
    // The hooks are shared by all tests and this one refers to the local `calls`, so it must be
    // unbound before the test ends.
    Modules::BattleView::BattleSceneServices::Reset();
}

// Each service has a fixed answer while nothing is bound: the first battle counts as finished,
// there is no guild icon and the last stage is 0. Once bound, the hook's answer is used instead.
TEST(BattleSceneServices, UnboundHooksAnswerAsAScreenOnItsOwn) {
    using Modules::BattleView::BattleSceneServices;
    // Clears hooks an earlier test may have left, since the services are one shared object.
    BattleSceneServices::Reset();
    EXPECT_TRUE(BattleSceneServices::FirstBattleFinished());
    EXPECT_EQ(BattleSceneServices::GuildIcon(3), nullptr);
    EXPECT_EQ(BattleSceneServices::LastStage(), 0);
    BattleSceneServices::PlayerPointUpdate(90);  // nothing bound, nothing happens
    int points = 0;
    BattleSceneServices::Current().OnPlayerPointUpdate = [&](int p) { points = p; };
    // Answers the opposite of the unbound default, so the check below can only pass if the hook
    // was really asked.
    BattleSceneServices::Current().IsFirstBattleFinished = [] { return false; };
    BattleSceneServices::PlayerPointUpdate(82);
    EXPECT_EQ(points, 82);
    EXPECT_FALSE(BattleSceneServices::FirstBattleFinished());
    BattleSceneServices::Reset();
}

// Follows one full loss and recovery: OnLeft empties the screen, ResetBattle simulates again up to
// the same turn, and the messages held meanwhile rebuild the views. The overlay must be shown once
// and hidden once along the way.
TEST_F(BattleSceneRouting, LossClearsEveryViewAndAResetRebuildsThemFromTheHeldMessages) {
    std::vector<bool> overlay;
    const auto connection = screen->NetworkErrorShown.Connect([&](bool shown) { overlay.push_back(shown); });
    screen->BattleStart();
    Frames(30);
    const std::size_t before = screen->UnitViewCount();
    ASSERT_GE(before, 6u);
    // A timer set for turn 99999 cannot run out during the test, so if it is gone later, it was
    // cancelled by the loss.
    screen->AddTimer(first, 99999, 1);
    screen->OnLeft();
    EXPECT_EQ(screen->UnitViewCount(), 0u);
    Frame();
    // Cancelled, so the frame's update drops it though its turn is far off.
    EXPECT_EQ(screen->GetTurnTimer()->Count(), 0u);
    // The view objects themselves are gone from the engine after the frame, not just the screen's
    // entries for them.
    EXPECT_EQ(engine.FindObjectOfType<UnitBehaviourBase>(), nullptr);

    // A re-simulation to the current turn: the views come back from the held messages, one per
    // live object, and the turn reads -1 while they arrive.
    std::vector<std::int32_t> turnsSeen;
    // The turn is noted only for messages that arrive during recovery; those of normal play would
    // bring in ordinary turn numbers.
    tee->OnMessage = [&] {
        if (manager->GetStatus() == core::BattleManager::Status::Recover) {
            turnsSeen.push_back(screen->FrontEndTurn());
        }
    };
    // Resetting to the current turn makes the simulation end where it was, so its living units can
    // be compared with the rebuilt views.
    manager->ResetBattle(manager->GetBackEnd()->CurrentTurn(), nullptr);
    // Recovery may take several frames; the limit of 600 ends the wait if the battle never returns
    // to play.
    for (int i = 0; i < 600 && manager->GetStatus() != core::BattleManager::Status::Play; ++i) {
        Frame();
    }
    Frame();
    std::size_t live = 0;
    for (const core::UnitStateBase* state : manager->GetBackEnd()->UnitList()) {
        if (state->IsAlive() && BattleScene::IsStateSupportedByUnitBehaviour(state)) {
            ++live;
            EXPECT_NE(screen->FindUnitBehaviour(state->SummonId()), nullptr);
        }
    }
    // Every supported living unit was found to have a view above. Equal counts add the other half:
    // no view is left over without such a unit.
    EXPECT_EQ(screen->UnitViewCount(), live);
    EXPECT_EQ(overlay, (std::vector<bool>{true, false}));
    // With no turns recorded, the count below would compare 0 with 0 and pass without having
    // tested anything.
    ASSERT_FALSE(turnsSeen.empty());
    EXPECT_EQ(std::count(turnsSeen.begin(), turnsSeen.end(), -1), static_cast<long>(turnsSeen.size()));
    EXPECT_GT(screen->FrontEndTurn(), 0);
}

// Pause and lost focus each stop the clock on their own. They are made to overlap, so that lifting
// one while the other still holds must not start it again.
TEST_F(BattleSceneRouting, PauseAndLostFocusStopTheOfflineClockUntilBothAreBack) {
    screen->BattleStart();
    Frames(10);
    const std::int32_t turn = screen->FrontEndTurn();
    engine.SetApplicationPaused(true);
    Frames(10);
    EXPECT_EQ(screen->FrontEndTurn(), turn);
    // Focus is taken away before the pause is lifted. In the other order there would be a moment
    // with neither in force, and the clock could rightly move on.
    engine.SetApplicationFocused(false);
    engine.SetApplicationPaused(false);
    Frames(10);
    EXPECT_EQ(screen->FrontEndTurn(), turn);
    engine.SetApplicationFocused(true);
    Frames(10);
    EXPECT_GT(screen->FrontEndTurn(), turn);
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// Adds sounds to the routing set-up: tests register the ids they expect and then read back what
// the audio backend recorded as played.
class BattleSceneSounds : public BattleSceneRouting {
protected:
    // Adds an item with a single empty clip under the given id to the BattleSe category.
    void Register(const std::string& id) {
        Platform::Audio::AudioItem item;
        item.Name = id;
        item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
        audioBackend.AddItem("BattleSe", item);
    }
    // Ids in the order they were played since the last ClearPlayed, so comparing the whole list
    // checks order and number as well as names.
    std::vector<std::string> Played() const {
        std::vector<std::string> ids;
        for (const auto& sound : audioBackend.Played()) {
            ids.push_back(sound.Id);
        }
        return ids;
    }
};

TEST_F(BattleSceneSounds, AreaPaintSoundsByTeamAndEmoteVoicesOnlyForPictureEmotes) {
    for (const char* id : {"Se_Battle_PanelAcqSesition", "Se_Battle_PanelLoss", "Se_Battle_GladVoice0",
                           "Se_Battle_CryVoice0"}) {
        Register(id);
    }
    screen->BattleStart();
    Frames(2);
    // The start animation clears the set-up's mute; until it lands the test does.
    audio->SetSeMute(false);
    const std::int32_t me = manager->MyTeamId();
    const std::vector<Modules::BattleInterface::PaintPosition> cells{{3, 4}};
    screen->OnBackEndMessage(BackEndMessagePtr(msg::FieldAreaPaint::Create(P(), 1, me, cells).release()));
    // Teams are 0 and 1, so `1 - me` is the opponent. The same cells painted for the local team
    // give the gain sound, and for the opponent the loss sound.
    screen->OnBackEndMessage(BackEndMessagePtr(msg::FieldAreaPaint::Create(P(), 1, 1 - me, cells).release()));
    EXPECT_EQ(Played(), (std::vector<std::string>{"Se_Battle_PanelAcqSesition", "Se_Battle_PanelLoss"}));

    // Drops the two paint sounds, so that the next comparison sees only voices.
    audioBackend.ClearPlayed();
    // Of these six ids exactly two may be heard. The others, -1 among them, must pass without a
    // sound.
    for (const std::int32_t id : {0, 3, 4, 9, -1, 10}) {
        screen->OnShowEmotion(id, manager->MyPlayerIndex(), id);
    }
    EXPECT_EQ(Played(), (std::vector<std::string>{"Se_Battle_GladVoice0", "Se_Battle_CryVoice0"}));
}

// Runs one message of each kind not in UnitKinds through the screen. A row with a check looks for
// the one change its kind must make; a row without one must leave views, markers, coatings and
// sounds as they were.
TEST_F(BattleSceneSounds, EveryOtherKindReachesItsTargetAndThoseWithoutOneYetDoNoHarm) {
    for (const char* id : {"Se_Battle_PanelAcqSesition", "Se_Battle_PanelLoss"}) {
        Register(id);
    }
    screen->BattleStart();
    Frames(2);
    audio->SetSeMute(false);
    audioBackend.ClearPlayed();
    Modules::BattleView::CardUseInputHandler& input = *screen->cardUseInputHandler;
    const std::int32_t myTeam = manager->MyTeamId();
    const std::int32_t me = manager->MyPlayerIndex();
    eng::Transform& center = *screen->battleFieldCenter;
    // A live unit whose view goes, to come back from its creation message.
    const core::UnitStateBase* unit = manager->GetBackEnd()->FindUnitState(first);
    // The simulation has to know this unit, because a creation message for an unknown id makes no
    // view.
    ASSERT_NE(unit, nullptr);
    const std::string unitName = unit->CardDef()->DevUnitName;
    const std::int32_t unitTeam = unit->Core()->TeamId;
    constexpr std::int32_t spellId = 70001;
    const std::vector<Modules::BattleInterface::PaintPosition> cells{{3, 4}};

    struct Row {
        MessageKindId kind;
        std::function<BackEndMessagePtr()> make;
        std::function<void()> before;  // may be empty
        std::function<void()> check;   // the target's change; empty: nothing else changes
    };
    // Number of children under the field centre just before the current row's message. The rows
    // capture it by reference, so the value the loop sets later is the one their checks see.
    std::size_t children = 0;
    // The order matters: CreateSpell leaves the marker that InvokeSpell must then remove, the item
    // is created before it is destroyed, and the end of the battle comes last.
    const std::vector<Row> rows{
        {MessageKindId::CreateUnit,
         [&] {
             return BackEndMessagePtr(
                 msg::CreateUnit::Create(P(), 1, -1, first, 0, 0, unitTeam, "Unit", unitName, {45, 1}).release());
         },
         [&] {
             // Removes only the view. The unit lives on in the simulation, which is why the
             // creation message can bring a view back under the same id.
             screen->FindUnitBehaviour(first)->OnTerminate(true);
             ASSERT_EQ(screen->FindUnitBehaviour(first), nullptr);
         },
         [&] { EXPECT_NE(screen->FindUnitBehaviour(first), nullptr); }},
        {MessageKindId::FieldAreaPaint,
         [&] { return BackEndMessagePtr(msg::FieldAreaPaint::Create(P(), 1, myTeam, cells).release()); }, {},
         [&] { EXPECT_EQ(Played(), std::vector<std::string>{"Se_Battle_PanelAcqSesition"}); }},
        {MessageKindId::FieldCoating,
         [&] { return BackEndMessagePtr(msg::FieldCoating::Create(P(), 100, {3, 4}, 300).release()); }, {},
         [&] { EXPECT_EQ(center.ChildCount(), children + 1) << "a coating under the field centre"; }},
        // The local side's special keeps its marker until it is invoked.
        {MessageKindId::CreateSpell,
         [&] {
             return BackEndMessagePtr(msg::CreateSpell::Create(P(), 1, 1, 4, spellId, me, myTeam, "Fireball", {20, 10},
                                                               {20, 10}, 0, 10, -1, 3)
                                          .release());
         },
         {}, [&] { EXPECT_TRUE(input.HasCreatedSpecialRange(spellId)); }},
        {MessageKindId::InvokeSpell, [&] { return BackEndMessagePtr(msg::InvokeSpell::Create(P(), 1, spellId).release()); },
         {}, [&] { EXPECT_FALSE(input.HasCreatedSpecialRange(spellId)); }},
        // Targets still to come: the painted field and the spell and item views.
        {MessageKindId::FieldUnitPaint,
         [&] { return BackEndMessagePtr(msg::FieldUnitPaint::Create(P(), 1, myTeam, {3, 4}, 1, 0).release()); }, {}, {}},
        {MessageKindId::FieldResetPaint,
         [&] { return BackEndMessagePtr(msg::FieldResetPaint::Create(P(), 1, {3, 4}).release()); }, {}, {}},
        {MessageKindId::CreateItem,
         [&] {
             // The owner is `first`, which has a view at this point, yet the item must still
             // change nothing that the loop counts.
             return BackEndMessagePtr(
                 msg::CreateItem::Create(P(), 1, 70002, 0, 0, first, -1, {1, 1}, {2, 2}, "Arrow", unitName, 0, 0)
                     .release());
         },
         {}, {}},
        {MessageKindId::DestroySpell, [&] { return BackEndMessagePtr(msg::DestroySpell::Create(P(), 1, spellId).release()); },
         {}, {}},
        {MessageKindId::DestroyItem, [&] { return BackEndMessagePtr(msg::DestroyItem::Create(P(), 1, 70002).release()); },
         {}, {}},
        {MessageKindId::BattleRemainingSec,
         [&] { return BackEndMessagePtr(msg::BattleRemainingSec::Create(P(), 1, 30).release()); }, {},
         [&] {
             const auto* warning = screen->remaingTimeAnimator->GetComponent<eng::Animator>();
             // The animator's state is compared by hash with the 30-second warning, matching the
             // 30 seconds in the message.
             EXPECT_EQ(warning->GetCurrentAnimatorStateInfo(0).shortNameHash,
                       Modules::BattleView::RemaingTimeAnimatorParameterHashes::Remaining30Sec);
         }},
        {MessageKindId::BattleFinish, [&] { return BackEndMessagePtr(msg::BattleFinish::Create(P(), 1, 0).release()); },
         {}, [&] { EXPECT_FALSE(screen->BattleRecordHash().empty()) << "the end of battle built the record"; }},
    };

    // Together with the unit kinds the rows name each of the kinds once.
    std::set<MessageKindId> named;
    for (const auto& [kind, make] : UnitKinds()) {
        named.insert(kind);
    }
    for (const Row& row : rows) {
        // Inserting a kind already in the set returns false, so a kind listed twice is reported
        // with its number.
        EXPECT_TRUE(named.insert(row.kind).second) << static_cast<int>(row.kind);
    }
    // The 17 unit kinds and the 12 rows make 29. A kind newly added to the enumeration's count
    // fails here until it gets a row or an entry in UnitKinds.
    EXPECT_EQ(named.size(), static_cast<std::size_t>(Modules::BattleInterface::MessageKindCount));

    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        if (row.before) {
            row.before();
        }
        // Lets the preparation and the previous row's effects settle before the counts are taken;
        // sounds from this frame are cleared right after it.
        Frame();
        audioBackend.ClearPlayed();
        const std::size_t views = screen->UnitViewCount();
        const std::size_t markers = input.CreatedSpecialRangeCount();
        const std::size_t coatings = center.ChildCount();
        children = coatings;
        BackEndMessagePtr message = row.make();
        ASSERT_EQ(message->KindId(), row.kind);
        // No frame follows before the check, so each change looked for has to happen during this
        // call.
        screen->OnBackEndMessage(std::move(message));
        if (row.check) {
            row.check();
            // Rows with a check skip the comparisons below, which demand that nothing changed.
            continue;
        }
        EXPECT_EQ(screen->UnitViewCount(), views);
        EXPECT_EQ(input.CreatedSpecialRangeCount(), markers);
        EXPECT_EQ(center.ChildCount(), coatings);
        EXPECT_TRUE(Played().empty());
    }
    // A special of the other side, or one no card requested, leaves no marker.
    const std::size_t markers = input.CreatedSpecialRangeCount();
    // This one has a request id, 5, but belongs to the opponent; the next is the local side's with
    // request id -1. Each lacks just one of the two conditions for a marker.
    screen->OnBackEndMessage(BackEndMessagePtr(
        msg::CreateSpell::Create(P(), 1, 1, 5, 70003, 1 - me, 1 - myTeam, "Fireball", {20, 10}, {20, 10}, 0, 10, -1, 3)
            .release()));
    screen->OnBackEndMessage(BackEndMessagePtr(
        msg::CreateSpell::Create(P(), 1, 1, -1, 70004, me, myTeam, "Fireball", {20, 10}, {20, 10}, 0, 10, -1, 3).release()));
    EXPECT_EQ(input.CreatedSpecialRangeCount(), markers);
    EXPECT_FALSE(input.HasCreatedSpecialRange(70003));
}

}  // namespace
}  // namespace BattleViewTest
