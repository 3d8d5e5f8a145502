// The hand displays on the battle screen of an offline battle: the local player's four cards with
// their energy gauge, selection and drag, the request life of a card from its request to its
// refill, the others' read-only hands and the next-card displays. The turn clock stands still
// unless a test steps it, so the simulation's hand and energy are the test's to set.

#include "BattleSceneFixture.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/hud/EnergyHUD.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/hud/NextCardHUD.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

using Modules::BattleView::HandSetCardHUD;
using Modules::BattleView::HandSetCardHUDContainer;
using Modules::BattleView::IHandCardDragInput;
using Modules::BattleView::NextCardHUD;
using Modules::BattleView::OthersEnergyHUD;
using Modules::BattleView::OthersHandSetCardHUD;
using Zorvane::JsonSchema::RarityId;

// Stands in for the card placement input: counts the calls and answers what the test sets.
class FakeDragInput final : public IHandCardDragInput {
public:
    // One gesture object serves each drag of the fake, so its counts run on across drags and Valid
    // keeps its value until a test changes it.
    struct FakeGesture final : Gesture {
        void SetPosition(eng::PointerEventData&) override { ++Positions; }
        bool IsOnValidPosition() const override { return Valid; }
        void CompleteInput(eng::PointerEventData&) override { ++Completed; }
        bool Valid = false;
        int Positions = 0;
        int Completed = 0;
    };
    bool IsFieldInputPending() const override { return FieldPending; }
    // Counts the call before choosing the answer, so a refused drag still raises Started, while an
    // unchanged Started means the card did not ask at all. The returned pointer belongs to this
    // fake and is valid only as long as the fake lives.
    Gesture* StartInput(eng::PointerEventData&) override {
        ++Started;
        return Refuse ? nullptr : &Current;
    }
    FakeGesture Current;
    bool FieldPending = false;
    bool Refuse = false;
    int Started = 0;
};

// Runs a battle whose clock is paused and gives tests direct access to the local hand. A test
// writes energy or cards into the simulation, runs a frame or calls the container, and then reads
// what the slots show. Start has to come before the helpers that reach the manager or the
// container.
class HandDisplays : public BattleSceneFixture {
protected:
    HandDisplays() { engine.GetDevice().SetScreenSize(640, 360); }

    // The order matters: the battle loads, the clock is paused, two frames run, and only then is
    // the record of played sounds emptied, so a test sees just the sounds it causes itself.
    void Start(BattleSetupOptions options = {}) {
        LoadAndSetup(options);
        // A failed ASSERT inside LoadAndSetup returns from that function alone, so the failure is
        // checked here and again by each test after Start.
        if (HasFatalFailure()) {
            return;
        }
        // The clock stands: only StepTurns moves the battle on.
        offline->Controller.OfflineClock().IsUserPaused = true;
        Frames(2);
        for (const char* id : {"Se_Battle_Hand0", "Se_Battle_Hand1", "Se_Battle_Distribute"}) {
            Platform::Audio::AudioItem item;
            item.Name = id;
            item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
            audioBackend.AddItem("BattleSe", item);
        }
        // The start animation clears the set-up's mute; until it lands the test does.
        audio->SetSeMute(false);
        audioBackend.ClearPlayed();
    }
    // Runs a frame for each single turn instead of asking for all turns at once, so the displays
    // are refreshed after every turn and the refill test can sample each step.
    void StepTurns(int turns) {
        for (int i = 0; i < turns; ++i) {
            offline->Controller.OfflineClock().StepTurnsForEditor = 1;
            Frame();
        }
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> ids;
        for (const auto& sound : audioBackend.Played()) {
            ids.push_back(sound.Id);
        }
        return ids;
    }
    HandSetCardHUDContainer& Container() {
        HandSetCardHUDContainer* container = HandSetCardHUDContainer::Instance();
        EXPECT_NE(container, nullptr);
        return *container;
    }
    HandSetCardHUD& Slot(std::size_t i) { return *Container().handSetCardHUDs.at(i).Get(); }
    core::PlayerInfo& Me() { return *manager->MyBackEndPlayer(); }
    // Finds the lowest index on the partner's or the enemy's side, leaving out the local player,
    // who would otherwise match as a member of the same team. Gives -1 when there is nobody, as
    // for a partner in a two-player battle.
    std::int32_t FirstOf(bool partner) const {
        for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
            const auto index = static_cast<std::int32_t>(p);
            const bool sameTeam = manager->GetBackEnd()->Player(p).TeamId == manager->MyTeamId();
            if (index != manager->MyPlayerIndex() && sameTeam == partner) {
                return index;
            }
        }
        return -1;
    }
    // The charge of the next point after `turns` turns at the first rate, and `energy` points.
    void SetEnergy(std::int32_t energy, int chargeTurns) {
        core::Energy& meter = Me().Energy;
        // Starts the meter afresh, so the progress depends on chargeTurns alone. In the overlay
        // test 150 turns give 0.5, which makes 300 turns to a point at this rate.
        meter.Setup();
        for (int i = 0; i < chargeTurns; ++i) {
            meter.TurnUpdate(false, 1'000'000, manager->GetBackEnd()->GetBattleOptions());
        }
        // Written last, since charging can itself complete a point: the points are set outright
        // while the part of the next one stays.
        meter.CurrentEnergy = energy;
    }
    // Puts copies of the hand's cards with these costs into the slots; the hand gets its own
    // cards back when the test ends.
    void SetCosts(const std::vector<std::int32_t>& costs, RarityId rarity = RarityId::Normal) {
        // Takes at most as many costs as the hand has slots, and one call per test: a second call
        // would save the first call's copies as if they were the hand's own cards.
        core::Hand& hand = Me().Hand;
        _savedCards = hand.Cards;
        _cards.clear();
        // The hand keeps the addresses of these copies. Without the reserve a push_back could move
        // the vector's storage and leave the slots filled earlier pointing at freed memory.
        _cards.reserve(costs.size());
        for (std::size_t i = 0; i < costs.size(); ++i) {
            _cards.push_back(*hand.Cards[i]);
            _cards.back().Cost = costs[i];
            _cards.back().RarityId = rarity;
            hand.Cards[i] = &_cards.back();
        }
        // Each display holds its own TargetCard, so the swapped cards show only once the container
        // is told of a fill-up.
        Container().OnFillUp(manager->MyPlayerIndex());
    }
    // The copies die with the fixture's members, so the hand has to get its own pointers back
    // before that or it would point at freed memory. An empty _cards means nothing was swapped,
    // and without a manager there is no hand to restore.
    void TearDown() override {
        if (!_cards.empty() && manager != nullptr) {
            Me().Hand.Cards = _savedCards;
        }
    }
    static eng::Vector2 CentreOf(const eng::GameObject& object) {
        return eng::ScreenCenterOf(*object.GetComponent<eng::RectTransform>());
    }
    // The animator reports its state as a hash, which cannot be turned back into a name, so the
    // known names are hashed and compared. Any other state comes back as a question mark, which
    // then shows in the failed comparison.
    static std::string StateOn(const HandSetCardHUD& display, int layer) {
        const auto* animator = display.GetGameObject().GetComponent<eng::Animator>();
        const int hash = animator->GetCurrentAnimatorStateInfo(layer).shortNameHash;
        for (const char* name : {"Idle", "FullHand", "Selected", "Unselected", "DealCards1", "DealCards2", "DealCards3",
                                 "DealCards4"}) {
            if (eng::Animator::StringToHash(name) == hash) {
                return name;
            }
        }
        return "?";
    }

    std::vector<core::CardDef> _cards;
    std::array<const core::CardDef*, core::Hand::SlotCount> _savedCards{};
};

TEST_F(HandDisplays, MissingEnergyFillsTheOverlayAndTheCardTurnsUsableOnceWithItsSound) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    SetCosts({5, 9, 9, 9});
    SetEnergy(3, 150);
    ASSERT_FLOAT_EQ(Me().Energy.IncrementationProgress(), 0.5f);
    Frame();
    HandSetCardHUD& card = Slot(0);
    // 1 - (3 / 5 + 0.5 / 5)
    EXPECT_NEAR(card.progress->FillAmount(), 0.3f, 1e-5f);
    EXPECT_FALSE(card.LastUseable());
    EXPECT_EQ(card.image->GetMaterial(), eng::Material::UIGreyscale());
    EXPECT_EQ(card.costBackground->GetMaterial(), eng::Material::UIGreyscale());
    audioBackend.ClearPlayed();

    Me().Energy.CurrentEnergy = 5;
    // One frame is enough for the change itself. Running three and still finding a single sound
    // shows that the sound belongs to the step from unusable to usable, not to each frame in which
    // the card is usable.
    Frames(3);
    EXPECT_TRUE(card.LastUseable());
    EXPECT_EQ(Played(), std::vector<std::string>{"Se_Battle_Hand0"});
    EXPECT_EQ(card.progress->FillAmount(), 0);
    EXPECT_EQ(card.image->GetMaterial(), nullptr);
    EXPECT_EQ(StateOn(card, HandSetCardHUD::FullHandLayer), "FullHand");
    // The others still cost more than there is.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(Slot(i).LastUseable()) << i;
    }
}

TEST_F(HandDisplays, OnlyAnUltraRareCardHasTheRareSound) {
    for (const auto rarity : {RarityId::Undefined, RarityId::Normal, RarityId::Rare, RarityId::SuperRare,
                              RarityId::UltraRare, RarityId::Collaboration}) {
        EXPECT_EQ(HandSetCardHUD::TargetCardSe(rarity), rarity == RarityId::UltraRare ? "Se_Battle_Hand1" : "Se_Battle_Hand0")
            << static_cast<int>(rarity);
    }
    // Becoming usable and being pressed both play it.
    Start();
    ASSERT_FALSE(HasFatalFailure());
    SetCosts({5, 9, 9, 9}, RarityId::UltraRare);
    // With no energy the card is unusable in the next frame, so raising it to 5 afterwards is a
    // real change and plays the first of the two expected sounds; the tap plays the second.
    SetEnergy(0, 0);
    Frame();
    audioBackend.ClearPlayed();
    Me().Energy.CurrentEnergy = 5;
    Frame();
    eng::PointerDriver(engine).TapObject(Slot(0).GetGameObject());
    EXPECT_EQ(Played(), (std::vector<std::string>{"Se_Battle_Hand1", "Se_Battle_Hand1"}));
}

TEST_F(HandDisplays, APressSelectsTheCardAndPressingTheSelectedOneOnlySendsItHome) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    eng::PointerDriver pointer(engine);
    HandSetCardHUD& first = Slot(1);
    HandSetCardHUD& second = Slot(2);
    pointer.TapObject(first.GetGameObject());
    EXPECT_TRUE(first.IsSelected());
    EXPECT_EQ(Container().SelectedCard, first.TargetCard);
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_EQ(StateOn(first, 0), "Selected");

    auto* wrapper = first.contentWrapper->GetComponent<eng::RectTransform>();
    // The card is pushed off its place by hand to make the way home visible: the second press has
    // to bring it from (7, 30) back to (0, 0), without a sound and without dropping the selection.
    wrapper->SetAnchoredPosition({7, 30});
    audioBackend.ClearPlayed();
    pointer.TapObject(first.GetGameObject());
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(wrapper->AnchoredPosition().x, 0);
    EXPECT_EQ(wrapper->AnchoredPosition().y, 0);
    EXPECT_EQ(Container().SelectedCard, first.TargetCard);

    // Selecting another card deselects the first.
    pointer.TapObject(second.GetGameObject());
    EXPECT_TRUE(second.IsSelected());
    EXPECT_FALSE(first.IsSelected());
    EXPECT_EQ(StateOn(first, 0), "Unselected");
    EXPECT_EQ(Container().SelectedCard, second.TargetCard);
}

TEST_F(HandDisplays, WhileADragPlacementIsPendingOtherPressesAndFieldTouchesAreIgnored) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    auto input = std::make_shared<FakeDragInput>();
    // All four slots share one fake, so Started counts the drags of the whole hand.
    for (const auto& ref : Container().handSetCardHUDs) {
        ref->cardUseInputHandler = input;
    }
    // Two pointer ids act as two fingers on the screen at once: the first holds its drag open
    // while the second taps another card.
    eng::PointerDriver finger(engine, FrameSeconds, 0);
    eng::PointerDriver other(engine, FrameSeconds, 1);
    const eng::Vector2 home = CentreOf(Slot(0).GetGameObject());
    finger.Press(home);
    finger.Move({home.x, home.y + 40});
    EXPECT_EQ(input->Started, 1);
    EXPECT_TRUE(Slot(0).IsPending());
    // The container names the slot whose placement is open, here slot 0, and gives -1 once the
    // release has completed it.
    EXPECT_EQ(Container().PendingIndex(), 0);
    EXPECT_EQ(Slot(0).LastStatus(), HandSetCardHUD::Status::Dragging);

    audioBackend.ClearPlayed();
    other.TapObject(Slot(1).GetGameObject());
    EXPECT_FALSE(Slot(1).IsSelected());
    EXPECT_TRUE(Played().empty());
    // Further moves do not start a second placement.
    finger.Move({home.x, home.y + 60});
    EXPECT_EQ(input->Started, 1);
    // The move that started the placement passed its position on as well, so two moves give two
    // positions.
    EXPECT_EQ(input->Current.Positions, 2);

    finger.Release({home.x, home.y + 60});
    EXPECT_EQ(input->Current.Completed, 1);
    EXPECT_FALSE(Slot(0).IsPending());
    EXPECT_EQ(Container().PendingIndex(), -1);
    EXPECT_EQ(Slot(0).LastStatus(), HandSetCardHUD::Status::Idling);

    // A touch placement of the field's own holds off presses and drags of every card.
    input->FieldPending = true;
    other.TapObject(Slot(1).GetGameObject());
    EXPECT_FALSE(Slot(1).IsSelected());
    finger.Press(home);
    finger.Move({home.x, home.y + 40});
    finger.Release({home.x, home.y + 40});
    // With FieldPending set the card gives up before it asks for a placement; otherwise Started
    // would have risen to 2.
    EXPECT_EQ(input->Started, 1);
}

TEST_F(HandDisplays, ADraggedCardShrinksToNothingAtTheLimitAndHidesOverAPlaceableCell) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    auto input = std::make_shared<FakeDragInput>();
    HandSetCardHUD& card = Slot(0);
    card.cardUseInputHandler = input;
    const eng::Vector2 home = CentreOf(card.GetGameObject());
    const float limit = card.draggingScaleOutLimit;
    // The limit has to lie well above the 12 units of the last case below, or that case would
    // already reach scale 0.
    ASSERT_GT(limit, 20);
    eng::PointerDriver finger(engine);
    finger.Press(home);
    struct Case {
        float Up;
        float Scale;
    };
    // The scale is 1 - up / limit, held between 0 and 1: half way gives 0.5, at the limit or
    // beyond it 0, and below the start 1. The cases go up past the limit and down again within one
    // drag, so the scale has to follow the present position and not the farthest one reached.
    for (const Case c : {Case{limit * 0.5f, 0.5f}, Case{limit + 30, 0}, Case{limit, 0}, Case{-15, 1}, Case{12, 1 - 12 / limit}}) {
        SCOPED_TRACE(c.Up);
        finger.Move({home.x + 3, home.y + c.Up});
        EXPECT_NEAR(card.contentWrapper->GetTransform().LocalScale().x, c.Scale, 1e-4f);
        // The card follows the finger's height without a clamp, even where its scale is held at 0
        // or 1.
        EXPECT_NEAR(card.contentWrapper->GetComponent<eng::RectTransform>()->AnchoredPosition().y, c.Up, 1e-3f);
        EXPECT_EQ(card.LastStatus(), HandSetCardHUD::Status::Dragging);
    }
    // Over a placeable cell the card hides at full size; the field preview shows instead.
    input->Current.Valid = true;
    // The same height gave scale 0.5 in the first case. Over a valid cell the card turns
    // transparent instead, and its scale goes back to 1.
    finger.Move({home.x, home.y + limit * 0.5f});
    EXPECT_EQ(card.LastStatus(), HandSetCardHUD::Status::Hide);
    EXPECT_EQ(card.image->GetAlpha(), 0);
    EXPECT_EQ(card.contentWrapper->GetTransform().LocalScale().x, 1);
    // Letting go restores the card: it is opaque and back in its slot, even though the gesture
    // still calls its cell valid.
    finger.Release({home.x, home.y + limit * 0.5f});
    EXPECT_EQ(card.LastStatus(), HandSetCardHUD::Status::Idling);
    EXPECT_EQ(card.image->GetAlpha(), 1);
    EXPECT_EQ(card.contentWrapper->GetComponent<eng::RectTransform>()->AnchoredPosition().y, 0);

    // A drag that starts no placement leaves the card where it is.
    input->Refuse = true;
    finger.Press(home);
    finger.Move({home.x, home.y + 50});
    EXPECT_EQ(card.contentWrapper->GetComponent<eng::RectTransform>()->AnchoredPosition().y, 0);
    EXPECT_EQ(card.LastStatus(), HandSetCardHUD::Status::Idling);
    finger.Release({home.x, home.y + 50});
}

TEST_F(HandDisplays, ARequestedCardHidesAtOnceRefillsOverTwoHundredTurnsAndIsDealtAgain) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    eng::PointerDriver(engine).TapObject(Slot(0).GetGameObject());
    HandSetCardHUD& card = Slot(0);
    const core::CardDef* played = card.TargetCard;
    ASSERT_NE(played, nullptr);
    ASSERT_EQ(Container().SelectedCard, played);
    Me().Energy.CurrentEnergy = Me().Energy.MaxEnergy;
    Modules::BattleInterface::FieldPosition cell;
    const auto team = manager->MyTeamId();
    // The wanted position depends on the team, with 8 or 30 as its second coordinate. The back end
    // looks for the nearest cell that takes this card and writes it into cell, which the request
    // below then uses.
    ASSERT_TRUE(manager->GetBackEnd()->FindNearestPlacementPosition(team, *played, {46, team == 0 ? 8 : 30}, cell));

    const std::int32_t reqId = manager->Controller().RequestUseCard(manager->MyPlayerIndex(), played->CardId, cell.X, cell.Y, false);
    // No frame or turn has run since the call: the request reaches the display, hides the card and
    // clears the selection within RequestUseCard itself.
    EXPECT_EQ(card.CardUseRequestId, reqId);
    EXPECT_FALSE(card.contentWrapper->ActiveSelf());
    EXPECT_EQ(Container().SelectedCard, nullptr);
    EXPECT_FALSE(card.IsSelected());

    // Accepted in its execution turn: the card stays hidden and its slot waits for the next one.
    int turns = 0;
    // The display drops the id once the request is answered. The limit of 400 turns ends the loop
    // if no answer comes, and the ASSERT below then reports it.
    for (; turns < 400 && card.CardUseRequestId.has_value(); ++turns) {
        StepTurns(1);
    }
    ASSERT_FALSE(card.CardUseRequestId.has_value());
    EXPECT_EQ(card.TargetCard, nullptr);
    EXPECT_FALSE(card.contentWrapper->ActiveSelf());
    audioBackend.ClearPlayed();

    // Collects one fill value per turn. The first is taken before stepping, because the turn that
    // accepted the request may already show progress. The turn that deals the new card adds none,
    // since the content is visible again by then.
    std::vector<float> fills;
    if (card.nextCardProgress->Enabled()) {
        fills.push_back(card.nextCardProgress->FillAmount());
    }
    for (int i = 0; i < 400 && !card.contentWrapper->ActiveSelf(); ++i) {
        StepTurns(1);
        if (!card.contentWrapper->ActiveSelf() && card.nextCardProgress->Enabled()) {
            fills.push_back(card.nextCardProgress->FillAmount());
        }
    }
    ASSERT_TRUE(card.contentWrapper->ActiveSelf());
    // A refill of 200 turns moves the fill by 1 / 200 = 0.005 a turn, so about 200 values are
    // expected; the range leaves some room at both ends.
    ASSERT_GE(fills.size(), 190u);
    EXPECT_LE(fills.size(), 201u);
    for (std::size_t i = 1; i < fills.size(); ++i) {
        EXPECT_NEAR(fills[i] - fills[i - 1], 0.005f, 1e-4f) << i;
    }
    EXPECT_NEAR(fills.front(), 0.005f, 1e-6f);
    // The last count before the deal is the interval itself.
    EXPECT_LE(fills.back(), 1);
    EXPECT_EQ(card.TargetCard, Me().Hand.Cards[0]);
    EXPECT_EQ(Played().front(), "Se_Battle_Distribute");
    EXPECT_EQ(StateOn(card, 0), "DealCards1");
}

TEST_F(HandDisplays, OfTwoSlotsWithOneCardTheRequestHidesTheFirstAndARefusalBringsItBack) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    SetCosts({1, 2, 3, 4});
    // Slots 1 and 2 hold one card id.
    Me().Hand.Cards[2] = Me().Hand.Cards[1];
    // So far only the hand's pointer has changed. The fill-up carries it to slot 2, which the
    // ASSERT confirms before the request is made.
    Container().OnFillUp(manager->MyPlayerIndex());
    ASSERT_EQ(Slot(2).TargetCard, Slot(1).TargetCard);
    // The request goes straight to the container, so the simulation knows nothing of id 77 and
    // sends no answer of its own. Both slots match the card, and the lower one has to take the id
    // while the other stays visible.
    Container().OnRequestUseCard(Slot(1).TargetCard, 77);
    EXPECT_EQ(Slot(1).CardUseRequestId, 77);
    EXPECT_FALSE(Slot(1).contentWrapper->ActiveSelf());
    EXPECT_FALSE(Slot(2).CardUseRequestId.has_value());
    EXPECT_TRUE(Slot(2).contentWrapper->ActiveSelf());

    // Unknown ids change nothing; the refusal shows the card again with its deal.
    audioBackend.ClearPlayed();
    // Both answers look for their slot by request id. No slot holds 78, so slot 1 has to keep 77
    // and stay hidden.
    Container().OnRequestAccepted(78);
    Container().OnRequestRefused(78);
    EXPECT_EQ(Slot(1).CardUseRequestId, 77);
    Container().OnRequestRefused(77);
    EXPECT_FALSE(Slot(1).CardUseRequestId.has_value());
    EXPECT_TRUE(Slot(1).contentWrapper->ActiveSelf());
    EXPECT_EQ(Played(), std::vector<std::string>{"Se_Battle_Distribute"});
    EXPECT_EQ(StateOn(Slot(1), 0), "DealCards2");
}

TEST_F(HandDisplays, AResetAfterARecoveryDropsPendingRequestsAndStartsEveryCardGrey) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    // Full energy makes the cards usable first, so that finding LastUseable false after the reset
    // is the reset's own doing.
    Me().Energy.CurrentEnergy = Me().Energy.MaxEnergy;
    Frame();
    ASSERT_TRUE(Slot(0).LastUseable());
    Container().OnRequestUseCard(Slot(0).TargetCard, 12);
    ASSERT_FALSE(Slot(0).contentWrapper->ActiveSelf());
    audioBackend.ClearPlayed();
    screen->OnReset();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Slot(i).CardUseRequestId.has_value());
        EXPECT_TRUE(Slot(i).contentWrapper->ActiveSelf());
        EXPECT_FALSE(Slot(i).LastUseable());
        EXPECT_EQ(Slot(i).TargetCard, Me().Hand.Cards[i]);
    }
    // The request that was on its way comes back as a fresh deal; the rest turn usable again.
    EXPECT_EQ(Played(), std::vector<std::string>{"Se_Battle_Distribute"});
    Frame();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Slot(i).LastUseable()) << i;
    }
    // One deal sound from the reset and four sounds of cards turning usable make five.
    EXPECT_EQ(Played().size(), 5u);
}

TEST_F(HandDisplays, TheTwoPlayerPanelSitsOnTheTutorialsPathAndItsNextCardsShowTheirPlayers) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    eng::GameObject* panel = engine.Find("BattleScene/HUD/CanvasHeaderFooter/HandsPanelSingle/HandsPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetComponentsInChildren<HandSetCardHUD>().size(), 4u);
    // The tutorial frames this rectangle: the foot of the screen around the four cards.
    const auto hand = panel->GetComponent<eng::RectTransform>()->GetWorldCorners();
    EXPECT_LT(hand[2].y - hand[0].y, 360 / 3);
    for (std::size_t i = 0; i < 4; ++i) {
        // Corner 0 is used as the lower left and corner 2 as the upper right, so the four
        // comparisons put each slot wholly inside the panel.
        const auto slot = Slot(i).GetGameObject().GetComponent<eng::RectTransform>()->GetWorldCorners();
        EXPECT_GE(slot[0].x, hand[0].x);
        EXPECT_GE(slot[0].y, hand[0].y);
        EXPECT_LE(slot[2].x, hand[2].x);
        EXPECT_LE(slot[2].y, hand[2].y);
    }
    EXPECT_TRUE(screen->ChosenHandsPanel()->IsSetup);
    // The container comes first in the set-up order.
    ASSERT_FALSE(screen->ChosenHandsPanel()->SetupBehaviours.empty());
    EXPECT_EQ(screen->ChosenHandsPanel()->SetupBehaviours.front().Get(), &Container());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Slot(i).TargetCard, Me().Hand.Cards[i]);
        EXPECT_EQ(Slot(i).costText->GetText(), std::to_string(Me().Hand.Cards[i]->Cost));
        EXPECT_EQ(Slot(i).nameText->GetText(), Me().Hand.Cards[i]->DevCardNameText());
    }
    auto* next = panel->GetComponentInChildren<NextCardHUD>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->TargetPlayerIndex(), manager->MyPlayerIndex());
    EXPECT_EQ(next->costText->GetText(), std::to_string(Me().Hand.NextCard->Cost));
    EXPECT_TRUE(next->image->Enabled());

    const std::int32_t enemy = FirstOf(false);
    // The argument is the panel number: here 0 is the local player and 1 the only enemy, while 2
    // and 3 have nobody and give -1. In a battle of four, number 1 means the partner instead, as
    // the four-player test checks.
    EXPECT_EQ(NextCardHUD::TargetPlayerOf(0), manager->MyPlayerIndex());
    EXPECT_EQ(NextCardHUD::TargetPlayerOf(1), enemy);
    EXPECT_EQ(NextCardHUD::TargetPlayerOf(2), -1);
    EXPECT_EQ(NextCardHUD::TargetPlayerOf(3), -1);

    // A display for the second enemy shows nothing in a two-player battle, refills or not.
    eng::GameObject& object = engine.CreateGameObject("NextCardHUD2", &panel->GetTransform());
    auto& picture = object.AddComponent<eng::Image>();
    // Disabled beforehand, so that a display which wrongly enabled or tinted the picture would
    // show up in the last two checks.
    picture.SetEnabled(false);
    auto& third = object.AddComponent<NextCardHUD>();
    third.PanelNo = 2;
    third.image = &picture;
    Frame();
    third.Setup();
    for (std::int32_t p = 0; p < 2; ++p) {
        third.Back_OnCardDraw(p);
    }
    EXPECT_EQ(third.TargetPlayerIndex(), -1);
    EXPECT_FALSE(picture.Enabled());
    EXPECT_EQ(picture.GetColor(), eng::Color::White());
}

// The drag input over classes shaped as the card placement input's: the gesture's calls reach the
// pending input, and the touch area's gesture holds off the hand.
struct FakePending {
    void SetPosition(eng::PointerEventData&) { ++Positions; }
    void CompleteInput(eng::PointerEventData&) { ++Completed; }
    // A plain field here, but a function in CallPending: CardUseInputDrag has to compile against
    // both forms and read either one.
    bool IsOnValidPosition = false;
    int Positions = 0;
    int Completed = 0;
};
class FakeHandler : public eng::Cloneable<FakeHandler> {
public:
    FakePending* StartInput(eng::PointerEventData&) { return Give ? &Pending : nullptr; }
    FakePending Pending;
    bool Give = true;
};
class FakeArea : public eng::Cloneable<FakeArea> {
public:
    bool IsPending() const { return Pending; }
    bool Pending = false;
};
// The same with a field on the area and a call on the pending input.
struct CallPending {
    void SetPosition(eng::PointerEventData&) {}
    void CompleteInput(eng::PointerEventData&) {}
    bool IsOnValidPosition() const { return true; }
};
class CallHandler : public eng::Cloneable<CallHandler> {
public:
    CallPending* StartInput(eng::PointerEventData&) { return &Pending; }
    CallPending Pending;
};
class FieldArea : public eng::Cloneable<FieldArea> {
public:
    bool IsPending = true;
};

TEST_F(HandDisplays, TheDragInputOverThePlacementInputForwardsEachCall) {
    eng::GameObject& object = engine.CreateGameObject("Input");
    auto& handler = object.AddComponent<FakeHandler>();
    auto& area = object.AddComponent<FakeArea>();
    // The adapter is built from pointers to two components, and the end of the test relies on it
    // noticing that they are gone.
    Modules::BattleView::CardUseInputDrag<FakeHandler, FakeArea> input(&handler, &area);
    eng::PointerEventData data;
    EXPECT_FALSE(input.IsFieldInputPending());
    area.Pending = true;
    EXPECT_TRUE(input.IsFieldInputPending());
    IHandCardDragInput::Gesture* gesture = input.StartInput(data);
    ASSERT_NE(gesture, nullptr);
    gesture->SetPosition(data);
    EXPECT_FALSE(gesture->IsOnValidPosition());
    // The answer changes while the gesture is held, so the gesture has to ask the pending input
    // each time instead of keeping the first answer.
    handler.Pending.IsOnValidPosition = true;
    EXPECT_TRUE(gesture->IsOnValidPosition());
    gesture->CompleteInput(data);
    EXPECT_EQ(handler.Pending.Positions, 1);
    EXPECT_EQ(handler.Pending.Completed, 1);
    handler.Give = false;
    EXPECT_EQ(input.StartInput(data), nullptr);
    auto& callHandler = object.AddComponent<CallHandler>();
    auto& fieldArea = object.AddComponent<FieldArea>();
    Modules::BattleView::CardUseInputDrag<CallHandler, FieldArea> other(&callHandler, &fieldArea);
    EXPECT_TRUE(other.IsFieldInputPending());
    ASSERT_NE(other.StartInput(data), nullptr);
    EXPECT_TRUE(other.StartInput(data)->IsOnValidPosition());
    // Gone handler and area: nothing starts and nothing is pending.
    engine.Destroy(object);
    // The frame lets the removal take effect before the adapter is asked again. The references to
    // the handlers and areas must not be used from here on; only the adapter may be.
    Frame();
    EXPECT_EQ(input.StartInput(data), nullptr);
    EXPECT_FALSE(input.IsFieldInputPending());
}

class FourPlayerHands : public HandDisplays {};

TEST_F(FourPlayerHands, OthersShowTheirPlayersAndOnlyAnEnemysRequestClearsTheSelection) {
    BattleSetupOptions options;
    options.Players = 4;
    Start(options);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(screen->ChosenHandsPanel(), screen->HandsPanelTag);
    const std::int32_t partner = FirstOf(true);
    const std::int32_t enemy = FirstOf(false);
    HandSetCardHUDContainer& container = Container();
    ASSERT_EQ(container.PartnerHandSetCardHUDs.size(), 4u);
    // Two enemies with four slots each: entries 0 to 3 belong to the first enemy and 4 to 7 to the
    // second, which is why entries 0 and 4 are compared below.
    ASSERT_EQ(container.EnemyHandSetCardHUDs.size(), 8u);
    std::vector<std::int32_t> enemies;
    for (const auto& ref : container.EnemyHandSetCardHUDs) {
        EXPECT_TRUE(ref->GetGameObject().ActiveInHierarchy());
        enemies.push_back(ref->PlayerIndex);
        EXPECT_EQ(ref->TargetCard,
                  manager->GetBackEnd()->Player(static_cast<std::size_t>(ref->PlayerIndex)).Hand.Cards[static_cast<std::size_t>(ref->indexInHandSet)]);
    }
    EXPECT_EQ(enemies[0], enemy);
    EXPECT_NE(enemies[4], enemy);
    for (const auto& ref : container.PartnerHandSetCardHUDs) {
        EXPECT_EQ(ref->PlayerIndex, partner);
    }
    // Next cards: the partner, then the enemies of even and odd index.
    EXPECT_EQ(NextCardHUD::TargetPlayerOf(1), partner);
    const std::int32_t even = NextCardHUD::TargetPlayerOf(2);
    const std::int32_t odd = NextCardHUD::TargetPlayerOf(3);
    ASSERT_GE(even, 0);
    ASSERT_GE(odd, 0);
    EXPECT_EQ(even % 2, 0);
    EXPECT_EQ(odd % 2, 1);
    EXPECT_NE(manager->GetBackEnd()->Player(static_cast<std::size_t>(even)).TeamId, manager->MyTeamId());

    eng::PointerDriver(engine).TapObject(Slot(0).GetGameObject());
    const core::CardDef* selected = container.SelectedCard;
    ASSERT_NE(selected, nullptr);
    OthersHandSetCardHUD& partnerCard = *container.PartnerHandSetCardHUDs[1].Get();
    // The requests are reported to the screen directly with the made-up ids 41 and 42, so only the
    // displays react; the simulation itself has not been asked to play a card.
    screen->OnUseCardRequested(partner, partnerCard.TargetCard->CardId, 0, 0, 41);
    EXPECT_EQ(partnerCard.CardUseRequestId, 41);
    EXPECT_FALSE(partnerCard.contentWrapper->ActiveSelf());
    EXPECT_EQ(container.SelectedCard, selected);
    screen->OnUseCard(partner, 41);
    EXPECT_EQ(partnerCard.TargetCard, nullptr);

    OthersHandSetCardHUD& enemyCard = *container.EnemyHandSetCardHUDs[2].Get();
    screen->OnUseCardRequested(enemy, enemyCard.TargetCard->CardId, 0, 0, 42);
    EXPECT_EQ(enemyCard.CardUseRequestId, 42);
    EXPECT_EQ(container.SelectedCard, nullptr);

    // Another player's card that becomes affordable loses its grey look here too.
    OthersHandSetCardHUD& shown = *container.EnemyHandSetCardHUDs[0].Get();
    // The energy is written to the back end's player, and the frame after each change lets the
    // display read it. Going from 0 to the maximum shows both the grey and the normal look.
    core::PlayerInfo& shownPlayer = manager->GetBackEnd()->Player(static_cast<std::size_t>(shown.PlayerIndex));
    shownPlayer.Energy.CurrentEnergy = 0;
    Frame();
    EXPECT_FALSE(shown.LastUseable());
    EXPECT_EQ(shown.image->GetMaterial(), eng::Material::UIGreyscale());
    shownPlayer.Energy.CurrentEnergy = shownPlayer.Energy.MaxEnergy;
    Frame();
    EXPECT_TRUE(shown.LastUseable());
    EXPECT_EQ(shown.image->GetMaterial(), nullptr);

    // The others' cards take no touches.
    audioBackend.ClearPlayed();
    eng::PointerDriver(engine).TapObject(container.EnemyHandSetCardHUDs[0]->GetGameObject());
    EXPECT_FALSE(container.EnemyHandSetCardHUDs[0]->IsSelected());
    EXPECT_TRUE(Played().empty());
}

TEST_F(FourPlayerHands, TheOthersEnergyGaugesShowThePartnersAndEachEnemysEnergy) {
    BattleSetupOptions options;
    options.Players = 4;
    Start(options);
    ASSERT_FALSE(HasFatalFailure());
    HandSetCardHUDContainer& container = Container();
    // Partner first, then the enemies in player order, as the container lists them.
    std::vector<std::int32_t> partners, enemies;
    for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
        const auto index = static_cast<std::int32_t>(p);
        if (index != manager->MyPlayerIndex()) {
            (manager->GetBackEnd()->Player(p).TeamId == manager->MyTeamId() ? partners : enemies).push_back(index);
        }
    }
    ASSERT_EQ(partners.size(), 1u);
    ASSERT_EQ(enemies.size(), 2u);
    ASSERT_EQ(container.PartnerEnergyHUDs.size(), 1u);
    ASSERT_EQ(container.EnemyEnergyHUDs.size(), 2u);
    std::vector<std::pair<OthersEnergyHUD*, std::int32_t>> gauges;
    // An ASSERT in the lambda leaves only the lambda, so the test checks for a fatal failure after
    // both calls. Gauges and players are matched by position, which the size checks above make
    // valid.
    auto add = [&](const auto& refs, const std::vector<std::int32_t>& players) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            auto* gauge = dynamic_cast<OthersEnergyHUD*>(refs[i].Get());
            ASSERT_NE(gauge, nullptr);
            gauges.emplace_back(gauge, players[i]);
        }
    };
    add(container.PartnerEnergyHUDs, partners);
    add(container.EnemyEnergyHUDs, enemies);
    ASSERT_FALSE(HasFatalFailure());

    // Each gauge shows its own player's meter, not the local one's, and follows it.
    Me().Energy.CurrentEnergy = 1;
    // The meters get different numbers: 1 for the local player, 3 for the partner, then 6 and 9
    // for the enemies. A gauge that read the wrong meter would show the wrong count.
    std::int32_t energy = 3;
    for (const auto& [gauge, player] : gauges) {
        EXPECT_TRUE(gauge->GetGameObject().ActiveInHierarchy());
        EXPECT_EQ(gauge->PlayerIndex, player);
        manager->GetBackEnd()->Player(static_cast<std::size_t>(player)).Energy.CurrentEnergy = energy;
        energy += 3;
    }
    // The clock is paused, so these frames give the gauges time to follow while no turn adds
    // energy and changes the numbers.
    Frames(30);
    energy = 3;
    for (const auto& [gauge, player] : gauges) {
        SCOPED_TRACE(player);
        EXPECT_EQ(gauge->MyEnergy(), &manager->GetBackEnd()->Player(static_cast<std::size_t>(player)).Energy);
        EXPECT_EQ(gauge->energyCountText->GetText(), std::to_string(energy));
        energy += 3;
    }
}

class ReplayHands : public HandDisplays {};

TEST_F(ReplayHands, ReplayCardsNeverReactAndEnemyDisplaysWithoutAPlayerAreInactive) {
    BattleSetupOptions options;
    options.Type = core::BattleCoreConstants::BattleType::Record;
    Start(options);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(screen->ChosenHandsPanel(), screen->HandsPanelReplaySingle);
    HandSetCardHUDContainer& container = Container();
    auto input = std::make_shared<FakeDragInput>();
    for (const auto& ref : container.handSetCardHUDs) {
        // With the fake in place a drag that got through would be counted, so Started at 0 shows
        // that the replay's cards stop before they reach the placement input.
        ref->cardUseInputHandler = input;
    }
    eng::PointerDriver finger(engine);
    const eng::Vector2 home = CentreOf(Slot(0).GetGameObject());
    finger.Press(home);
    finger.Move({home.x, home.y + 60});
    finger.Release({home.x, home.y + 60});
    EXPECT_FALSE(Slot(0).IsSelected());
    EXPECT_EQ(input->Started, 0);
    EXPECT_EQ(container.SelectedCard, nullptr);

    // Two players: the second enemy's row has nobody to show.
    ASSERT_EQ(container.EnemyHandSetCardHUDs.size(), 8u);
    // Panel 0 shows the only enemy. The other panel has no player in this battle: its displays get
    // index -1 and a null player, and their objects are inactive, so nothing tries to draw a hand
    // that does not exist.
    for (const auto& ref : container.EnemyHandSetCardHUDs) {
        SCOPED_TRACE(ref->PanelIndex);
        if (ref->PanelIndex == 0) {
            EXPECT_EQ(ref->PlayerIndex, FirstOf(false));
            EXPECT_TRUE(ref->GetGameObject().ActiveSelf());
        } else {
            EXPECT_EQ(ref->PlayerIndex, -1);
            EXPECT_FALSE(ref->GetGameObject().ActiveSelf());
            EXPECT_EQ(ref->MyPlayer(), nullptr);
        }
    }
}

}  // namespace
}  // namespace BattleViewTest
