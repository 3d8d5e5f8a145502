#pragma once
// A text that counts a whole number up or down once per interval and shows it as a number, a time
// span or the gem price of the remaining time; it stops at a limit and raises OnCountLimit once.
// The count runs on an engine repeating timer: the first tick `timeToStart` seconds after the
// start, then every interval. The formatting rules live in free functions so tests reach them.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Graphic.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Modules::Common {

// Custom numeric format of whole numbers: each '0' is a digit place (zero-padded), '#' an optional
// one, ',' between places groups thousands; anything else is copied. "" prints plain decimal.
std::string FormatCustomInteger(std::int64_t value, std::string_view format);
// Custom time-span format: d/dd.. days, h/hh hours, m/mm minutes, s/ss seconds (the part below the
// next unit); '\x' and '...'-quoted texts are literals. Negative spans print with a leading '-'.
std::string FormatCustomTimeSpan(std::int64_t totalSeconds, std::string_view format);

// The gems that buy `seconds` of waiting: one for every started 10 minutes.
std::int64_t GemsForSeconds(std::int64_t seconds);

// Texts and player state the widget reads; unbound hooks read as empty text and zero gems.
struct CountingTimeTextServices {
    std::function<std::string(std::int64_t days)> DayText;  // key "Common_Day" filled with the days
    std::function<std::int64_t()> PlayerGems;
    static CountingTimeTextServices& Current();
};

class CountingTimeText : public Platform::Engine::Cloneable<CountingTimeText> {
public:
    enum class Mode : int { Increment = 0, Decrement = 1 };
    enum class Type : int { Integer = 0, TimeSpan = 1, Gem = 2 };

    // Editor data.
    Platform::Engine::ObjectRef<Platform::Engine::Text> text;
    float intervalSeconds = 1;
    std::int32_t value = 0;
    bool countOnStart = false;
    Mode mode = Mode::Increment;
    std::string format = "00";
    std::int32_t valueToStop = 0;
    Type type = Type::Integer;
    bool isErace0 = false;
    bool isEraceHourIf0 = false;
    bool isDay = false;
    Platform::Engine::Color _normalColor = Platform::Engine::Color::White();
    Platform::Engine::Color _lackColor{1, 0, 0, 1};

    std::int32_t Value() const { return value; }
    // Clamped to the limit; reaching it stops counting without the event.
    void SetValue(std::int32_t v);
    float IntervalSeconds() const { return intervalSeconds; }
    void SetIntervalSeconds(float s) { SetInterval(s); }
    // Restarts counting with the first count one interval later.
    void SetInterval(float seconds);
    const std::string& Formtat() const { return format; }
    void SetFormtat(std::string f) { format = std::move(f); }
    std::int32_t ValueToStop() const { return valueToStop; }
    void SetValueToStop(std::int32_t v) { valueToStop = v; }
    Platform::Engine::Color NormalColor() const { return _normalColor; }
    Platform::Engine::Color LackColor() const { return _lackColor; }
    bool Counting() const { return counting; }

    void StartCount() { StartCount(intervalSeconds); }
    // Does nothing when the limit is already reached.
    void StartCount(float timeToStart);
    void StopCount();
    bool ShouldStop() const;
    void ForceSetText(std::string s, Platform::Engine::Color color);
    void PauseUpdateText() { _PausedUpdateText = true; }
    void ResumeUpdateText();
    Modules::Common::Event<>& OnCountLimit() { return _onCountLimit; }

    // The text the current state shows; empty with an unknown type.
    std::string BuildText() const;

    CountingTimeText() = default;
    CountingTimeText(const CountingTimeText& o)
        : Cloneable(o), text(o.text), intervalSeconds(o.intervalSeconds), value(o.value),
          countOnStart(o.countOnStart), mode(o.mode), format(o.format), valueToStop(o.valueToStop),
          type(o.type), isErace0(o.isErace0), isEraceHourIf0(o.isEraceHourIf0), isDay(o.isDay),
          _normalColor(o._normalColor), _lackColor(o._lackColor) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(text); }

protected:
    void Start() override;
    void OnDisable() override { StopCount(); }

private:
    void Count();
    void UpdateText();

    bool counting = false;
    bool _PausedUpdateText = false;
    Platform::Engine::Subscription _timer;
    Modules::Common::Event<> _onCountLimit;
};

}  // namespace Modules::Common
