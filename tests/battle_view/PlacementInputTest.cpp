// The card placement input on a running offline battle, where the test holds the local seat:
// gestures, energy checks, reservations, refusals and the previews a gesture leaves.

#include "PlacementTestSupport.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/input/CardUseInputArea.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "battle_view/input/EffectRangeMarker.h"
#include "battle_view/input/UnitDragging.h"
#include "battle_view/input/UnitGhost.h"
#include "platform/engine/input/EventSystem.h"

#include <gtest/gtest.h>

namespace {

using namespace BattleViewTest;
using Modules::BattleView::SpecialRange;
using Modules::BattleView::UnitDragging;
using Modules::BattleView::UnitGhost;
using Zorvane::JsonSchema::CardType;

// Off every field cell: the input cancels there.
constexpr eng::Vector2 OffField{-5000, -5000};

class PlacementInput : public PlacementFixture {
protected:
    // Counts the local player's consumed cards as the simulation reports them.
    void CountConsumed() {
        _consumed = manager->GetBackEnd()->OnUseHand.Connect([this](std::int32_t playerId, std::int32_t, std::int32_t, std::int32_t) {
            if (playerId == manager->MyPlayerIndex()) {
                ++consumed;
                consumedTurn = manager->GetBackEnd()->CurrentTurn();
            }
        });
    }
    int consumed = 0;
    std::int32_t consumedTurn = -1;

private:
    Modules::Common::Connection _consumed;
};

TEST_F(PlacementInput, ADropOnAnOwnCellSendsTheCardAndItsGhostsStandAsPlaceholders) {
    Start();
    const core::CardDef* card = Plant(IsGroundUnit);
    ASSERT_NE(card, nullptr);
    Local().Energy.CurrentEnergy = 10;
    CountConsumed();
    CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf(OwnCell()));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->IsOnValidPosition);
    const std::size_t units = core::BattleCoreUtilities::GetCardPositionOffset(card->CellSize, card->SortieCount, manager->MyTeamId()).size();
    ASSERT_EQ(handler->GhostCount(), units);
    EXPECT_TRUE(handler->Ghost(0)->IsVisible());
    ASSERT_NE(handler->Dragging(), nullptr);
    EXPECT_EQ(handler->RangePreview(), nullptr);
    input->CompleteInput(ScreenPointOf(OwnCell()));
    EXPECT_EQ(handler->ReservedUseEnergy, card->Cost);
    EXPECT_EQ(handler->PendingInputCount(), 0u);
    EXPECT_EQ(handler->Dragging(), nullptr);
    std::vector<eng::ObjectRef<UnitGhost>> ghosts;
    for (std::size_t i = 0; i < units; ++i) {
        ASSERT_NE(handler->Ghost(i), nullptr);
        EXPECT_TRUE(handler->Ghost(i)->IsDeleted());
        ghosts.emplace_back(handler->Ghost(i));
    }
    // The frame step lets the ghosts go; they stand until the card's units are made.
    Frame();
    EXPECT_FALSE(handler->HoldsGhosts());
    for (int i = 0; i < 400 && consumed == 0; ++i) {
        EXPECT_TRUE(ghosts.front()) << "frame " << i;
        Frame();
    }
    ASSERT_EQ(consumed, 1);
    Frames(2);
    for (const auto& ghost : ghosts) {
        EXPECT_FALSE(ghost);
    }
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
}

// A press in the frame of a sent card, before the frame step let its ghosts go, only clears them
// (placeholders included); the next press starts the gesture.
TEST_F(PlacementInput, ATouchWhileTheLastGhostsAreReferencedOnlyClearsThem) {
    Start();
    ASSERT_NE(Plant(IsGroundUnit), nullptr);
    Local().Energy.CurrentEnergy = 10;
    Drop(OwnCell());
    ASSERT_TRUE(handler->HoldsGhosts());
    eng::ObjectRef<UnitGhost> placeholder(handler->Ghost(0));
    EXPECT_EQ(handler->StartInput(ScreenPointOf(OwnCell())), nullptr);
    EXPECT_FALSE(handler->HoldsGhosts());
    Frame();
    EXPECT_FALSE(placeholder);
    CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf(OwnCell()));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(handler->HoldsGhosts());
    input->CompleteInput(OffField);
    // The screen still files the destroyed placeholder under the request: making the card's units
    // later must not touch it again.
    CountConsumed();
    for (int i = 0; i < 400 && consumed == 0; ++i) {
        Frame();
    }
    ASSERT_EQ(consumed, 1);
    Frames(60);
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
}

// One point short: held when the next point is at least two thirds charged, and sent by itself in
// the first frame the energy reaches the cost; refused with the toast and the sound otherwise.
class PlacementReservation : public PlacementInput, public ::testing::WithParamInterface<float> {};

TEST_P(PlacementReservation, ADropOnePointShortIsHeldFromTwoThirdsChargeElseRefused) {
    const float progress = GetParam();
    const bool held = progress >= 2.0f / 3;
    Start({.Speed = 1});
    const core::CardDef* card = Plant(IsGroundUnit);
    ASSERT_NE(card, nullptr);
    WaitForProgress(progress, progress + 0.02f);
    Local().Energy.CurrentEnergy = card->Cost - 1;
    audioBackend.ClearPlayed();
    Drop(OwnCell());
    EXPECT_EQ(handler->CheckSummonReserve(), held);
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
    if (held) {
        EXPECT_EQ(Toast(), "");
        EXPECT_EQ(handler->PendingInputCount(), 1u);
        ASSERT_NE(handler->Ghost(0), nullptr);
        EXPECT_TRUE(handler->Ghost(0)->IsVisible());
        EXPECT_NE(handler->Dragging(), nullptr);
        // Another touch starts nothing while it is held.
        EXPECT_EQ(handler->StartInput(ScreenPointOf(OwnCell())), nullptr);
        int frames = 0;
        while (Local().Energy.CurrentEnergy < card->Cost && frames++ < 400) {
            EXPECT_EQ(handler->ReservedUseEnergy, 0);
            Frame();
        }
        EXPECT_EQ(handler->ReservedUseEnergy, card->Cost);
        EXPECT_FALSE(handler->CheckSummonReserve());
        EXPECT_EQ(handler->PendingInputCount(), 0u);
    } else {
        EXPECT_EQ(Toast(), "Message_LackMagicPower");
        EXPECT_EQ(PlayCount("Se_Battle_NoAppeare"), 1);
        EXPECT_EQ(handler->PendingInputCount(), 0u);
        EXPECT_EQ(handler->Dragging(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Charge, PlacementReservation, ::testing::Values(0.70f, 0.60f));

TEST_F(PlacementInput, TheEnergyOfASentCardStaysReservedForTheNextDrop) {
    Start({.Speed = 1});
    const core::CardDef* card = Plant([](const core::CardDef& c) { return IsGroundUnit(c) && c.Cost >= 3; });
    ASSERT_NE(card, nullptr);
    // Just after a point, so no reservation can apply.
    WaitForProgress(0.0f, 0.2f);
    Local().Energy.CurrentEnergy = card->Cost + 2;
    Drop(OwnCell());
    EXPECT_EQ(handler->ReservedUseEnergy, card->Cost);
    Frame();
    Drop(OwnCell());
    EXPECT_EQ(handler->ReservedUseEnergy, card->Cost);
    EXPECT_FALSE(handler->CheckSummonReserve());
    EXPECT_EQ(Toast(), "Message_LackMagicPower");
}

// A recovery resets the reservation; the card sent before it is consumed afterwards, and the
// reservation must not go below 0, where a drop would pass with more energy than the player has.
TEST_F(PlacementInput, ACardConsumedAfterARecoveryLeavesTheReservationAtZero) {
    Start();
    const core::CardDef* card = Plant(IsGroundUnit);
    ASSERT_NE(card, nullptr);
    Local().Energy.CurrentEnergy = 10;
    CountConsumed();
    Drop(OwnCell());
    ASSERT_EQ(handler->ReservedUseEnergy, card->Cost);
    handler->ReSetup();
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
    for (int i = 0; i < 400 && consumed == 0; ++i) {
        Frame();
    }
    ASSERT_EQ(consumed, 1);
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
    // A card not sent through this input has nothing reserved either.
    handler->BackEnd_OnUseHand(manager->MyPlayerIndex(), card->CardId, 0, card->Cost);
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
}

TEST_F(PlacementInput, TheSentCardIsExecutedAtItsStampedTurn) {
    Start();
    const core::CardDef* card = Plant(IsGroundUnit);
    ASSERT_NE(card, nullptr);
    Local().Energy.CurrentEnergy = 10;
    CountConsumed();
    const std::int32_t turn = manager->GetBackEnd()->CurrentTurn();
    Drop(OwnCell());
    for (int i = 0; i < 600 && consumed == 0; ++i) {
        Frame();
    }
    ASSERT_EQ(consumed, 1);
    const auto* master = manager->Environment().CardDefs->GetCardByCardId(card->CardId);
    ASSERT_NE(master, nullptr);
    // The hand gives the card up that many turns before its units appear, in the turn after the
    // last one finished.
    EXPECT_EQ(consumedTurn + 1 + core::BattleCoreConstants::UseUnitInvincibleTurn, turn + (master->PlacementTime != 0 ? 150 : 100));
}

TEST_F(PlacementInput, ASpellsRangeStaysAfterReleaseUntilTheSpellIsInvoked) {
    Start();
    const core::CardDef* card = Plant(IsSpell);
    if (card == nullptr) {
        GTEST_SKIP() << "the sample deck holds no spell";
    }
    Local().Energy.CurrentEnergy = 10;
    CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf({46, 25}));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(handler->GhostCount(), 0u);
    EXPECT_EQ(handler->Dragging(), nullptr);
    ASSERT_NE(handler->RangePreview(), nullptr);
    eng::ObjectRef<SpecialRange> range(handler->RangePreview());
    EXPECT_TRUE(range->IsVisible());
    input->CompleteInput(ScreenPointOf({46, 25}));
    EXPECT_EQ(handler->ReservedUseEnergy, card->Cost);
    Frame();
    ASSERT_TRUE(range);
    EXPECT_FALSE(range->IsDeleted());
    // The screen hands the range over on the spell's creation and drops it on its invocation.
    for (int i = 0; i < 400 && range && !range->IsDeleted(); ++i) {
        Frame();
    }
    EXPECT_TRUE(!range || range->IsDeleted());
    EXPECT_EQ(handler->CreatedSpecialRangeCount(), 0u);
}

// The cell a pointer picks is the one the field camera shows under it, out to the field's edges
// (a spell goes anywhere, so only the paint grid moves it).
TEST_F(PlacementInput, ThePointerPicksTheCellTheCameraShowsUnderIt) {
    Start();
    const core::CardDef* card = Plant(IsSpell);
    if (card == nullptr) {
        GTEST_SKIP() << "the sample deck holds no spell";
    }
    CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf({46, 19}));
    ASSERT_NE(input, nullptr);
    for (const FieldPosition cell : {FieldPosition{46, 19}, FieldPosition{30, 8}, FieldPosition{8, 3}, FieldPosition{85, 34},
                                     FieldPosition{60, 30}, FieldPosition{3, 35}}) {
        input->SetPosition(ScreenPointOf(cell));
        // A spell snaps to the paint grid.
        const FieldPosition snapped = cell.ToPaintPosition().ToCellPosition();
        EXPECT_TRUE(input->IsOnValidPosition) << cell.X << "," << cell.Y;
        EXPECT_EQ(input->FieldPosition.X, snapped.X) << cell.X << "," << cell.Y;
        EXPECT_EQ(input->FieldPosition.Y, snapped.Y) << cell.X << "," << cell.Y;
    }
    input->CompleteInput(OffField);
}

// What a gesture drags: ghosts with a cross marker for units, a decoy's range beside its ghosts,
// and a building's circle only when it attacks from a range.
TEST_F(PlacementInput, TheDragMarkerFollowsTheCardsKind) {
    Start();
    core::CardDef& cannon = KeptCard(7, "range");
    core::CardDef& hut = KeptCard(7, "no range");
    cannon.AttackRange = 3;
    hut.AttackRange = 0;
    core::CardDef& decoy = KeptCard(17, "decoy");
    decoy.Type = CardType::UnitGround;
    decoy.CellSize = 1;
    decoy.SortieCount = 1;
    decoy.DevUnitName = "Knight";
    struct Case {
        const core::CardDef* Card;
        bool Circle;
        bool Range;
    };
    for (const Case c : {Case{&hut, false, false}, Case{&cannon, true, false}, Case{&decoy, false, true}}) {
        SCOPED_TRACE(c.Card->CardId);
        hand->Selected = c.Card;
        CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf(OwnCell()));
        ASSERT_NE(input, nullptr);
        EXPECT_GE(handler->GhostCount(), 1u);
        EXPECT_EQ(handler->RangePreview() != nullptr, c.Range);
        if (c.Range) {
            EXPECT_EQ(handler->Dragging(), nullptr);
        } else {
            UnitDragging* dragging = handler->Dragging();
            ASSERT_NE(dragging, nullptr);
            EXPECT_EQ(dragging->_circle->ActiveSelf(), c.Circle);
            EXPECT_EQ(dragging->_vertical1->ActiveSelf(), !c.Circle);
            EXPECT_EQ(dragging->_position->ActiveSelf(), !c.Circle);
            if (c.Circle) {
                const float cell = screen->GetPositionConverter()->CellWidth;
                EXPECT_NEAR(dragging->_circle->GetTransform().LocalScale().x, 6 * cell, 1e-4);
            }
        }
        // Off the field: cancelled without a word.
        input->CompleteInput(OffField);
        EXPECT_EQ(handler->Dragging(), nullptr);
        EXPECT_EQ(Toast(), "");
        Frame();
        EXPECT_FALSE(handler->HoldsGhosts());
        EXPECT_EQ(handler->RangePreview(), nullptr);
    }
}

TEST_F(PlacementInput, PreviewsHideOffEveryPlaceableCellAndShowAgainOnOne) {
    Start();
    ASSERT_NE(Plant(IsGroundUnit), nullptr);
    Local().Energy.CurrentEnergy = 10;
    CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf(OwnCell()));
    ASSERT_NE(input, nullptr);
    std::vector<bool> visible;
    auto connection = handler->OnGhostUpdate.Connect(
        [&](bool isVisible, const core::CardDef*, FieldPosition) { visible.push_back(isVisible); });
    Frame();
    input->SetPosition(OffField);
    EXPECT_FALSE(input->IsOnValidPosition);
    EXPECT_FALSE(handler->Ghost(0)->IsVisible());
    EXPECT_FALSE(handler->Dragging()->GetGameObject().ActiveSelf());
    EXPECT_FALSE(handler->GhostFollower->GetGameObject().ActiveSelf());
    Frame();
    input->SetPosition(ScreenPointOf(OwnCell()));
    EXPECT_TRUE(handler->Ghost(0)->IsVisible());
    Frame();
    input->CompleteInput(OffField);
    Frame();
    // Once per frame while the ghost exists, and a last time when it went.
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true, false}));
}

class PlacementUnselected : public PlacementInput, public ::testing::WithParamInterface<bool> {};

TEST_P(PlacementUnselected, AReleaseWithoutACardTellsToSelectOneOnceTheClockRuns) {
    const bool started = GetParam();
    LoadAndSetup({.LocalComputer = false}, started);
    ASSERT_FALSE(HasFatalFailure());
    Bind();
    eng::PointerDriver pointer(engine);
    pointer.TapAt({80, 45});
    EXPECT_EQ(Toast(), started ? "Card_Unselected" : "");
    EXPECT_EQ(PlayCount("Se_Battle_NoAppeare"), started ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Clock, PlacementUnselected, ::testing::Bool());

}  // namespace

namespace {

using namespace BattleViewTest;
using Modules::BattleView::UnitGhost;

// Real pointer events on the field: a drag from one own cell to the screen point where the field
// camera shows another sends the card, its ghosts stand until its units appear, and the
// simulation places the card there. On both seats (the second sees the field mirrored).
class PlacementPointer : public PlacementFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PlacementPointer, ADragAcrossTheFieldSendsTheCardAndTheSimulationPlacesIt) {
    Start({.SeatTeam = GetParam()});
    const core::CardDef* card = Plant(IsGroundUnit);
    ASSERT_NE(card, nullptr);
    Local().Energy.CurrentEnergy = 10;
    const bool team0 = manager->MyTeamId() == 0;
    const FieldPosition from = team0 ? FieldPosition{20, 6} : FieldPosition{70, 32};
    const FieldPosition to = team0 ? FieldPosition{40, 10} : FieldPosition{50, 28};
    const eng::Camera& camera = *screen->battleFieldCamera;
    const auto screenOf = [&](FieldPosition cell) {
        const eng::Vector3 p = camera.WorldToScreenPoint(screen->GetPositionConverter()->ToWorldPosition(cell, {0, 0}));
        return eng::Vector2{p.x, p.y};
    };
    const eng::Vector2 start = screenOf(from);
    const eng::Vector2 end = screenOf(to);
    // Where the input puts that point: its own mapping, snapped for the card.
    CardUseInputHandler::PendingInput probe(*handler, &camera, *card);
    FieldPosition expected;
    ASSERT_TRUE(probe.ScreenPosToCardUsePosition(end, *card, expected));
    expected.Normalize();

    std::vector<eng::ObjectRef<UnitGhost>> ghosts;
    auto watch = handler->OnGhostUpdate.Connect([&](bool, const core::CardDef*, FieldPosition) {
        for (std::size_t i = 0; i < handler->GhostCount(); ++i) {
            if (ghosts.size() <= i) {
                ghosts.emplace_back(handler->Ghost(i));
            }
        }
    });
    const std::size_t unitsBefore = screen->UnitViewCount();
    eng::PointerDriver pointer(engine);
    pointer.DragAlong({start, {(start.x + end.x) / 2, (start.y + end.y) / 2}, end});
    EXPECT_EQ(handler->ReservedUseEnergy, card->Cost);
    EXPECT_EQ(handler->PendingInputCount(), 0u);
    ASSERT_FALSE(ghosts.empty());
    ASSERT_TRUE(ghosts.front());
    EXPECT_EQ(ghosts.front()->FieldPosition(), expected);
    EXPECT_TRUE(ghosts.front()->IsDeleted());
    // The placeholders stand until the card's units are made, then go.
    bool created = false;
    for (int i = 0; i < 400 && !created; ++i) {
        ASSERT_TRUE(ghosts.front()) << "frame " << i;
        Frame();
        screen->ForEachUnitView([&](std::int32_t, Modules::BattleView::UnitBehaviourBase& view) {
            const core::UnitStateBase* state = view.UnitState();
            created = created || (state != nullptr && view.CardDef() != nullptr && view.CardDef()->CardId == card->CardId &&
                                  state->Core() != nullptr && state->Core()->TeamId == manager->MyTeamId());
        });
    }
    ASSERT_TRUE(created);
    EXPECT_GT(screen->UnitViewCount(), unitsBefore);
    Frames(2);
    for (const auto& ghost : ghosts) {
        EXPECT_FALSE(ghost);
    }
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
}

INSTANTIATE_TEST_SUITE_P(Seat, PlacementPointer, ::testing::Values(0, 1));

// The real hand: a drag from a hand card's rectangle onto a free own cell sends that card, and the
// simulation executes it.
class HandPlacement : public BattleSceneFixture {};

TEST_F(HandPlacement, ADragFromAHandCardOntoAnOwnCellSendsThatCard) {
    BattleSetupOptions options;
    options.LocalComputer = false;
    // A local deck of ground units only, so the dealt hand holds one whatever the built-in cards.
    options.Decks = {{2, 3, 5, 9, 10, 13, 18, 19}};
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    auto* container = Modules::BattleView::HandSetCardHUDContainer::Instance();
    ASSERT_NE(container, nullptr);
    auto& local = manager->GetBackEnd()->Player(static_cast<std::size_t>(manager->MyPlayerIndex()));
    local.Energy.CurrentEnergy = 10;
    // The first slot holding a ground unit.
    Modules::BattleView::HandSetCardHUD* display = nullptr;
    const core::CardDef* card = nullptr;
    for (const auto& ref : container->handSetCardHUDs) {
        Modules::BattleView::HandSetCardHUD* d = ref.Get();
        const auto slot = static_cast<std::size_t>(d != nullptr ? d->indexInHandSet : 0);
        const core::CardDef* c = slot < local.Hand.Cards.size() ? local.Hand.Cards[slot] : nullptr;
        if (d != nullptr && c != nullptr && c->Type == Zorvane::JsonSchema::CardType::UnitGround) {
            display = d;
            card = c;
            break;
        }
    }
    ASSERT_NE(display, nullptr) << "no ground unit in the dealt hand";
    Frames(2);
    const eng::Vector2 at = eng::ScreenCenterOf(*display->GetGameObject().GetComponent<eng::RectTransform>());
    const bool team0 = manager->MyTeamId() == 0;
    const eng::Camera& camera = *screen->battleFieldCamera;
    const eng::Vector3 cell =
        camera.WorldToScreenPoint(screen->GetPositionConverter()->ToWorldPosition(team0 ? FieldPosition{40, 10} : FieldPosition{50, 28}, {0, 0}));
    std::int32_t requested = 0;
    auto watch = manager->GetBackEnd()->OnUseHand.Connect([&](std::int32_t player, std::int32_t, std::int32_t, std::int32_t) {
        if (player == manager->MyPlayerIndex()) ++requested;
    });
    eng::PointerDriver pointer(engine);
    pointer.DragAlong({{at.x, at.y}, {(at.x + cell.x) / 2, (at.y + cell.y) / 2}, {cell.x, cell.y}});
    EXPECT_EQ(screen->cardUseInputHandler->ReservedUseEnergy, card->Cost) << "the card was sent";
    for (int i = 0; i < 400 && requested == 0; ++i) Frame();
    EXPECT_EQ(requested, 1) << "the simulation executed the card";
}

// A replay's field takes no touch: no preview, no request, no toast.
TEST_F(PlacementFixture, AReplayNeverPreviewsOrSends) {
    Start({.Type = core::BattleCoreConstants::BattleType::Record});
    const core::CardDef* card = Plant(IsGroundUnit);
    ASSERT_NE(card, nullptr);
    Local().Energy.CurrentEnergy = 10;
    std::size_t ghostReports = 0;
    auto watch = handler->OnGhostUpdate.Connect([&](bool, const core::CardDef*, FieldPosition) { ++ghostReports; });
    eng::PointerDriver pointer(engine);
    const eng::Vector2 start = ScreenPointOf(OwnCell());
    pointer.DragAlong({start, {start.x + 20, start.y}, {start.x + 40, start.y}});
    pointer.TapAt(start);
    Frames(2);
    EXPECT_EQ(ghostReports, 0u);
    EXPECT_FALSE(handler->HoldsGhosts());
    EXPECT_EQ(handler->ReservedUseEnergy, 0);
    EXPECT_EQ(Toast(), "");
}

}  // namespace
