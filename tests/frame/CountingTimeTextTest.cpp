/*
 * Steps a counting label through time and compares its value, its shown text and its limit event,
 * then checks the number and time-span formatters on their own. The fixture puts the label and the
 * counter on one object. Timer tests advance the engine in fixed frames, while the text tests set
 * a value directly and read the label at once. The day text and the gem balance come from a shared
 * services object that outlives a test, so it is cleared after each one.
 */
#include "frame/CountingTimeText.h"

#include "FrameFixture.h"
#include "platform/engine/ui/Graphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace FrameTesting;
using Modules::Common::CountingTimeText;
using Modules::Common::CountingTimeTextServices;

class CountingTimeTextTest : public FrameTest {
protected:
    CountingTimeTextTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto& go = engine.CreateGameObject("Counter");
        label = &go.AddComponent<eng::Text>();
        counter = &go.AddComponent<CountingTimeText>();
        counter->text = label;
    }
    // The services may hold lambdas that refer to locals of the finished test; clearing them keeps
    // the next test from calling into those.
    ~CountingTimeTextTest() override { CountingTimeTextServices::Current() = {}; }
    std::string Shown() const { return label->GetText(); }

    eng::Text* label = nullptr;
    CountingTimeText* counter = nullptr;
};

TEST_F(CountingTimeTextTest, DecrementFromThreeShowsEachStepThenRaisesTheLimitOnce) {
    counter->mode = CountingTimeText::Mode::Decrement;
    counter->value = 3;
    counter->valueToStop = 0;
    counter->intervalSeconds = 1;
    int limits = 0;
    auto c = counter->OnCountLimit().Connect([&] { ++limits; });
    Frames(1, 0.25f);
    counter->StartCount();
    // The list starts with the text shown right after StartCount, so "03" must be on the label
    // before the first count.
    std::vector<std::string> seen{Shown()};
    // 24 steps of 0.25 s make 6 s, well beyond the three counts, so a repeated limit event would
    // show up in the total.
    for (int i = 0; i < 24; ++i) {
        engine.Step(0.25f);
        if (Shown() != seen.back()) {
            seen.push_back(Shown());
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"03", "02", "01", "00"}));
    EXPECT_EQ(limits, 1);
    EXPECT_FALSE(counter->Counting());
}

TEST_F(CountingTimeTextTest, CountsOneIntervalApartAfterTheStartDelay) {
    counter->value = 0;
    counter->valueToStop = 10;
    counter->intervalSeconds = 1;
    Frames(1, 0.5f);
    counter->StartCount(0.5f);
    // Frames of 0.25 s: the first count half a second in, then one per second.
    std::vector<int> values;
    for (int i = 0; i < 10; ++i) {
        engine.Step(0.25f);
        values.push_back(counter->Value());
    }
    // The counts fall at 0.5 s, 1.5 s and 2.5 s, which are the 2nd, 6th and 10th frames.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
}

TEST_F(CountingTimeTextTest, SetValuePastTheLimitShowsTheLimitAndStopsWithoutTheEvent) {
    counter->mode = CountingTimeText::Mode::Decrement;
    counter->value = 5;
    counter->valueToStop = 0;
    int limits = 0;
    auto c = counter->OnCountLimit().Connect([&] { ++limits; });
    Frames(1);
    counter->StartCount();
    ASSERT_TRUE(counter->Counting());
    // Counting down with a limit of 0, -5 lies past the end and is held to 0. The stop comes from
    // the setter and not from a count, so the event stays silent; the frames below would reveal a
    // late one.
    counter->SetValue(-5);
    EXPECT_EQ(counter->Value(), 0);
    EXPECT_EQ(Shown(), "00");
    EXPECT_FALSE(counter->Counting());
    Frames(30);
    EXPECT_EQ(limits, 0);
}

TEST_F(CountingTimeTextTest, StartAtTheLimitRunsNoTimer) {
    counter->value = 4;
    counter->valueToStop = 4;
    Frames(1);
    // Taken just before the start, so subscriptions the engine already had cancel out and a
    // leftover timer would show as a difference.
    const auto before = engine.ActiveSubscriptionCount();
    counter->StartCount();
    EXPECT_FALSE(counter->Counting());
    EXPECT_EQ(engine.ActiveSubscriptionCount(), before);
}

TEST_F(CountingTimeTextTest, CountOnStartAndDisableStops) {
    counter->countOnStart = true;
    counter->valueToStop = 100;
    // The first frame runs the component's start, which begins the count without a StartCount
    // call.
    Frames(1);
    EXPECT_TRUE(counter->Counting());
    counter->SetEnabled(false);
    EXPECT_FALSE(counter->Counting());
    Frames(30);
    EXPECT_EQ(counter->Value(), 0);
}

TEST_F(CountingTimeTextTest, PausedTextIsNotRewrittenUntilResumed) {
    counter->valueToStop = 100;
    counter->intervalSeconds = 1;
    Frames(1);
    counter->StartCount();
    // Pausing holds back the text alone; the value goes on counting.
    counter->PauseUpdateText();
    Frames(25);
    EXPECT_EQ(Shown(), "00");
    EXPECT_GT(counter->Value(), 1);
    counter->ResumeUpdateText();
    // Resuming writes the current value at once, with no frame in between. The expected text is
    // built from the value because the test does not fix the exact count.
    EXPECT_EQ(Shown(), Modules::Common::FormatCustomInteger(counter->Value(), "00"));
}

TEST_F(CountingTimeTextTest, SetIntervalRestartsWithTheFirstCountOneIntervalLater) {
    counter->valueToStop = 100;
    counter->intervalSeconds = 1;
    Frames(1);
    counter->StartCount();
    Frames(5, 0.1f);
    counter->SetInterval(2);
    // The half second already run is dropped, so the next count is due 2 s after SetInterval. 19
    // frames reach 1.9 s and two more reach 2.1 s, which brackets that moment without depending on
    // rounding at exactly 2 s.
    Frames(19, 0.1f);
    EXPECT_EQ(counter->Value(), 0);
    Frames(2, 0.1f);
    EXPECT_EQ(counter->Value(), 1);
}

struct TrimCase {
    int seconds;
    bool erace0;
    bool eraceHour;
    const char* shown;
};

// isErace0 strips leading zeros and empty leading fields: 599 s is 00:09:59 and shows "9:59",
// while 36000 s has no leading zero to lose. isEraceHourIf0 drops just a zero hour field and keeps
// the padding, so 3600 s still shows "01:00:00".
TEST_F(CountingTimeTextTest, TimeSpanTrimmingTable) {
    const TrimCase cases[] = {
        {5, true, false, "5"},          {45, true, false, "45"},         {59, true, false, "59"},
        {599, true, false, "9:59"},     {3599, true, false, "59:59"},    {35999, true, false, "9:59:59"},
        {36000, true, false, "10:00:00"}, {3599, false, true, "59:59"}, {3600, false, true, "01:00:00"},
        {45, false, false, "00:00:45"},
    };
    counter->type = CountingTimeText::Type::TimeSpan;
    counter->format = "hh\\:mm\\:ss";
    // The limit lies above all table values, because SetValue holds a value past the limit to the
    // limit.
    counter->valueToStop = 1000000;
    for (const auto& c : cases) {
        counter->isErace0 = c.erace0;
        counter->isEraceHourIf0 = c.eraceHour;
        counter->SetValue(c.seconds);
        EXPECT_EQ(Shown(), c.shown) << c.seconds << " s";
    }
}

TEST_F(CountingTimeTextTest, DayFormPrefixesTheDayTextOnlyFromOneDay) {
    CountingTimeTextServices::Current().DayText = [](std::int64_t d) { return std::to_string(d) + " day"; };
    counter->type = CountingTimeText::Type::TimeSpan;
    counter->format = "hh\\:mm\\:ss";
    counter->isDay = true;
    counter->valueToStop = 1000000;
    // 90061 s is 86400 + 3600 + 60 + 1, so one day and 01:01:01. The same time without the day,
    // 3661 s, gets no prefix.
    const std::pair<int, const char*> cases[] = {
        {90061, "1 day, 01:01:01"}, {3661, "01:01:01"}, {86400 * 3 + 59, "3 day, 00:00:59"}, {0, "00:00:00"}};
    for (const auto& [seconds, shown] : cases) {
        counter->SetValue(seconds);
        EXPECT_EQ(Shown(), shown) << seconds;
    }
}

TEST_F(CountingTimeTextTest, GemTypeChargesEachStartedTenMinutesAndColoursALack) {
    std::int64_t gems = 2;
    CountingTimeTextServices::Current().PlayerGems = [&] { return gems; };
    counter->type = CountingTimeText::Type::Gem;
    counter->format = "0000";  // a gem text ignores the format
    counter->valueToStop = 1000000;
    counter->_normalColor = eng::Color::White();
    counter->_lackColor = eng::Color(1, 0, 0, 1);
    const struct {
        int seconds;
        std::int64_t gems;
        const char* shown;
        bool lack;
    } cases[] = {{600, 2, "1", false}, {601, 2, "2", false}, {601, 1, "2", true}, {1, 0, "1", true}, {0, 0, "0", false}};
    // The price is the seconds divided by 600, rounded up: 600 gives 1, 601 gives 2, 0 gives 0.
    // The lack colour needs a price above the balance, so 2 gems for a price of 2 still count as
    // enough.
    for (const auto& c : cases) {
        // The balance is set first because SetValue reads it while choosing the colour.
        gems = c.gems;
        counter->SetValue(c.seconds);
        EXPECT_EQ(Shown(), c.shown) << c.seconds;
        EXPECT_EQ(label->GetColor(), c.lack ? counter->LackColor() : counter->NormalColor()) << c.seconds;
    }
}

TEST(CountingTimeTextFormat, CustomIntegerFormats) {
    using Modules::Common::FormatCustomInteger;
    // A 0 in the format pads to that many digits, a # leaves a zero blank, and the comma groups by
    // thousands. The minus sign does not count towards the width, so -7 with "00" gives "-07".
    const struct {
        std::int64_t v;
        const char* f;
        const char* out;
    } cases[] = {{3, "00", "03"}, {123, "00", "123"}, {0, "#", ""}, {0, "#0", "0"}, {1234567, "#,0", "1,234,567"},
                 {-7, "00", "-07"}, {5, "x00", "x05"}, {42, "", "42"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCustomInteger(c.v, c.f), c.out) << c.v << " " << c.f;
    }
}

TEST(CountingTimeTextFormat, CustomTimeSpanFormats) {
    using Modules::Common::FormatCustomTimeSpan;
    EXPECT_EQ(FormatCustomTimeSpan(90061, "d'd 'hh\\:mm\\:ss"), "1d 01:01:01");
    // 3725 s is 1 h, 2 min and 5 s; single letters add no padding.
    EXPECT_EQ(FormatCustomTimeSpan(3725, "h:m:s"), "1:2:5");
    // Whole days that the format does not mention are left out, not carried into the hours.
    EXPECT_EQ(FormatCustomTimeSpan(86400 * 2 + 1, "hh:mm:ss"), "00:00:01");
}

}  // namespace
