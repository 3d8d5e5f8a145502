// The header's and footer's built content: its controls reach their components through taps,
// and its animators' states show and hide what they should.

#include "frame/menu/HeaderFooterContent.h"
#include "frame/menu/MenuFixture.h"
#include "platform/engine/input/EventSystem.h"

namespace MenuTesting {
namespace {

const std::string Root = "OverlayLow/HeaderFooterCanvas/";

class HeaderFooterContent : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // These hooks are replaced before the content is built and note their name in the list
        // instead of opening a scene, so a test can read back what a tap asked for.
        MenuServices& menu = MenuServices::Current();
        menu.OpenHome = [this] { opened.emplace_back("Home"); };
        menu.OpenDeck = [this] { opened.emplace_back("Deck"); };
        menu.OpenGuild = [this] { opened.emplace_back("Guild"); };
        menu.OpenBattleRecord = [this](Modules::RecordType t) { opened.push_back("BattleRecord " + std::to_string(int(t))); };
        // The gauge figures in the last test follow from 420 experience: rank 5 starts at 300 and
        // needs 300 more, so the header shows 120/300 and a fill of 0.4.
        SetPlayer(5, 420, 12000, 500);
        Modules::Menu::BuildHeaderFooterContent(engine);
        HeaderLeft::Show();
        HeaderRight::Show();
        Footer::Show();
        Step60(20);
    }
    // The path must exist, since the object is dereferenced for the caller. Shown is the one to
    // use where it may be missing.
    eng::GameObject& At(const std::string& path) {
        eng::GameObject* o = engine.Find(Root + path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool Shown(const std::string& path) {
        eng::GameObject* o = engine.Find(Root + path);
        // A missing object counts as hidden, and so does one whose parent is inactive.
        return o != nullptr && o->ActiveInHierarchy();
    }
    void Tap(const std::string& path) {
        // Taps with a pointer instead of calling the handler, so a hidden control gets nothing,
        // and then runs two frames for the outcome to show.
        eng::PointerDriver(engine).TapObject(At(path));
        Step60(2);
    }
};

TEST_F(HeaderFooterContent, EachTabOpensItsScreenThroughTheMenuHooks) {
    // Neighbouring cases use different tabs, because a tap on the tab already in view opens
    // nothing.
    const struct {
        const char* tab;
        const char* opened;
    } cases[] = {{"Deck", "Deck"}, {"Shop", "Shop 0"}, {"Guild", "Guild"}, {"BattleRecord", "BattleRecord 0"}, {"Home", "Home"}};
    for (const auto& c : cases) {
        opened.clear();
        Tap(std::string("FooterRoot/Footer/") + c.tab);
        EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.tab;
        // The tapped tab is the one lit.
        EXPECT_TRUE(Shown(std::string("FooterRoot/Footer/") + c.tab + "/Selected")) << c.tab;
    }
}

TEST_F(HeaderFooterContent, HidingTheBarsFadesThemOutAndTakesTheirTaps) {
    ASSERT_TRUE(Shown("FooterRoot/Footer/Bar"));
    ASSERT_TRUE(Shown("HeaderRoot/HeaderRight/Plate"));
    eng::GameObject& home = At("FooterRoot/Footer/Home");
    Footer::Hide();
    HeaderLeft::Hide();
    HeaderRight::Hide();
    Step60(2);
    // Still fading out.
    EXPECT_TRUE(Shown("FooterRoot/Footer/Home"));
    // 22 frames after Hide the fade must be over; 2 frames after it the tab was still there.
    Step60(20);
    for (const char* path : {"FooterRoot/Footer/Bar", "FooterRoot/Footer/Home", "HeaderRoot/HeaderLeft/Plate", "HeaderRoot/HeaderRight/Plate"}) {
        EXPECT_FALSE(Shown(path)) << path;
    }
    opened.clear();
    eng::PointerDriver(engine).TapObject(home);  // where the home tab was
    Step60(2);
    EXPECT_TRUE(opened.empty()) << testing::PrintToString(opened);
    Footer::Show();
    Step60(20);
    EXPECT_TRUE(Shown("FooterRoot/Footer/Home"));
}

TEST_F(HeaderFooterContent, TheCountersOpenTheirExplanationsAndThePlusesTheShop) {
    EXPECT_EQ(At("HeaderRoot/HeaderRight/Plate/GoldButton/GoldText").GetComponent<eng::Text>()->GetText(), "12000");
    EXPECT_EQ(At("HeaderRoot/HeaderLeft/Plate/ExpGauge/ExpText").GetComponent<eng::Text>()->GetText(), "120/300");
    EXPECT_FLOAT_EQ(At("HeaderRoot/HeaderLeft/Plate/ExpGauge/Fill").GetComponent<eng::Image>()->FillAmount(), 0.4f);

    Tap("HeaderRoot/HeaderRight/Plate/GoldButton");
    EXPECT_TRUE(Shown("HeaderRoot/HeaderRight/GoldDescription"));
    // A tap anywhere else closes it.
    Tap("HeaderRoot/DescriptionBackgroundRight");
    EXPECT_FALSE(Shown("HeaderRoot/HeaderRight/GoldDescription"));

    // The rank and gold explanations have separate backgrounds to catch the closing tap, left and
    // right.
    Tap("HeaderRoot/HeaderLeft/Plate");
    EXPECT_TRUE(Shown("HeaderRoot/RankDescription"));
    Tap("HeaderRoot/DescriptionBackgroundLeft");
    EXPECT_FALSE(Shown("HeaderRoot/RankDescription"));

    opened.clear();
    Tap("HeaderRoot/HeaderRight/Plate/GoldPlus");
    Tap("HeaderRoot/HeaderRight/Plate/GemPlus");
    // The two buttons pass the shop different numbers, 5 for gold and 4 for gems, listed in the
    // order of the taps.
    EXPECT_EQ(opened, (std::vector<std::string>{"Shop 5", "Shop 4"}));
}

}  // namespace
}  // namespace MenuTesting
