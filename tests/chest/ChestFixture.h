#pragma once
// The chest popups in the home screen's test frame, on a full-size screen so that taps go through
// the engine's pointer delivery; the chest hooks record what they are asked.

#include "chest/ChestDialogs.h"
#include "chest/ChestServices.h"
#include "frame/CountingTimeText.h"
#include "home/HomeFixture.h"

#include <sstream>

namespace ChestTesting {

using namespace HomeTesting;
using Modules::Chest::ChestDialog;
using Modules::Chest::ChestOpenDialogScene;
using Modules::Chest::ChestServices;

class ChestTest : public HomeTest {
protected:
    ChestTest() {
        screenWidth = 1334;
        screenHeight = 750;
    }
    void SetUp() override {
        HomeTest::SetUp();
        ChestServices::Reset();
        auto& s = ChestServices::Current();
        s.NextStatusDetail = [this](std::int32_t step) { events.push_back("step " + std::to_string(step)); };
        s.PlaySe = [this](std::string_view id) -> std::optional<std::uint32_t> {
            events.push_back("se " + std::string(id));
            return 77u;
        };
        s.StopSound = [this](std::uint32_t sound) { events.push_back("stop " + std::to_string(sound)); };
        s.SetBgmVolume = [this](float f) {
            std::ostringstream out;
            out << "bgm " << f;
            events.push_back(out.str());
        };
        s.DecreaseBgmVolume = [] { return 0.25f; };
        s.ResumeAudio = [this] { events.push_back("resume audio"); };
        s.CardSprite = [](std::string_view) { return std::shared_ptr<eng::Sprite>(); };
        Common::CountingTimeTextServices::Current().PlayerGems = [this] { return std::int64_t{Store().Gem()}; };
        MenuServices::Current().OpenShop = [this](ShopElements e) { events.push_back("shop " + std::to_string(static_cast<int>(e))); };
    }
    void TearDown() override {
        ChestServices::Reset();
        Common::CountingTimeTextServices::Current() = {};
        HomeTest::TearDown();
    }

    double Time() const { return engine.GetTime().UnscaledTimeSinceStart(); }
    // Small frames until the popup in front is set up and the frame rests.
    void Rest() {
        for (int i = 0; i < 200 && (Controller().IsBusy() || Controller().QueueCount() > 0 || Controller().PopupAnimating()); ++i) {
            Frames(1, 0.02f);
        }
    }
    // Frames of `delta` until `seconds` have passed since `from`.
    void StepUntil(double from, double seconds, float delta = 0.05f) {
        while (Time() - from < seconds - 1e-6) Frames(1, delta);
    }
    void Own(std::vector<JS::PlayerCard> cards) { Store().UpdateCards(cards); }
    static JS::PlayerCard Card(std::int32_t cardId, std::int32_t level, std::int32_t count) {
        JS::PlayerCard card;
        card.Id = 500 + cardId;
        card.CardId = cardId;
        card.Level = level;
        card.Count = count;
        return card;
    }
    void Tap(const eng::GameObject& o) { pointer.TapObject(o); }

    eng::PointerDriver pointer{engine, 0.02f};
};

// Changes a master row for one test and puts it back: the sample data has no row of that shape.
template <class Row, class F>
class MasterPatch {
public:
    MasterPatch(const Row* row, F change) : _row(const_cast<Row*>(row)), _saved(*row) { change(*_row); }
    ~MasterPatch() { *_row = _saved; }
    MasterPatch(const MasterPatch&) = delete;
    MasterPatch& operator=(const MasterPatch&) = delete;

private:
    Row* _row;
    Row _saved;
};

}  // namespace ChestTesting
