// zorvane battle on the battle screen: the watched battle is the headless one, its frame shows the
// painted field and the screen's hand, a person's drag of a hand card plays it, and --window
// without a display says so.

#include "app/BattleScreenRunner.h"
#include "app/Cli.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/CommandBuffer.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "frame/PopupMessage.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/LocalizeFile.h"
#include "support/ShownTexts.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/hud/RemainingTimeHUD.h"
#include "battle_view/scene/PositionConverter.h"
#include "battle_view/field/PaintFieldAtlas.h"
#include "battle_view/units/CardFollowerUIBase.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;
using Modules::BattleView::HandSetCardHUD;
using Modules::BattleView::HandSetCardHUDContainer;

std::pair<unsigned, unsigned> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in) return {0, 0};
    const auto be = [&](int at) {
        return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) | (unsigned{header[at + 2]} << 8) |
               unsigned{header[at + 3]};
    };
    return {be(16), be(20)};
}

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != 0;
}

bool CiWithoutDisplay() {
    const char* ci = std::getenv("CI");
    return !HasDisplay() && ci != nullptr && std::string(ci) == "true";
}

// The headless battle's lines from "battle:" to the state digest.
std::string HeadlessLines(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    EXPECT_EQ(RunMain(args, out, err, false), ExitOk) << err.str();
    return out.str();
}

std::string WithoutScreenshotLine(std::string text) {
    const auto at = text.find("screenshot: ");
    return at == std::string::npos ? text : text.substr(0, at);
}

bool Bluish(eng::Color32 p) { return p.b > p.r + 40 && p.b > p.g + 20; }
bool Reddish(eng::Color32 p) { return p.r > p.g + 40 && p.r > p.b + 40; }

float HueDistance(eng::Color32 pixel, eng::Color expected) {
    const float sum = static_cast<float>(pixel.r + pixel.g + pixel.b);
    const float esum = expected.r + expected.g + expected.b;
    if (sum <= 0 || esum <= 0) return 3;
    return std::abs(pixel.r / sum - expected.r / esum) + std::abs(pixel.g / sum - expected.g / esum) +
           std::abs(pixel.b / sum - expected.b / esum);
}

// The four cards of the hand panel the screen chose, in slot order.
std::vector<const HandSetCardHUD*> LocalCards(const Modules::BattleView::BattleScene& screen) {
    std::vector<const HandSetCardHUD*> cards;
    const auto* container = screen.ChosenHandsPanel()->GetGameObject().GetComponentInChildren<HandSetCardHUDContainer>(true);
    if (container == nullptr) return cards;
    for (const auto& card : container->handSetCardHUDs) {
        if (card.Get() != nullptr) cards.push_back(card.Get());
    }
    return cards;
}

// A UI rectangle's lower-left and upper-right corners in screen pixels, through its canvas's camera.
std::pair<eng::Vector2, eng::Vector2> ScreenBox(const eng::RectTransform& rect) {
    const eng::Camera* camera = nullptr;
    for (const eng::Transform* t = &rect.GetTransform(); t != nullptr; t = t->Parent()) {
        if (const auto* canvas = t->GetGameObject().GetComponent<eng::Canvas>()) camera = canvas->WorldCamera();
    }
    const auto corners = rect.GetWorldCorners();
    return {eng::WorldToScreenPoint(camera, corners[0]), eng::WorldToScreenPoint(camera, corners[2])};
}

TEST(BattleScreen, TheWatchedBattleOnTheSoftwareSurfaceIsTheHeadlessOneAndShowsThePaintAndFourHandCards) {
    const fs::path picture = fs::temp_directory_path() / ("zv_battle_screen_" + std::to_string(::getpid()) + ".png");
    BattleScreenOptions options;
    options.Battle.Seed = 1;
    options.Watch = true;
    options.Frames = 1150;
    options.ScreenshotFile = picture;
    int blue = 0, red = 0, cards = 0;
    std::string cardTrace;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        if (frame != options.Frames) return;
        const int w = engine.GetDevice().ScreenWidth(), h = engine.GetDevice().ScreenHeight();
        eng::Texture2D pixels(w, h);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(pixels, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
        for (const auto& p : pixels.Pixels()) {
            blue += Bluish(p) ? 1 : 0;
            red += Reddish(p) ? 1 : 0;
        }
        // Each card of the screen's own hand shows its colour in its upper right corner (its name is
        // in the middle, its cost in the lower left), grey while the energy does not cover it.
        auto* screen = Modules::BattleView::BattleScene::Instance();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->ChosenHandsPanel(), nullptr);
        for (const HandSetCardHUD* card : LocalCards(*screen)) {
            const eng::Image* face = card->image.Get();
            if (face == nullptr || !face->GetGameObject().ActiveInHierarchy()) continue;
            const auto [lower, upper] = ScreenBox(*face->GetRectTransform());
            const eng::Color32 p = pixels.GetPixel(static_cast<int>(upper.x - (upper.x - lower.x) * 0.1f),
                                                   static_cast<int>(upper.y - (upper.y - lower.y) * 0.1f));
            const eng::Color c = face->GetColor();
            const float grey = (c.r + c.g + c.b) / 3;
            const eng::Color shown = card->LastUseable() ? c : eng::Color{grey, grey, grey, 1};
            if (HueDistance(p, shown) < 0.08f) ++cards;
            cardTrace += " " + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
        }
    };
    const BattleScreenResult screen = RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_TRUE(screen.Finished) << "seed 1 at speed 10 ends within 1150 frames";
    BattleRunOptions headless;
    headless.Seed = 1;
    const BattleRunResult expected = RunBattle(headless, BuiltinDataFolder(), {});
    EXPECT_EQ(screen.Result.WinnerTeamId, expected.WinnerTeamId);
    EXPECT_EQ(screen.Result.Points[0], expected.Points[0]);
    EXPECT_EQ(screen.Result.Points[1], expected.Points[1]);
    EXPECT_EQ(screen.Result.StateDigest, expected.StateDigest);
    EXPECT_EQ(screen.Result.MessageDigest, expected.MessageDigest);
    EXPECT_EQ(screen.Result.CardsPlayed[0], expected.CardsPlayed[0]);
    EXPECT_EQ(screen.PersonCardsPlayed, 0) << "nobody drags in a watched battle";
    // Both sides' paint covers a good share of the 1334 x 750 frame.
    EXPECT_GT(blue, 1334 * 750 / 20);
    EXPECT_GT(red, 1334 * 750 / 20);
    EXPECT_EQ(cards, 4) << cardTrace;
    EXPECT_EQ(PngSize(picture), std::make_pair(1334u, 750u));
    fs::remove(picture);
}

TEST(BattleScreen, TheCommandParsesItsScreenOptionsAndARunCutShortSaysSo) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {{"--window"}, nullptr},
        {{"--window", "--watch", "--players", "4"}, nullptr},
        {{"--frames", "10", "--screenshot", "x.png"}, nullptr},
        {{"--watch"}, "--watch goes with --window or --frames"},
        {{"--screenshot", "x.png"}, "--screenshot needs --window or --frames"},
        {{"--frames", "0"}, "--frames must be"},
        {{"--frames", "ten"}, "--frames must be"},
        {{"--window", "--record", "r.json"}, "--record is for the battle without its screen"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ParseBattleArgs(c.args, error);
        EXPECT_EQ(options.has_value(), c.error == nullptr) << c.args[0] << ": " << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    std::ostringstream out, err;
    // Past the start banner, whose texts come from the data folder's table: nothing to complain of.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunMain({"battle", "--watch", "--seed", "1", "--frames", "200"}, out, err, false), ExitOk) << err.str();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.str(), "battle: stopped before its end\n");
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

TEST(BattleScreen, WithoutADisplayTheWindowSaysSoInOneLineAndTheHeadlessBattleRunsAsBefore) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::ostringstream out, err;
    const int code = RunMain({"battle", "--window", "--seed", "1"}, out, err, false);
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(code, ExitUsage);
    EXPECT_EQ(out.str(), "");
    const std::string line = err.str();
    EXPECT_EQ(line.rfind("zorvane: cannot open a window for the battle: ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(HeadlessLines({"battle", "--seed", "1"}).find("state digest: "), std::string::npos);
}

TEST(BattleScreen, UnderADisplayTheWatchedWindowRunsPastTheResultAndPrintsTheHeadlessLines) {
    if (!HasDisplay()) {
        if (CiWithoutDisplay()) FAIL() << "CI has no display for the window tests";
        GTEST_SKIP() << "no display";
    }
    const std::string headless = HeadlessLines({"battle", "--seed", "1"});
    std::ostringstream out, err;
    ASSERT_EQ(RunMain({"battle", "--window", "--watch", "--seed", "1", "--speed", "10", "--frames", "1300"}, out, err,
                      false),
              ExitOk)
        << err.str();
    EXPECT_EQ(WithoutScreenshotLine(out.str()), headless);
}

// A drag of a hand card of the screen's own hand onto an own cell, through the window's mouse
// events: a person's plays that card on the cell under the pointer; in a watched battle the hand
// takes no touch at all.
TEST(BattleScreen, UnderADisplayAPersonsDragOfAHandCardOntoAnOwnCellPlaysThatCard) {
    if (!HasDisplay()) {
        if (CiWithoutDisplay()) FAIL() << "CI has no display for the window tests";
        GTEST_SKIP() << "no display";
    }
    // Low on the own half, well away from the screen's centre, where a wrong depth of the view
    // lands rows away; above the hand panel.
    const Modules::BattleInterface::FieldPosition target{30, 8};
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watched" : "played");
        BattleScreenOptions options;
        options.Battle.Seed = 7;
        options.Battle.Speed = 2;
        options.Window = true;
        options.Watch = watch;
        options.Frames = 420;
        long long dragAt = -1;
        std::int32_t draggedCard = -1;
        eng::Vector2 from, to;
        std::vector<std::int32_t> usedCards;
        // The person's card uses: card id, x, y.
        std::vector<std::array<std::int32_t, 3>> commands;
        bool handTouched = false;
        Modules::Common::Connection used;
        const auto push = [](Uint32 type, float x, float y) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_MOUSEMOTION) {
                e.motion.x = static_cast<Sint32>(x);
                e.motion.y = static_cast<Sint32>(y);
                e.motion.state = SDL_BUTTON_LMASK;
            } else {
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = static_cast<Sint32>(x);
                e.button.y = static_cast<Sint32>(y);
            }
            SDL_PushEvent(&e);
        };
        options.OnFrame = [&](eng::Engine& engine, long long frame) {
            auto* manager = Modules::BattleCore::BattleManager::Instance();
            auto* screen = Modules::BattleView::BattleScene::Instance();
            if (frame == options.Frames && manager != nullptr) {
                namespace cmd = Modules::BattleCore::Command;
                for (const auto& c : manager->CommandLog()) {
                    if (c[0] == static_cast<std::int32_t>(cmd::CommandID::UseCard) && cmd::CommandBuffer::GetPIndex(c) == 0) {
                        commands.push_back({cmd::CommandBuffer::GetUseCard_CardID(c), cmd::CommandBuffer::GetUseCard_X(c),
                                            cmd::CommandBuffer::GetUseCard_Y(c)});
                    }
                }
            }
            if (dragAt < 0) {
                if (manager == nullptr || !manager->IsPlay() || screen == nullptr || screen->ChosenHandsPanel() == nullptr) return;
                // A shown card of the screen's hand that the energy covers.
                const HandSetCardHUD* card = nullptr;
                for (const HandSetCardHUD* c : LocalCards(*screen)) {
                    if (c->TargetCard != nullptr && c->contentWrapper.Get() != nullptr &&
                        c->contentWrapper.Get()->ActiveInHierarchy() && c->LastUseable()) {
                        card = c;
                        break;
                    }
                }
                if (card == nullptr) return;
                draggedCard = card->TargetCard->CardId;
                // Window points: the screen's y runs up, the window's down.
                const int h = engine.GetDevice().ScreenHeight();
                const eng::Vector2 centre = eng::ScreenCenterOf(*card->GetGameObject().GetComponent<eng::RectTransform>());
                from = {centre.x, static_cast<float>(h) - centre.y};
                // Where the field camera shows the cell.
                const eng::Vector3 cell = screen->battleFieldCamera->WorldToScreenPoint(
                    screen->GetPositionConverter()->ToWorldPosition(target, {0, 0}));
                to = {cell.x, static_cast<float>(h) - cell.y};
                dragAt = frame;
                used = manager->GetBackEnd()->OnUseHand.Connect(
                    [&usedCards](std::int32_t player, std::int32_t card, std::int32_t, std::int32_t) {
                        if (player == 0) usedCards.push_back(card);
                    });
                push(SDL_MOUSEBUTTONDOWN, from.x, from.y);
                return;
            }
            if (screen != nullptr && screen->ChosenHandsPanel() != nullptr) {
                for (const HandSetCardHUD* c : LocalCards(*screen)) {
                    handTouched = handTouched || c->IsSelected() || c->IsPending() ||
                                  c->LastStatus() != HandSetCardHUD::Status::Idling;
                }
            }
            const long long step = frame - dragAt;
            if (step >= 1 && step <= 4) {
                const float t = static_cast<float>(step) / 4;
                push(SDL_MOUSEMOTION, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            } else if (step == 5) {
                push(SDL_MOUSEBUTTONUP, to.x, to.y);
            }
        };
        const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
        ASSERT_GE(dragAt, 0) << "the hand never held a card the energy covered";
        EXPECT_FALSE(result.Finished);
        if (watch) {
            EXPECT_FALSE(handTouched) << "a watched battle's hand took the drag";
            continue;
        }
        EXPECT_TRUE(handTouched);
        EXPECT_EQ(result.PersonCardsPlayed, 1);
        ASSERT_EQ(usedCards.size(), 1u);
        EXPECT_EQ(usedCards[0], draggedCard);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0][0], draggedCard);
        // The cell under the pointer, give or take the snap of a card's footprint.
        EXPECT_LE(std::abs(commands[0][1] - target.X), 1) << commands[0][1] << "," << commands[0][2];
        EXPECT_LE(std::abs(commands[0][2] - target.Y), 1) << commands[0][1] << "," << commands[0][2];
    }
}

}  // namespace

namespace {

// The battle command loads no program table: its screen's texts (the players' guilds, a refused
// card's toast) come from the data folder's table, never as their keys.
TEST(BattleScreen, ItsTextsComeFromTheDataFoldersTableNotAsTheirKeys) {
    Zorvane::Common::LocalizationServices texts;
    texts.Reader = [](bool) { return Modules::MasterDataDefs::LocalizeFile::Load(BuiltinDataFolder()); };
    const Zorvane::Common::LocalizedStrings table(std::move(texts));
    BattleScreenOptions options;
    options.Battle.Seed = 1;
    options.Watch = true;
    options.Frames = 240;
    std::vector<TestSupport::ShownText> raw;
    bool refused = false;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        // A card refused for want of energy, as a drag onto the field would be.
        if (frame == 120) Modules::BattleView::ShowCardUseRefusal({}, Modules::BattleView::CardUseInputHandler::LackMagicPowerKey);
        for (auto& text : TestSupport::ShownTexts(engine)) refused = refused || text.Content == table.Get("Message_LackMagicPower");
        if (frame % 30 != 0) return;
        for (auto& text : TestSupport::RawKeyTexts(engine, [&table](std::string_view key) { return table.QueryExists(key); })) {
            raw.push_back(std::move(text));
        }
    };
    RunBattleScreen(options, BuiltinDataFolder());
    EXPECT_TRUE(refused);
    for (const auto& text : raw) ADD_FAILURE() << text.Path << " shows \"" << text.Content << "\"";
}

// The hand's card names come from the same table, as a person reads them ("Goblin Hut"), not as
// the cards' development names.
TEST(BattleScreen, TheHandShowsTheTablesCardNames) {
    Zorvane::Common::LocalizationServices texts;
    texts.Reader = [](bool) { return Modules::MasterDataDefs::LocalizeFile::Load(BuiltinDataFolder()); };
    const Zorvane::Common::LocalizedStrings table(std::move(texts));
    BattleScreenOptions options;
    options.Battle.Seed = 2;
    options.Watch = true;
    options.Frames = 900;
    std::map<std::string, std::string> shownByDevName;
    options.OnFrame = [&](eng::Engine&, long long frame) {
        if (frame % 10 != 0) return;
        auto* container = HandSetCardHUDContainer::Instance();
        if (container == nullptr) return;
        for (const auto& ref : container->handSetCardHUDs) {
            const HandSetCardHUD* card = ref.Get();
            if (card == nullptr || card->TargetCard == nullptr || !card->nameText || !card->contentWrapper->ActiveInHierarchy()) continue;
            shownByDevName[std::string(card->TargetCard->DevCardNameText())] = card->nameText->GetText();
        }
    };
    RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_GE(shownByDevName.size(), 4u);
    bool anyDiffers = false;
    for (const auto& [devName, shown] : shownByDevName) {
        const std::string key = "CardName_" + devName;
        ASSERT_TRUE(table.QueryExists(key)) << key;
        EXPECT_EQ(shown, table.Get(key)) << devName;
        anyDiffers = anyDiffers || shown != devName;
    }
    EXPECT_TRUE(anyDiffers) << "some card's table name differs from its development name";
}

}  // namespace

namespace {

// The remaining-time clock's text ("2:51"), empty while it is not there.
std::string RemainingTimeText(eng::Engine& engine) {
    auto* hud = engine.FindObjectOfType<Modules::BattleView::RemainingTimeHUD>();
    return hud != nullptr && hud->text.Get() != nullptr ? hud->text.Get()->GetText() : std::string();
}

int TextSeconds(const std::string& clock) {
    const auto colon = clock.find(':');
    if (colon == std::string::npos) return -1;
    return std::atoi(clock.substr(0, colon).c_str()) * 60 + std::atoi(clock.substr(colon + 1).c_str());
}

BattleScreenOptions CommandOptions(const std::vector<std::string>& args) {
    std::string error;
    const auto parsed = ParseBattleArgs(args, error);
    EXPECT_TRUE(parsed.has_value()) << error;
    return BattleScreenOptionsFor(parsed.value_or(BattleRunOptions{}));
}

// `zorvane battle --frames N` shows the battle at N/60 s (past the start banner's own seconds), as
// the window does on the real clock; --speed still changes the pace.
TEST(BattleScreen, OnTheVirtualClockAFrameShowsASixtiethOfASecondOfTheBattle) {
    struct Case {
        std::vector<std::string> args;
        float speed;
    };
    const Case cases[] = {
        {{"--watch", "--seed", "7", "--frames", "600"}, 1},
        {{"--seed", "7", "--frames", "600"}, 1},
        {{"--watch", "--seed", "7", "--frames", "600", "--speed", "3"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        BattleScreenOptions options = CommandOptions(c.args);
        EXPECT_EQ(options.Battle.Speed, c.speed);
        std::int32_t turnAt300 = -1, turnAt600 = -1;
        std::string clock;
        options.OnFrame = [&](eng::Engine& engine, long long frame) {
            // Only the last frame's picture matters here.
            engine.Extension<eng::SoftwareRenderer>().SetDrawsFrames(frame >= options.Frames - 1);
            auto* manager = Modules::BattleCore::BattleManager::Instance();
            const std::int32_t turn = manager != nullptr && manager->GetBackEnd() != nullptr ? manager->GetBackEnd()->CurrentTurn() : -1;
            if (frame == 300) turnAt300 = turn;
            if (frame == options.Frames) {
                turnAt600 = turn;
                clock = RemainingTimeText(engine);
            }
        };
        const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
        EXPECT_FALSE(result.Finished);
        // 300 frames of 1/60 s: 5 s of battle, 500 turns of 10 ms, times the speed.
        ASSERT_GT(turnAt300, 0) << "the battle runs by frame 300";
        EXPECT_NEAR(turnAt600 - turnAt300, 500 * c.speed, 2 * c.speed);
        if (c.speed == 1) {
            // 10 s of frames, a few of them the banner's: between 2:45 and 2:55 left.
            EXPECT_GE(TextSeconds(clock), 2 * 60 + 45) << clock;
            EXPECT_LE(TextSeconds(clock), 2 * 60 + 55) << clock;
        }
    }
}

// A watched battle of the command ends after its three minutes of frames, not before.
TEST(BattleScreen, AWatchedBattleOfTheCommandShowsItsResultOnlyAfterThreeMinutesOfFrames) {
    BattleScreenOptions options = CommandOptions({"--watch", "--seed", "1", "--frames", "12000"});
    long long finishedAt = -1;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        engine.Extension<eng::SoftwareRenderer>().SetDrawsFrames(false);
        auto* manager = Modules::BattleCore::BattleManager::Instance();
        if (finishedAt < 0 && manager != nullptr && manager->IsFinished()) {
            finishedAt = frame;
            engine.GetDevice().Quit();  // nothing more to see
        }
    };
    const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_TRUE(result.Finished) << "a battle of 3 minutes ends within 12000 frames";
    // A turn is 10 ms: 100 turns are 60 frames, and the start banner's seconds come on top.
    const long long turnFrames = result.Result.LastTurn * 60LL / 100;
    EXPECT_GE(finishedAt, turnFrames);
    EXPECT_LE(finishedAt, turnFrames + 60 * 10);
    if (result.Result.LastTurn >= 18000) {
        EXPECT_GE(finishedAt, 3 * 60 * 60);
    }
}

// Next on the result of `zorvane battle` ends the command as closing the window after the result
// does: the battle's lines, and no screen the command does not have.
TEST(BattleScreen, NextOnTheCommandsResultEndsTheCommandAsClosingTheWindowDoes) {
    BattleScreenOptions options = CommandOptions({"--watch", "--seed", "1", "--speed", "10", "--frames", "4000"});
    long long tappedAt = -1;
    bool down = false;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        engine.Extension<eng::SoftwareRenderer>().SetDrawsFrames(false);
        auto* screen = Modules::BattleView::BattleScene::Instance();
        if (screen == nullptr || screen->resultNextButton == nullptr || !screen->resultNextButton->ActiveInHierarchy()) return;
        const auto* rect = screen->resultNextButton->GetComponent<eng::RectTransform>();
        ASSERT_NE(rect, nullptr);
        // One touch a frame: pressed, then lifted on the button.
        engine.Extension<eng::EventSystem>().QueueTouch(0, down ? eng::TouchPhase::Ended : eng::TouchPhase::Began,
                                                        eng::ScreenCenterOf(*rect));
        down = !down;
        if (tappedAt < 0) tappedAt = frame;
    };
    testing::internal::CaptureStderr();
    const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_GE(tappedAt, 0) << "the result's Next never showed";
    EXPECT_TRUE(result.Finished);
    EXPECT_LT(result.Frames, options.Frames) << "Next left the command running";
    EXPECT_LT(result.Frames, tappedAt + 60 * 5);
    EXPECT_EQ(log.find("cannot be loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

}  // namespace

namespace {

bool Finite(eng::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A screen with no height (a minimised window), then one pixel, then its full size again: the
// layout stays as it was while there is nothing to lay out, the next real size lays it out anew,
// and a drag from the hand plays its card as before.
TEST(BattleScreen, AZeroSizedScreenLeavesTheLayoutAndTheNextRealSizeLaysItOutAnew) {
    const Modules::BattleInterface::FieldPosition target{30, 8};
    BattleScreenOptions options;
    options.Battle.Seed = 7;
    options.Battle.Speed = 2;
    options.Frames = 420;
    long long shrunkAt = -1;
    std::int32_t draggedCard = -1;
    std::vector<std::int32_t> usedCards;
    Modules::Common::Connection used;
    std::string notFinite;
    eng::Vector2 from, to;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        auto* manager = Modules::BattleCore::BattleManager::Instance();
        auto* screen = Modules::BattleView::BattleScene::Instance();
        if (screen == nullptr || screen->ChosenHandsPanel() == nullptr || manager == nullptr || !manager->IsPlay()) return;
        if (shrunkAt < 0) {
            const auto cards = LocalCards(*screen);
            const bool covered = std::any_of(cards.begin(), cards.end(), [](const HandSetCardHUD* c) {
                return c->TargetCard != nullptr && c->LastUseable();
            });
            if (!covered) return;
            shrunkAt = frame;
        }
        const long long step = frame - shrunkAt;
        auto& device = engine.GetDevice();
        if (step == 0) device.SetScreenSize(1334, 0);
        if (step == 1) device.SetScreenSize(1334, 1);
        if (step == 2) device.SetScreenSize(1334, 750);
        if (step < 4) return;
        // Back at full size: every card of the hand sits at a real place.
        for (const HandSetCardHUD* c : LocalCards(*screen)) {
            for (const eng::Vector3& corner : c->GetGameObject().GetComponent<eng::RectTransform>()->GetWorldCorners()) {
                if (!Finite(corner) && notFinite.empty()) notFinite = c->GetGameObject().Name() + " at frame " + std::to_string(frame);
            }
        }
        auto& events = engine.Extension<eng::EventSystem>();
        if (step == 4) {
            const HandSetCardHUD* card = nullptr;
            for (const HandSetCardHUD* c : LocalCards(*screen)) {
                if (c->TargetCard != nullptr && c->LastUseable()) {
                    card = c;
                    break;
                }
            }
            ASSERT_NE(card, nullptr);
            draggedCard = card->TargetCard->CardId;
            from = eng::ScreenCenterOf(*card->GetGameObject().GetComponent<eng::RectTransform>());
            const eng::Vector3 cell = screen->battleFieldCamera->WorldToScreenPoint(
                screen->GetPositionConverter()->ToWorldPosition(target, {0, 0}));
            to = {cell.x, cell.y};
            used = manager->GetBackEnd()->OnUseHand.Connect([&usedCards](std::int32_t player, std::int32_t card, std::int32_t, std::int32_t) {
                if (player == 0) usedCards.push_back(card);
            });
            events.QueueTouch(0, eng::TouchPhase::Began, from);
        } else if (step <= 8) {
            const float t = static_cast<float>(step - 4) / 4;
            events.QueueTouch(0, eng::TouchPhase::Moved, from + (to - from) * t);
        } else if (step == 9) {
            events.QueueTouch(0, eng::TouchPhase::Ended, to);
        }
    };
    const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_GE(shrunkAt, 0) << "the hand never held a card the energy covered";
    EXPECT_EQ(notFinite, "");
    EXPECT_EQ(result.PersonCardsPlayed, 1);
    ASSERT_EQ(usedCards.size(), 1u);
    EXPECT_EQ(usedCards[0], draggedCard);
}

}  // namespace

namespace {

using Box = std::pair<eng::Vector2, eng::Vector2>;

bool Overlap(const Box& a, const Box& b) {
    return a.first.x < b.second.x && b.first.x < a.second.x && a.first.y < b.second.y && b.first.y < a.second.y;
}

std::string Describe(const Box& b) {
    std::ostringstream out;
    out << "(" << b.first.x << "," << b.first.y << ")-(" << b.second.x << "," << b.second.y << ")";
    return out.str();
}

template <class T>
std::vector<std::pair<std::string, Box>> ShownBoxes(const eng::GameObject& root) {
    std::vector<std::pair<std::string, Box>> boxes;
    for (const T* c : root.GetComponentsInChildren<T>()) {
        if (!c->GetGameObject().ActiveInHierarchy()) continue;
        if (const auto* rect = c->GetGameObject().template GetComponent<eng::RectTransform>()) {
            boxes.emplace_back(TestSupport::ObjectPath(c->GetGameObject()), ScreenBox(*rect));
        }
    }
    return boxes;
}

// The result says how the battle ended for the local side in the table's words, its way on carries
// its caption, and the name plates lie under the blur with the field: nothing of them stays sharp.
TEST(BattleScreen, TheResultNamesTheOutcomeItsNextButtonIsCaptionedAndThePlatesLieUnderTheBlur) {
    Zorvane::Common::LocalizationServices texts;
    texts.Reader = [](bool) { return Modules::MasterDataDefs::LocalizeFile::Load(BuiltinDataFolder()); };
    const Zorvane::Common::LocalizedStrings table(std::move(texts));
    BattleScreenOptions options;
    options.Battle.Seed = 1;
    options.Battle.Speed = 10;
    options.Watch = true;
    // Three minutes at ten times the pace, then the result's blur (3 s) and its fade.
    options.Frames = 1500;
    std::string outcome, next, retire;
    int plateContrast = -1;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        auto* screen = Modules::BattleView::BattleScene::InstanceNoWarn();
        if (screen == nullptr) return;
        if (eng::Transform* button = screen->GetTransform().Find("HUD/ReturnButton/Caption")) {
            if (auto* t = button->GetGameObject().GetComponent<eng::Text>(); t != nullptr && button->GetGameObject().ActiveInHierarchy()) {
                retire = t->GetText();
            }
        }
        if (frame != options.Frames) return;
        for (const auto& shown : TestSupport::ShownTexts(engine)) {
            if (shown.Path.ends_with("BattleResult/Outcome")) outcome = shown.Content;
            if (shown.Path.ends_with("NextButton/Caption")) next = shown.Content;
        }
        // The plate's box on the picture: the largest step between neighbouring pixels.
        eng::Transform* plate = screen->GetTransform().Find("HUD/PlayerDescriptionHUD0");
        ASSERT_NE(plate, nullptr);
        const auto [lower, upper] = ScreenBox(*plate->GetGameObject().GetComponent<eng::RectTransform>());
        const int w = engine.GetDevice().ScreenWidth(), h = engine.GetDevice().ScreenHeight();
        eng::Texture2D pixels(w, h);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(pixels, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
        plateContrast = 0;
        for (int y = std::max(0, static_cast<int>(lower.y)); y < std::min(h, static_cast<int>(upper.y)); ++y) {
            for (int x = std::max(1, static_cast<int>(lower.x)); x < std::min(w, static_cast<int>(upper.x)); ++x) {
                const eng::Color32 a = pixels.GetPixel(x - 1, y), b = pixels.GetPixel(x, y);
                plateContrast = std::max({plateContrast, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        }
    };
    const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_TRUE(result.Finished);
    const char* key = result.Result.WinnerTeamId == 0 ? "Battle_Victory" : result.Result.WinnerTeamId == 1 ? "Battle_Defeat" : "Battle_Draw";
    EXPECT_EQ(outcome, table.Get(key));
    EXPECT_NE(outcome, key);
    EXPECT_EQ(next, table.Get("Battle_Next"));
    EXPECT_NE(next, "Battle_Next");
    EXPECT_EQ(retire, table.Get("Battle_RetireTitle"));
    // A sharp white text on the dark plate steps by far more than this; the blurred one by little.
    EXPECT_GE(plateContrast, 0);
    EXPECT_LT(plateContrast, 48);
}

// Four players: the others' hands, next cards and gauges leave the enemies' name plates clear,
// every part of a plate stays inside it, and the partner's hand leaves the own towers clear.
TEST(BattleScreen, FourPlayersHandsLeaveThePlatesAndTheTowersClear) {
    BattleScreenOptions options;
    options.Battle.Seed = 7;
    options.Battle.Players = 4;
    options.Watch = true;
    options.Frames = 240;
    bool checked = false;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        if (frame != options.Frames) return;
        auto* screen = Modules::BattleView::BattleScene::Instance();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->ChosenHandsPanel(), nullptr);
        const eng::GameObject& panel = screen->ChosenHandsPanel()->GetGameObject();
        std::vector<std::pair<std::string, Box>> plates;
        for (const char* name : {"HUD/PlayerDescriptionHUD0", "HUD/PlayerDescriptionHUD1"}) {
            eng::Transform* plate = screen->GetTransform().Find(name);
            ASSERT_NE(plate, nullptr);
            ASSERT_TRUE(plate->GetGameObject().ActiveInHierarchy()) << name;
            const Box box = ScreenBox(*plate->GetGameObject().GetComponent<eng::RectTransform>());
            plates.emplace_back(name, box);
            for (const auto& [part, inner] : ShownBoxes<eng::Graphic>(plate->GetGameObject())) {
                EXPECT_TRUE(inner.first.x >= box.first.x - 0.5f && inner.second.x <= box.second.x + 0.5f &&
                            inner.first.y >= box.first.y - 0.5f && inner.second.y <= box.second.y + 0.5f)
                    << part << " " << Describe(inner) << " outside its plate " << Describe(box);
            }
        }
        std::vector<std::pair<std::string, Box>> others;
        for (const char* row : {"EnemyHands0", "EnemyHands1", "PartnerHands", "NextCardHUD1", "NextCardHUD2", "NextCardHUD3",
                                "PartnerEnergyHUD", "EnemyEnergyHUD0", "EnemyEnergyHUD1"}) {
            eng::Transform* object = panel.GetTransform().Find(row);
            ASSERT_NE(object, nullptr) << row;
            for (auto& shown : ShownBoxes<eng::Graphic>(object->GetGameObject())) others.push_back(std::move(shown));
        }
        ASSERT_GT(others.size(), 12u);
        for (const auto& [name, plate] : plates) {
            for (const auto& [part, box] : others) {
                EXPECT_FALSE(Overlap(plate, box)) << part << " " << Describe(box) << " covers " << name << " " << Describe(plate);
            }
        }
        // The own towers: where the field camera shows each of their cells, with the stand-in's
        // extent around it, and their point labels.
        std::vector<Box> towers;
        for (const auto* follower : screen->GetGameObject().GetComponentsInChildren<Modules::BattleView::CardFollowerUIBase>()) {
            const auto* view = follower->UnitBehaviour();
            const bool tower = dynamic_cast<const Modules::BattleView::FortFollowerUI*>(follower) != nullptr ||
                               dynamic_cast<const Modules::BattleView::KingFollowerUI*>(follower) != nullptr;
            if (!tower || view == nullptr || follower->IsEnemy() || !follower->GetGameObject().ActiveInHierarchy()) continue;
            const auto* rect = follower->GetGameObject().GetComponent<eng::RectTransform>();
            if (rect == nullptr) continue;
            const Box label = ScreenBox(*rect);
            const eng::Vector2 at = eng::WorldToScreenPoint(screen->battleFieldCamera, view->GetTransform().Position());
            constexpr float Reach = 45;  // half a stand-in tower's width in pixels, and more
            towers.push_back({{std::min(label.first.x, at.x - Reach), std::min(label.first.y, at.y - Reach)},
                              {std::max(label.second.x, at.x + Reach), std::max(label.second.y, at.y + Reach)}});
        }
        ASSERT_GE(towers.size(), 3u) << "the own king and two forts";
        eng::Transform* partner = panel.GetTransform().Find("PartnerHands");
        for (const auto& [part, box] : ShownBoxes<eng::Graphic>(partner->GetGameObject())) {
            for (const Box& tower : towers) EXPECT_FALSE(Overlap(tower, box)) << part << " " << Describe(box) << " covers a tower " << Describe(tower);
        }
        // The partner's name: clear of the own next card, and read on a dark ground (white on the
        // card's green is what a person could not read).
        eng::Transform* tag = screen->GetTransform().Find("HUD/TagPartnerHUD");
        ASSERT_NE(tag, nullptr);
        ASSERT_TRUE(tag->GetGameObject().ActiveInHierarchy());
        eng::Transform* nameObject = tag->Find("PlayerName");
        ASSERT_NE(nameObject, nullptr);
        EXPECT_FALSE(nameObject->GetGameObject().GetComponent<eng::Text>()->GetText().empty());
        const Box name = ScreenBox(*nameObject->GetGameObject().GetComponent<eng::RectTransform>());
        const eng::GameObject* ownNext = nullptr;
        for (const auto* rect : screen->GetGameObject().GetComponentsInChildren<eng::RectTransform>()) {
            if (rect->GetGameObject().Name() == "NextCardHUD0") ownNext = &rect->GetGameObject();
        }
        ASSERT_NE(ownNext, nullptr);
        for (const auto& [part, box] : ShownBoxes<eng::Graphic>(*ownNext)) {
            EXPECT_FALSE(Overlap(name, box)) << part << " " << Describe(box) << " lies under the partner's name " << Describe(name);
        }
        const int w = engine.GetDevice().ScreenWidth(), h = engine.GetDevice().ScreenHeight();
        eng::Texture2D pixels(w, h);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(pixels, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
        int dark = 0, all = 0;
        for (int y = std::max(0, static_cast<int>(name.first.y)); y < std::min(h, static_cast<int>(name.second.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(name.first.x)); x < std::min(w, static_cast<int>(name.second.x)); ++x) {
                const eng::Color32 p = pixels.GetPixel(x, y);
                dark += p.r + p.g + p.b < 3 * 90 ? 1 : 0;
                ++all;
            }
        }
        ASSERT_GT(all, 0);
        EXPECT_GT(dark * 2, all) << dark << " of " << all << " pixels under the partner's name are dark";
        checked = true;
    };
    RunBattleScreen(options, BuiltinDataFolder());
    EXPECT_TRUE(checked);
}

}  // namespace

namespace {

// Over a whole battle (the start banner, the play, the result) no shown text is a text key, and a
// refused card's toast leaves after its clip's time, in play and with the result on show.
TEST(BattleScreen, OverAWholeBattleNoTextShowsItsKeyAndAToastLeavesAfterItsTime) {
    Zorvane::Common::LocalizationServices texts;
    texts.Reader = [](bool) { return Modules::MasterDataDefs::LocalizeFile::Load(BuiltinDataFolder()); };
    const Zorvane::Common::LocalizedStrings table(std::move(texts));
    const std::string refusal = table.Get("Message_LackMagicPower");
    BattleScreenOptions options;
    options.Battle.Seed = 1;
    options.Battle.Speed = 10;
    options.Watch = true;
    // Three minutes at ten times the pace, then the result's blur and fade, with room to spare.
    options.Frames = 1500;
    std::vector<long long> toastFrames;
    std::vector<TestSupport::ShownText> raw;
    // Frames sampled before the play, in it and with the result on show.
    int early = 0, playing = 0, over = 0;
    bool askedOverResult = false;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        auto* manager = Modules::BattleCore::BattleManager::Instance();
        const bool finished = manager != nullptr && manager->IsFinished();
        if (frame == 60 || (finished && !askedOverResult)) {
            Modules::BattleView::ShowCardUseRefusal({}, Modules::BattleView::CardUseInputHandler::LackMagicPowerKey);
            askedOverResult = askedOverResult || finished;
        }
        for (const auto& text : TestSupport::ShownTexts(engine)) {
            if (text.Content == refusal || text.Content == "Message_LackMagicPower") {
                toastFrames.push_back(frame);
                break;
            }
        }
        if (frame % 2 != 0) return;
        (finished ? over : manager != nullptr && manager->IsPlay() ? playing : early) += 1;
        for (auto& text : TestSupport::RawKeyTexts(engine, [&table](std::string_view key) { return table.QueryExists(key); })) {
            if (std::none_of(raw.begin(), raw.end(), [&](const auto& r) { return r.Path == text.Path && r.Content == text.Content; })) {
                raw.push_back(std::move(text));
            }
        }
    };
    const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_TRUE(result.Finished);
    EXPECT_GT(early, 0);
    EXPECT_GT(playing, 0);
    EXPECT_GT(over, 30) << "the result was on show for too few frames";
    for (const auto& text : raw) ADD_FAILURE() << text.Path << " shows \"" << text.Content << "\"";
    // A frame is 1/60 s of the screen's own time; half a second's slack.
    const Modules::PopupMessageClip clip;
    const long long lasting = static_cast<long long>((clip.Length() + 0.5f) * 60);
    EXPECT_TRUE(askedOverResult);
    ASSERT_FALSE(toastFrames.empty()) << "the toast never showed";
    long long from = toastFrames.front();
    for (std::size_t i = 1; i <= toastFrames.size(); ++i) {
        if (i == toastFrames.size() || toastFrames[i] != toastFrames[i - 1] + 1) {
            EXPECT_LE(toastFrames[i - 1] - from + 1, lasting) << "a toast shown from frame " << from << " stayed until frame " << toastFrames[i - 1];
            if (i < toastFrames.size()) from = toastFrames[i];
        }
    }
}

}  // namespace

namespace {

// The preview of a dragged hand card on the software surface: it stands out over the own and the
// enemy's paint, follows the pointer onto a cell that refuses the card with a refusal look, and
// draws its cost once.
TEST(BattleScreen, TheDragPreviewStandsOutOnBothSidesFollowsThePointerAndShowsARefusal) {
    BattleScreenOptions options;
    options.Battle.Seed = 7;
    options.Battle.Speed = 1;
    options.Frames = 600;
    // Low on the own side, then on the enemy's side (where a unit card cannot go) between its
    // towers, with the pointer off the field in between.
    const Modules::BattleInterface::FieldPosition own{20, 8}, enemy{80, 24};
    using Input = Modules::BattleView::CardUseInputHandler::PendingInput;
    Input* input = nullptr;
    long long startAt = -1;
    std::unique_ptr<eng::Texture2D> before;
    // Per side: the share of the pointer's cell box whose brightness the preview moved by a lot.
    double standsOut[2] = {-1, -1};
    bool refused[2] = {true, false};
    float followerMiss = -1;
    int playFrames = 0;
    std::vector<std::string> overlapping;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        auto* manager = Modules::BattleCore::BattleManager::Instance();
        auto* screen = Modules::BattleView::BattleScene::InstanceNoWarn();
        // A frame's hook reads the picture the frame before drew: ten frames into the play the
        // cameras have drawn the field.
        if (manager == nullptr || screen == nullptr || !manager->IsPlay() || startAt == -2 || ++playFrames < 10) return;
        auto* handler = screen->cardUseInputHandler;
        const int w = engine.GetDevice().ScreenWidth(), h = engine.GetDevice().ScreenHeight();
        auto picture = [&] {
            auto pixels = std::make_unique<eng::Texture2D>(w, h);
            engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(*pixels, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
            return pixels;
        };
        auto point = [&](Modules::BattleInterface::FieldPosition cell) {
            const eng::Vector3 p = screen->battleFieldCamera->WorldToScreenPoint(screen->GetPositionConverter()->ToWorldPosition(cell, {0, 0}));
            return eng::Vector2{p.x, p.y};
        };
        auto lum = [](eng::Color32 p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; };
        auto measure = [&](Modules::BattleInterface::FieldPosition cell, int side) {
            const auto now = picture();
            const eng::Vector2 at = point(cell);
            int moved = 0, all = 0;
            for (int y = static_cast<int>(at.y) - 20; y <= static_cast<int>(at.y) + 20; ++y) {
                for (int x = static_cast<int>(at.x) - 20; x <= static_cast<int>(at.x) + 20; ++x) {
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    moved += std::abs(lum(now->GetPixel(x, y)) - lum(before->GetPixel(x, y))) >= 64 ? 1 : 0;
                    ++all;
                }
            }
            standsOut[side] = all > 0 ? static_cast<double>(moved) / all : 0;
            auto* follower = handler->GhostFollower.Get();
            refused[side] = follower != nullptr && follower->IsRefused();
            // The shown texts of the overlay: each in a place of its own.
            std::vector<std::pair<std::string, Box>> texts;
            if (follower != nullptr && follower->GetGameObject().ActiveInHierarchy()) {
                texts = ShownBoxes<eng::Text>(follower->GetGameObject());
                if (side == 1) {
                    const eng::Vector2 f = eng::WorldToScreenPoint(screen->movingCanvasCamera, follower->GetTransform().Position());
                    followerMiss = std::hypot(f.x - at.x, f.y - at.y);
                }
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                for (std::size_t j = i + 1; j < texts.size(); ++j) {
                    if (Overlap(texts[i].second, texts[j].second)) overlapping.push_back(texts[i].first + " over " + texts[j].first);
                }
            }
        };
        if (startAt < 0) {
            auto* container = HandSetCardHUDContainer::Instance();
            ASSERT_NE(container, nullptr);
            for (const HandSetCardHUD* c : LocalCards(*screen)) {
                if (c->TargetCard != nullptr && c->TargetCard->Type == Zorvane::JsonSchema::CardType::UnitGround) {
                    container->SelectedCard = c->TargetCard;
                    break;
                }
            }
            ASSERT_NE(container->SelectedCard, nullptr);
            before = picture();
            input = handler->StartInput(point(own));
            ASSERT_NE(input, nullptr);
            startAt = frame;
        } else if (frame == startAt + 2) {
            measure(own, 0);
            input->SetPosition({static_cast<float>(w) / 2, static_cast<float>(h) - 2});
        } else if (frame == startAt + 3) {
            // The picture just before, so that what moves on the field meanwhile counts for little.
            before = picture();
            input->SetPosition(point(enemy));
        } else if (frame == startAt + 5) {
            measure(enemy, 1);
            startAt = -2;
        }
    };
    RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_EQ(startAt, -2) << "the drag never ran";
    // A fifth of the cell's box or more changes its brightness by a quarter of the range.
    EXPECT_GE(standsOut[0], 0.2) << "on the own side";
    EXPECT_GE(standsOut[1], 0.2) << "on the enemy's side";
    EXPECT_FALSE(refused[0]) << "the own cell takes the card";
    EXPECT_TRUE(refused[1]) << "the enemy's cell refuses a unit";
    EXPECT_GE(followerMiss, 0) << "the overlay left with the pointer";
    EXPECT_LT(followerMiss, 20) << "the overlay stays with the pointer";
    for (const auto& o : overlapping) ADD_FAILURE() << o;
}

}  // namespace

namespace {

// The painted field's pieces meet without a gap: inside the own starting area, away from its
// towers, no pixel of the stage or of the empty screen shows between them.
TEST(BattleScreen, ThePaintedAreaShowsNoSeamBetweenItsPieces) {
    BattleScreenOptions options;
    options.Battle.Seed = 7;
    options.Watch = true;
    options.Frames = 600;
    int gaps = -1, all = 0, playFrames = 0;
    options.OnFrame = [&](eng::Engine& engine, long long) {
        // Early in the play, before any unit walks there. A frame's hook reads the picture the
        // frame before drew: the first frames of the play follow frames with the cameras off.
        auto* manager = Modules::BattleCore::BattleManager::Instance();
        auto* screen = Modules::BattleView::BattleScene::InstanceNoWarn();
        if (gaps >= 0 || manager == nullptr || screen == nullptr || !manager->IsPlay() || ++playFrames < 10) return;
        auto point = [&](Modules::BattleInterface::FieldPosition cell) {
            const eng::Vector3 p = screen->battleFieldCamera->WorldToScreenPoint(screen->GetPositionConverter()->ToWorldPosition(cell, {0, 0}));
            return eng::Vector2{p.x, p.y};
        };
        // The own side's upper left corner, left of its upper fort, inside its border line.
        eng::Vector2 a = point({1, 36}), b = point({11, 28});
        a = {a.x + 7, a.y - 7};
        const int w = engine.GetDevice().ScreenWidth(), h = engine.GetDevice().ScreenHeight();
        eng::Texture2D pixels(w, h);
        engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(pixels, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
        gaps = 0;
        for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y) {
            for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
                const eng::Color32 p = pixels.GetPixel(x, y);
                // Inside the border all is the own fill; a gap shows what lies under the paint.
                const eng::Color32 fill = eng::Color32::From(Modules::BattleView::PaintFieldAtlasColors{}.PlayerFill);
                gaps += std::abs(p.r - fill.r) <= 10 && std::abs(p.g - fill.g) <= 10 && std::abs(p.b - fill.b) <= 10 ? 0 : 1;
                ++all;
            }
        }
    };
    RunBattleScreen(options, BuiltinDataFolder());
    EXPECT_GT(all, 500);
    EXPECT_EQ(gaps, 0) << "of " << all << " pixels";
}

}  // namespace
