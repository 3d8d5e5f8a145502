/*
 * Walks one slot view through its open, closed and occupied states and checks which parts are
 * active, what the texts hold and whether the join button reacts. The fixture builds the view in a
 * small engine on a manual clock and records the index that a click hands to the callback. The
 * single test keeps the same view throughout, so each state is reached from the one before it.
 */
#include "matching/FreeBattlePlayer.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::Matching::FreeBattlePlayer;
using Modules::Matching::MatchingSlotData;

class FreeBattlePlayerTest : public ::testing::Test {
protected:
    FreeBattlePlayerTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        view = &FreeBattlePlayer::Build(engine, engine.CreateGameObject("Slots").GetTransform(), "Slot2", {0, 0});
        view->Setup(2, [this](std::int32_t i) { clicks.push_back(i); });
        engine.Step(0);
    }
    // Declared before the engine, which is constructed from it and destroyed ahead of it.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    FreeBattlePlayer* view = nullptr;
    std::vector<std::int32_t> clicks;
};

TEST_F(FreeBattlePlayerTest, AnOccupantShowsLiterallyAndAFreeSlotOffersItsJoinButtonWhileJoinable) {
    view->Leave();
    view->SetIsJoinable(true);
    EXPECT_TRUE(view->_joinButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(view->_arrowGO->ActiveSelf());
    EXPECT_TRUE(view->_joinButtonText2->GetGameObject().ActiveSelf());
    view->_joinButton->Click();
    // The click returns the index given to Setup, 2, exactly once.
    EXPECT_EQ(clicks, (std::vector<std::int32_t>{2}));

    view->SetIsJoinable(false);
    EXPECT_FALSE(view->_joinButton->Interactable());
    EXPECT_FALSE(view->_arrowGO->ActiveSelf());
    EXPECT_FALSE(view->_joinButtonText2->GetGameObject().ActiveSelf());

    MatchingSlotData slot;
    slot.Id = 7;
    // Markup in a name must show as typed; with rich text on, the tags would be interpreted
    // instead.
    slot.Name = "<color=red>Mallory</color>";
    slot.RatingPoint = 1234;
    slot.GuildName = "<b>Guild</b>";
    view->Join(slot);
    EXPECT_TRUE(view->_playerGO->ActiveSelf());
    EXPECT_FALSE(view->_joinButton->GetGameObject().ActiveSelf());
    EXPECT_EQ(view->_playerNameText->GetText(), slot.Name);
    EXPECT_FALSE(view->_playerNameText->SupportRichText());
    EXPECT_EQ(view->_guildNameText->GetText(), slot.GuildName);
    EXPECT_FALSE(view->_guildNameText->SupportRichText());
    EXPECT_EQ(view->_playerOrbText->GetText(), "1234");

    view->Leave();
    EXPECT_FALSE(view->_playerGO->ActiveSelf());
    // The slot was closed before the occupant came, yet its button is interactable again after
    // Join and Leave.
    EXPECT_TRUE(view->_joinButton->Interactable());
}

}  // namespace
