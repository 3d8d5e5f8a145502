/*
 * Counts a time limit down on the engine's UTC ticks and shows it as a number and two image fills.
 * Setup starts the count, each Update subtracts the time since the previous one, and OnTimeup is
 * raised by the call that reaches zero.
 */
#include "matching/MatchingProgress.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"

#include <algorithm>
#include <string>

namespace Modules::Matching {

// The times are not copied, so a copy needs its own Setup.
MatchingProgress::MatchingProgress(const MatchingProgress& other)
    : Cloneable(other),
      _countText(other._countText),
      _limitImage(other._limitImage),
      _secondsImage(other._secondsImage),
      _loadingGO(other._loadingGO) {}

void MatchingProgress::Setup(std::int32_t limitSec) {
    _limitTimeTicks = _remainTimeTicks = static_cast<std::int64_t>(limitSec) * TicksPerSecond;
    if (_countText != nullptr) {
        _countText->SetText(std::to_string(limitSec));
        _countText->GetGameObject().SetActive(true);
    }
    _lastTimeTicks = GetEngine().UtcTicks();
    if (_loadingGO != nullptr) {
        _loadingGO->SetActive(false);
    }
}

void MatchingProgress::Update() {
    if (_isStop || _remainTimeTicks <= 0) {
        return;
    }
    const std::int64_t now = GetEngine().UtcTicks();
    _remainTimeTicks = std::max<std::int64_t>(0, _remainTimeTicks - (now - _lastTimeTicks));
    if (_limitImage != nullptr && _limitTimeTicks > 0) {
        _limitImage->SetFillAmount(static_cast<float>(static_cast<double>(_remainTimeTicks) / _limitTimeTicks));
    }
    const std::int64_t wholeSeconds = _remainTimeTicks / TicksPerSecond;
    if (_secondsImage != nullptr) {
        // With 12.25 s left of 30, this image fills to 0.75, the limit image to about 0.41, and
        // the text reads 13.
        const double part = static_cast<double>(_remainTimeTicks % TicksPerSecond) / TicksPerSecond;
        _secondsImage->SetFillAmount(static_cast<float>(1.0 - part));
    }
    _lastTimeTicks = now;
    if (_remainTimeTicks <= 0) {
        if (_countText != nullptr) {
            _countText->SetText("0");
        }
        OnTimeup.Invoke();
        // Going on would show 1 at zero. Later calls stop at the first test, so OnTimeup is not
        // repeated.
        return;
    }
    if (_countText != nullptr) {
        _countText->SetText(std::to_string(wholeSeconds + 1));
    }
}

}  // namespace Modules::Matching
