// The header and footer in the running program: what home's picture shows in them, the footer's
// tabs tapped through the engine's pointer delivery, the bars' visibility per screen and home's
// count-ups reaching the header.

#include "ProgramTest.h"
#include "ScreenTrail.h"
#include "app/Cli.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "battle_core/control/BattleManager.h"
#include "foundation/Clock.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "frame/menu/HeaderRight.h"
#include "home/HomeServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "app/ClientStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;

const std::string Footer = "OverlayLow/HeaderFooterCanvas/FooterRoot/Footer/";
const std::string Header = "OverlayLow/HeaderFooterCanvas/HeaderRoot/";

class MainJobHeaderFooter : public AppTesting::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        options.DataDir = dir;
    }
    int Run() { return RunMainJob(options, out, err); }

    MainJobOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

eng::Text* TextAt(eng::Engine& engine, const std::string& path) {
    eng::GameObject* object = engine.Find(path);
    return object != nullptr ? object->GetComponent<eng::Text>() : nullptr;
}

// White pixels inside the object's rectangle on the software surface: the letters drawn there.
int LettersOver(eng::Engine& engine, const eng::GameObject& object) {
    const auto* rect = object.GetComponent<eng::RectTransform>();
    const auto* camera = engine.Find("OverlayLow/OverlayLowCamera")->GetComponent<eng::Camera>();
    const int w = engine.GetDevice().ScreenWidth();
    const int h = engine.GetDevice().ScreenHeight();
    eng::Texture2D picture(w, h);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    const auto corners = rect->GetWorldCorners();
    const eng::Vector2 low = eng::WorldToScreenPoint(camera, corners[0]);
    const eng::Vector2 high = eng::WorldToScreenPoint(camera, corners[2]);
    int letters = 0;
    for (int y = std::max(0, static_cast<int>(low.y)); y < std::min(h, static_cast<int>(high.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(low.x)); x < std::min(w, static_cast<int>(high.x)); ++x) {
            const eng::Color32 c = picture.GetPixel(x, y);
            letters += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    }
    return letters;
}

// The dummy player's gold 12000 and gems 500 free + 30 paid, its rank 5 with 120 of the 300
// experience points inside the rank, and the five labelled tabs, all painted.
TEST_F(MainJobHeaderFooter, HomesPictureShowsTheCountersTheRankAndTheFiveLabelledTabs) {
    int frames = 0;
    bool sized = false;
    std::map<std::string, std::string> texts;
    std::map<std::string, int> letters;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        // Painted at the size the layout is drawn for, as the screenshot is.
        if (!sized) engine.GetDevice().SetScreenSize(1334, 750);
        sized = true;
        // Past the bars' fade-in.
        if (!arrived || ++frames < 30) return true;
        const std::vector<std::string> paths = {
            Header + "HeaderRight/Plate/GoldButton/GoldText", Header + "HeaderRight/Plate/GemButton/GemText",
            Header + "HeaderLeft/Plate/RankIcon/RankText",    Header + "HeaderLeft/Plate/ExpGauge/ExpText",
            Footer + "Shop/Label",  Footer + "Deck/Label", Footer + "Home/Label", Footer + "Guild/Label",
            Footer + "BattleRecord/Label"};
        for (const std::string& path : paths) {
            eng::Text* text = TextAt(engine, path);
            if (text == nullptr || !text->GetGameObject().ActiveInHierarchy()) continue;
            texts[path] = text->GetText();
            letters[path] = LettersOver(engine, text->GetGameObject());
        }
        return false;
    };
    ASSERT_EQ(Run(), ExitOk) << err.str();
    const std::map<std::string, std::string> expected = {
        {Header + "HeaderRight/Plate/GoldButton/GoldText", "12000"}, {Header + "HeaderRight/Plate/GemButton/GemText", "530"},
        {Header + "HeaderLeft/Plate/RankIcon/RankText", "5"},         {Header + "HeaderLeft/Plate/ExpGauge/ExpText", "120/300"},
        {Footer + "Shop/Label", "Shop"},  {Footer + "Deck/Label", "Cards"}, {Footer + "Home/Label", "Battle"},
        {Footer + "Guild/Label", "Guild"}, {Footer + "BattleRecord/Label", "Replays"}};
    EXPECT_EQ(texts, expected);
    for (const auto& [path, count] : letters) {
        // The rank's digit is dark on its badge; every other text is white letters.
        if (path.find("RankText") == std::string::npos) {
            EXPECT_GT(count, 20) << path;
        }
    }
}

// A person's round of the footer: each tab opens its screen (the replay list with its own replays'
// list, then its recommended tab), and the home tab brings home back.
TEST_F(MainJobHeaderFooter, EachTabOpensItsScreenAndHomeReturns) {
    struct Step {
        std::string tap;     // a footer tab, or an object of the screen on view
        std::string screen;  // the screen that must be on view afterwards
    };
    const std::vector<Step> steps = {
        {Footer + "Deck", "DeckScene"},   {Footer + "Home", "HomeScene"},
        {Footer + "Shop", "ShopScene"},   {Footer + "Home", "HomeScene"},
        {Footer + "Guild", "GuildScene"}, {Footer + "Home", "HomeScene"},
        {Footer + "BattleRecord", "BattleRecordScene"}, {"BattleRecordRoot/Canvas/RecommendTab", "BattleRecordScene"},
        {Footer + "Home", "HomeScene"}};
    std::size_t next = 0;
    int frames = 0;
    int quiet = 0;
    std::vector<std::string> trail;
    std::vector<std::string> titles;
    std::vector<std::string> tabLabels;
    bool ownList = false;
    bool recommendedList = false;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        if (++frames > 60 * 120) return false;
        auto* controller = Modules::SceneController::Instance();
        AppTesting::NoteScreen(trail);
        // The replay list's first-visit note: closed by its button, as a person would.
        if (auto* dialog = dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject());
            dialog != nullptr && dialog->Button1.Get() != nullptr && !controller->IsBusy()) {
            eng::PointerDriver(engine).TapObject(dialog->Button1->GetGameObject());
            quiet = 0;
            return true;
        }
        // Tap once the screen has settled.
        if (controller->IsBusy() || controller->CurrentPopupObject() != nullptr || ++quiet < 20) return true;
        if (next > 0) {
            const Step& done = steps[next - 1];
            if (trail.back() != done.screen) return false;
            if (done.screen == "DeckScene" || done.screen == "ShopScene" || done.screen == "GuildScene") {
                // The deck screen names its deck panel; the least forms show their name as a title.
                const std::string root = done.screen == "DeckScene" ? std::string("DeckRoot/Canvas/DeckPanel/DeckTitle")
                                                                    : done.screen.substr(0, done.screen.size() - 5) + "Root/Canvas/Title";
                eng::Text* title = TextAt(engine, root);
                titles.push_back(title != nullptr && title->GetGameObject().ActiveInHierarchy() ? title->GetText() : "");
            }
            if (done.screen == "BattleRecordScene") {
                const auto active = [&](const char* path) {
                    const eng::GameObject* o = engine.Find(path);
                    return o != nullptr && o->ActiveInHierarchy();
                };
                if (done.tap == Footer + "BattleRecord") {
                    ownList = active("BattleRecordRoot/Canvas/RecordScrollView/SingleContent");
                    for (const char* tab : {"SingleTab", "TagTab", "RecommendTab"}) {
                        eng::Text* label = TextAt(engine, std::string("BattleRecordRoot/Canvas/") + tab + "/Label");
                        tabLabels.push_back(label != nullptr && label->GetGameObject().ActiveInHierarchy() ? label->GetText() : "");
                    }
                } else {
                    recommendedList = active("BattleRecordRoot/Canvas/RecommendRecordScrollView/RecommendContent");
                }
            }
        }
        if (next == steps.size()) return false;
        eng::GameObject* target = engine.Find(steps[next].tap);
        if (target == nullptr || !target->ActiveInHierarchy()) return false;
        eng::PointerDriver(engine).TapObject(*target);
        ++next;
        quiet = 0;
        return true;
    };
    ASSERT_EQ(Run(), ExitOk) << err.str();
    // Between two screens none is on view.
    std::erase(trail, "");
    EXPECT_EQ(next, steps.size()) << testing::PrintToString(trail);
    EXPECT_EQ(trail, (std::vector<std::string>{"HomeScene", "DeckScene", "HomeScene", "ShopScene", "HomeScene", "GuildScene", "HomeScene",
                                               "BattleRecordScene", "HomeScene"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Battle Deck", "Shop", "Guild"}));
    EXPECT_EQ(tabLabels, (std::vector<std::string>{"1v1", "2v2", "Featured"}));
    EXPECT_TRUE(ownList);
    EXPECT_TRUE(recommendedList);
}

// The bars are drawn on the screens that ask for them only: not over the title, nor over a battle.
TEST_F(MainJobHeaderFooter, TheBarsStayHiddenOnTheTitleAndInABattle) {
    fs::create_directories(dir);
    {
        StartupOptions startup;
        startup.PreferencesFile = dir / "prefs.json";
        ClientStartup start(startup);
        Modules::PlayerPrefs::SetTutorialState(4096);  // straight into the first tutorial battle
    }
    options.TimeoutSeconds = 20;
    int frames = 0;
    int titleFrames = 0;
    int battleFrames = 0;
    std::vector<std::string> shownOn;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool) {
        ++frames;
        const auto drawn = [&](const std::string& path) {
            const eng::GameObject* o = engine.Find(path);
            return o != nullptr && o->ActiveInHierarchy();
        };
        const bool any = drawn(Footer + "Bar") || drawn(Header + "HeaderLeft/Plate") || drawn(Header + "HeaderRight/Plate");
        auto* battle = Modules::BattleCore::BattleManager::Instance();
        const bool playing = battle != nullptr && battle->GetStatus() == Modules::BattleCore::BattleManager::Status::Play;
        auto* controller = Modules::SceneController::Instance();
        const bool title = controller != nullptr && controller->CurrentScene() && controller->CurrentScene()->Name == "Top";
        // From the second frame on: the root's first frame lays the bars out before posing them.
        if (frames > 2 && title) {
            ++titleFrames;
            if (any) shownOn.push_back("title");
        }
        if (playing) {
            ++battleFrames;
            if (any) shownOn.push_back("battle");
        }
        return battleFrames < 60 && frames < 60 * 20;
    };
    ASSERT_EQ(Run(), ExitOk) << err.str();
    EXPECT_GT(titleFrames, 10);
    EXPECT_EQ(battleFrames, 60);
    EXPECT_TRUE(shownOn.empty()) << testing::PrintToString(shownOn);
}

// Home's gold gain and a player action's gem gain fly into the real header: the counters show the
// old totals, step up as the tokens land, and end at the new totals.
TEST_F(MainJobHeaderFooter, GainsCountUpInTheHeader) {
    int frames = 0;
    std::vector<std::string> gold;
    std::vector<std::string> gems;
    int inFlight = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        ++frames;
        auto* header = Modules::HeaderRight::Instance();
        if (header == nullptr) return false;
        if (frames == 10) {
            Modules::PlayerData& store = *Modules::PlayerDataManager::Instance()->PlayerData;
            auto player = store.Player;
            player.FreeGold += 25;
            player.FreeGem += 8;
            store.UpdatePlayer(player);
            Modules::Home::HomeServices::HeaderGoldCountUp(store.Gold(), 25);
            header->SetupCountUpGemAnimation(store.Gem(), 8);
            inFlight = header->AnimationGoldNum + header->AnimationGemNum;
        }
        if (frames >= 10) {
            const auto note = [](std::vector<std::string>& list, eng::Text* text) {
                if (text != nullptr && (list.empty() || list.back() != text->GetText())) list.push_back(text->GetText());
            };
            note(gold, TextAt(engine, Header + "HeaderRight/Plate/GoldButton/GoldText"));
            note(gems, TextAt(engine, Header + "HeaderRight/Plate/GemButton/GemText"));
        }
        return frames < 10 + 60 * 4;
    };
    ASSERT_EQ(Run(), ExitOk) << err.str();
    EXPECT_EQ(inFlight, 7 + 7);  // 25 gold and 8 gems: seven tokens each
    ASSERT_GE(gold.size(), 3u) << testing::PrintToString(gold);
    EXPECT_EQ(gold.front(), "12000");
    EXPECT_EQ(gold.back(), "12025");
    ASSERT_GE(gems.size(), 3u) << testing::PrintToString(gems);
    EXPECT_EQ(gems.front(), "530");
    EXPECT_EQ(gems.back(), "538");
}

}  // namespace
