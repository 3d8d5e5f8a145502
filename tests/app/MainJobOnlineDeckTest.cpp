// The deck screen through the program against the loopback game API and resource servers: a deck
// edit is the player's at once and is sent afterwards; when the server refuses it, the fatal
// dialog leads back to the title, whose next login brings the server's deck.

#include "ProgramTest.h"
#include "ScreenTrail.h"
#include "app/Cli.h"
#include "app/MainJob.h"
#include "collection/DeckScene.h"
#include "foundation/Clock.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "home/HomeScene.h"
#include "json/JsonMapper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "playerdata/PlayerDataManager.h"
#include "schema/PlayerDeckAndCard.h"
#include "support/GameApiServer.h"
#include "support/ResourceServer.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;

// Copies the card ids out of the player data as it stands at the moment of the call, so the test
// can compare the deck after the edit, under the dialog and after the second login. No manager, no
// player data or no deck gives an empty list, which then fails the comparison instead of crashing
// the run.
std::vector<std::int32_t> FirstDeck() {
    std::vector<std::int32_t> ids;
    auto* manager = Modules::PlayerDataManager::Instance();
    if (manager == nullptr || !manager->PlayerData || manager->PlayerData->Deck.empty()) return ids;
    for (const auto& card : manager->PlayerData->Deck[0].Cards) ids.push_back(card.CardId);
    return ids;
}

eng::Vector2 Centre(const eng::GameObject& object) { return eng::ScreenCenterOf(*object.GetComponent<eng::RectTransform>()); }

class MainJobOnlineDeck : public AppTesting::ProgramTest {};

// The frame callback is a small state machine: drag a card, read the edited deck, let the waiting
// save go out, answer the dialog, wait for the second login. Each step copies what it saw into a
// local, and the comparisons run after RunMainJob has returned.
TEST_F(MainJobOnlineDeck, ARefusedDeckSaveKeepsTheEditUntilTheNextLoginBringsTheServersDeck) {
    TestSupport::GameApiServer api;
    TestSupport::ResourceServer resources;
    ASSERT_TRUE(api.Running());
    ASSERT_TRUE(resources.Running());
    ASSERT_GT(resources.Tree("dir " + (fs::path(ZV_PROGRAM_DATA) / "mirror" / "data").string()), 0);
    api.Defaults(R"({"resource_version_client":"builtin","resource_version":"server-v1"})");
    const std::vector<std::int32_t> served = {2, 3, 5, 6, 9, 10, 11, 13};
    // The same eight cards are written twice: as deck entries by card id, and as owned records
    // with ids from 100 up. Card 6, at index 3, is therefore record 103, so the two kinds of id
    // cannot be mistaken for each other in the sent request.
    std::string deck, owned;
    for (std::size_t i = 0; i < served.size(); ++i) {
        deck += (i ? "," : "") + std::string(R"({"card_id":)") + std::to_string(served[i]) + R"(,"level":1})";
        owned += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(100 + i) + R"(,"card_id":)" + std::to_string(served[i]) +
                 R"(,"level":1,"count":1})";
    }
    // Four empty chest slots: with every slot taken, home would first ask about the full chest book.
    const std::string login = R"({"meta":{"player_id":7},"extra":{"access_token":"fresh-secret","player_data":{)"
                              R"("player":{"id":7,"name":"Demo","rank":5,"experience":420,"rating_point":1000,"active_deck_no":1},)"
                              R"("chest_slots":[{"slot_no":1,"chest_id":null},{"slot_no":2,"chest_id":null},)"
                              R"({"slot_no":3,"chest_id":null},{"slot_no":4,"chest_id":null}],)"
                              R"("deck":[{"deck_no":1,"cards":[)" + deck + R"(]}],"cards":[)" + owned + "]}}}";
    // Two answers, because the run logs in once at the start and once after the refusal. Both
    // carry the same deck, so a deck that still shows the edit after the second login did not come
    // from the server.
    api.Script("/player_login", "[" + login + "," + login + "]");
    api.Script("/player_deck_set", R"([{"status":500,"json":{"status":500,"reason":"500_1","message":"refused"}}])");

    fs::create_directories(dir);
    std::ofstream(dir / "account") << "7:stored-secret\n";
    fs::permissions(dir / "account", fs::perms::owner_read | fs::perms::owner_write);
    MainJobOptions options;
    options.DataDir = dir / "data";
    options.ApiServer = api.Url("http") + "/api";
    options.ResourceServer = resources.Root();
    options.AccountFile = dir / "account";
    options.Open = "deck";

    enum class Step { Swap, Edited, Refused, Title, Done } step = Step::Swap;
    // Touches waiting to be fed to the engine, one for each frame.
    std::deque<std::pair<eng::TouchPhase, eng::Vector2>> touches;
    std::vector<std::int32_t> edited, sent, kept, afterLogin;
    std::vector<std::string> seen;
    int frames = 0;
    int dialogFrames = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock& clock, bool arrived) {
        if (!arrived) return true;
        // Frames are counted from arrival. When the bound ends the run, step is not yet Done, and
        // the assertion after the run reports it with the screens seen.
        if (++frames > 60 * 120) return false;  // a bound on the run
        // Room enough for a finger: the headless screen is a thumbnail.
        if (frames == 1) engine.GetDevice().SetScreenSize(1334, 750);
        AppTesting::NoteScreen(seen);
        // Pending touches go out before any step runs. Swap moves on to Edited as soon as it has
        // queued its drag, but the body of Edited has to wait until all six touches are delivered.
        if (!touches.empty()) {
            engine.Extension<eng::EventSystem>().QueueTouch(0, touches.front().first, touches.front().second);
            touches.pop_front();
            return true;
        }
        auto* controller = Modules::SceneController::Instance();
        // No step acts while a scene change is running or queued.
        if (controller->IsBusy() || controller->QueueCount() > 0) return true;
        switch (step) {
            case Step::Swap: {
                auto* screen = Modules::Collection::DeckScene::Instance();
                // The touch points are taken from the icons' current places, so the cards must be
                // set first, and the first nine frames pass untouched because frame 1 changes the
                // screen size.
                if (screen == nullptr || !screen->IsSetCardComplete() || frames < 10) return true;
                // The first deck card onto the fourth.
                const eng::Vector2 from = Centre(screen->DeckCardIcons[0]->GetGameObject());
                const eng::Vector2 to = Centre(screen->DeckCardIcons[3]->GetGameObject());
                touches.push_back({eng::TouchPhase::Began, from});
                // The moves lie at a quarter, a half, three quarters and the whole of the way, so
                // the finger is already over the target card when it lifts.
                for (int i = 1; i <= 4; ++i) touches.push_back({eng::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / 4)});
                touches.push_back({eng::TouchPhase::Ended, to});
                step = Step::Edited;
                return true;
            }
            case Step::Edited:
                // Read before the clock is moved, so this is the edit as the client holds it ahead
                // of the save.
                edited = FirstDeck();
                // The save waits in the queue for more edits; past its wait it leaves.
                clock.Advance(Modules::Common::TimeSpan::FromSeconds(31));
                step = Step::Refused;
                return true;
            case Step::Refused: {
                auto* dialog = dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject());
                if (dialog == nullptr) return true;
                // Tapped once its opening has played.
                if (dialogFrames++ < 60) return true;
                // Ids from each save request are appended to one list, so a second save would make
                // it longer than the expected eight.
                for (const auto& r : api.Requests()) {
                    if (r.path != "/player_deck_set") continue;
                    const auto body = Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::PlayerDeckSetRequest>(r.body);
                    for (const auto& card : body.Deck.at(0).Cards) sent.push_back(card.Id);
                }
                // Taken while the dialog is still open: it shows whether the refusal alone changed
                // the deck.
                kept = FirstDeck();
                // The dialog may show one button or a pair; the first active one is tapped, with
                // press and release at the same point on successive frames.
                for (const auto* button : {dialog->Button1.Get(), dialog->Button2_1.Get(), dialog->Button2_2.Get()}) {
                    if (button != nullptr && button->GetGameObject().ActiveInHierarchy()) {
                        const eng::Vector2 at = Centre(button->GetGameObject());
                        touches.push_back({eng::TouchPhase::Began, at});
                        touches.push_back({eng::TouchPhase::Ended, at});
                        break;
                    }
                }
                step = Step::Title;
                return true;
            }
            case Step::Title:
                // The login count is needed as well as the screen name: home reached before the
                // second login would still hold the edited deck.
                if (seen.back() != "HomeScene" || api.Count("/player_login") < 2) return true;
                afterLogin = FirstDeck();
                step = Step::Done;
                return false;
            case Step::Done:
                return false;
        }
        return false;
    };
    std::ostringstream out, err;
    const int code = RunMainJob(options, out, err);
    EXPECT_EQ(code, ExitOk) << out.str() << err.str();
    ASSERT_EQ(step, Step::Done) << testing::PrintToString(seen) << "\n" << out.str() << err.str();
    // The edit was the player's at once; the refusal did not take it back; the next login did.
    EXPECT_EQ(edited, (std::vector<std::int32_t>{6, 3, 5, 2, 9, 10, 11, 13}));
    // The edited deck in record ids: card 6 now comes first as 103, card 2 sits fourth as 100, and
    // the other six keep their places.
    EXPECT_EQ(sent, (std::vector<std::int32_t>{103, 101, 102, 100, 104, 105, 106, 107}));  // owned-record ids
    EXPECT_EQ(kept, edited);
    EXPECT_EQ(afterLogin, served);
    EXPECT_EQ(api.Count("/player_deck_set"), 1);
    EXPECT_EQ(api.Count("/player_login"), 2);
}

}  // namespace
