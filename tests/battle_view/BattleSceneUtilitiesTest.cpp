/*
 * Checks which buttons, sides, field bases and stage the battle view picks for a given battle. The
 * plain tests build a battle through TypedBattle and hand its manager straight to
 * BattleSceneUtilities. The fixture tests work inside an engine: one loads stages under a bare
 * object, the others set up a whole screen and look at its return button. Hooks put into
 * BattleSceneServices outlive the test that sets them, so those tests end with Reset.
 */
#include "BattleSceneFixture.h"

#include "battle_core/field/Field.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_net/BattleNetwork.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/scene/BattleSceneUtilities.h"
#include "platform/engine/GameObject.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

namespace BattleViewTest {
namespace {

using Modules::BattleView::BattleSceneServices;
using Modules::BattleView::BattleSceneUtilities;
using BattleType = core::BattleCoreConstants::BattleType;

// A two-player battle of one type, under the offline controller or an online one that never
// connects.
struct TypedBattle {
    TypedBattle(BattleType type, bool online, int seatTeam)
        : Network([] { return LocalPlayerId; }, Clock), Offline(Clock) {
        // Points at a member in both cases, because Init takes the controller by reference and the
        // battle goes on after this constructor returns.
        core::IController* controller = &Offline;
        if (online) {
            Online = std::make_unique<core::OnlineBattleController>(Network, Clock);
            controller = Online.get();
        }
        core::BattleEnvironment env = SampleData().Environment();
        // The battle gets the address of the same manual clock that the controllers were built on,
        // so both read one time.
        env.Clock = &Clock;
        env.LocalPlayerId = LocalPlayerId;
        BattleSetupOptions options;
        options.SeatTeam = seatTeam;
        Manager = core::BattleManager::Init(*controller, type, SamplePlayers(options), {nullptr, nullptr}, env, "", "", 1,
                                            nullptr);
    }
    // The order of these fields matters: Clock is built first because Network and Offline take it,
    // and Manager comes last so that it is destroyed before the controllers and the clock it was
    // given.
    Modules::Common::ManualClock Clock;
    Zorvane::Common::Network::BattleNetwork Network;
    core::OfflineBattleController Offline;
    std::unique_ptr<core::OnlineBattleController> Online;
    std::unique_ptr<core::BattleManager> Manager;
};

TEST(BattleSceneUtilities, TheRetireAndEmoteButtonsFollowTheBattleTypeAndTheController) {
    struct Case {
        BattleType type;
        bool online;
        bool returnButton;
        bool emotionButton;
    };
    // No row shows both buttons. Computer and Debug battles swap them with the controller, return
    // offline and emote online, while a Record battle shows neither under either one.
    const Case cases[] = {
        {BattleType::Rating, true, false, true},  {BattleType::Guild, true, false, true},
        {BattleType::Free, true, false, true},    {BattleType::Record, false, false, false},
        {BattleType::Record, true, false, false}, {BattleType::Computer, false, true, false},
        {BattleType::Computer, true, false, true}, {BattleType::Debug, false, true, false},
        {BattleType::Debug, true, false, true},
    };
    for (const Case& c : cases) {
        // The last digit of the trace tells the controller: a type of value 4 is traced as 41
        // online and as 40 offline.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + (c.online ? 1 : 0));
        TypedBattle battle(c.type, c.online, 0);
        ASSERT_TRUE(battle.Manager);
        EXPECT_EQ(BattleSceneUtilities::IsShowReturnButton(*battle.Manager), c.returnButton);
        EXPECT_EQ(BattleSceneUtilities::IsShowEmotionButton(*battle.Manager), c.emotionButton);
    }
}

TEST(BattleSceneUtilities, SidesAndFieldBasesAreSeenFromTheLocalTeam) {
    // Both seats are tried so that an answer fixed to team 0 fails: from seat 1 the enemy is team
    // 1 - 1 = 0.
    for (const int seat : {0, 1}) {
        TypedBattle battle(BattleType::Computer, false, seat);
        ASSERT_TRUE(battle.Manager);
        core::BattleManager& manager = *battle.Manager;
        ASSERT_EQ(manager.MyTeamId(), seat);
        EXPECT_FALSE(BattleSceneUtilities::IsEnemy(manager, seat));
        EXPECT_TRUE(BattleSceneUtilities::IsEnemy(manager, 1 - seat));
        core::Field& field = manager.GetBackEnd()->GetField();
        // Addresses are compared, so the result has to be the field's own object and not an equal
        // copy.
        EXPECT_EQ(&BattleSceneUtilities::GetFieldBase(manager, false), &field.GetFieldBaseOfTeam(seat));
        EXPECT_EQ(&BattleSceneUtilities::GetFieldBase(manager, true), &field.GetFieldBaseOfTeam(1 - seat));
    }
    // Checked at compile time, so a wrong axis stops the build. Height is y: {1, 2, 3} has height
    // 2, and squashing it clears y but keeps z at 3.
    static_assert(BattleSceneUtilities::GetHeightComponent({1, 2, 3}) == 2);
    static_assert(BattleSceneUtilities::SquashHeightComponent({1, 2, 3}).y == 0);
    static_assert(BattleSceneUtilities::SquashHeightComponent({1, 2, 3}).z == 3);
    static_assert(BattleSceneUtilities::Back.z == -1 && BattleSceneUtilities::Up.y == 1);
}

// Each step builds on the state left by the one before, so the order of the calls is part of the
// test.
TEST_F(BattleSceneFixture, TheStageIsTheDebugScreensLastOneOrTheDesignersDefault) {
    eng::GameObject& parent = engine.CreateGameObject("Field");
    auto name = [](const eng::GameObject* stage) { return stage != nullptr ? stage->Name() : std::string("none"); };
    BattleSceneServices::Reset();
    EXPECT_EQ(name(BattleSceneUtilities::LoadStage(&parent.GetTransform())), "stage_1");
    // The component is not passed on; LoadStage finds it by itself, and its default then replaces
    // stage 1.
    auto& constants = engine.CreateGameObject("Constants").AddComponent<Modules::UnitModels::GameDesignConstantsBehaviour>();
    constants.GameDesignFrontEndConstants.DebugDefaultStage = 3;
    EXPECT_EQ(name(BattleSceneUtilities::LoadStage(&parent.GetTransform())), "stage_3");
    BattleSceneServices::Current().DebugLastStage = [] { return 6; };
    EXPECT_EQ(name(BattleSceneUtilities::LoadStage(&parent.GetTransform())), "stage_6");
    // A last stage of 0 counts as none chosen, so the default of 3 is used again.
    BattleSceneServices::Current().DebugLastStage = [] { return 0; };
    EXPECT_EQ(name(BattleSceneUtilities::LoadStage(&parent.GetTransform())), "stage_3");
    // A stage given by number wins over both the hook and the default.
    EXPECT_EQ(name(BattleSceneUtilities::LoadStage(7, &parent.GetTransform())), "stage_7");
    BattleSceneServices::Reset();
}

TEST_F(BattleSceneFixture, TheRetireButtonShowsInAnOfflineBattleOnceTheFirstBattleIsFinished) {
    LoadAndSetup({}, false);
    EXPECT_TRUE(screen->returnButton->ActiveSelf());
}

TEST_F(BattleSceneFixture, TheRetireButtonStaysHiddenInTheFirstBattle) {
    // Set ahead of the set-up, so that the button is decided with the first battle still
    // unfinished.
    BattleSceneServices::Current().IsFirstBattleFinished = [] { return false; };
    LoadAndSetup({}, false);
    EXPECT_FALSE(screen->returnButton->ActiveSelf());
    BattleSceneServices::Reset();
}

}  // namespace
}  // namespace BattleViewTest
