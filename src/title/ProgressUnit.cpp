#include "title/ProgressUnit.h"

namespace Modules::Title {

void ProgressUnit::Reset() {
    _Completed = false;
    ProgressStart = 0;
    _Progress = 0;
    Ratio = BaseRatio;
}

void ProgressUnit::Start() {
    if (_Completed) {
        ProgressStart = 0;
        Ratio = 0;
    } else {
        ProgressStart = _Progress;
        Ratio = BaseRatio * (1 - _Progress);
    }
}

void ProgressUnit::SetProgress(float value) {
    _Progress = value > 1 ? 1.0f : (value < 0 ? 0.0f : value);
}

float ProgressUnit::Value() const {
    if (_Completed) return Ratio;
    // Started at full progress and not yet completed: nothing is left to show (its Ratio is 0 anyway),
    // and the formula below would divide 0 by 0.
    if (ProgressStart >= 1) return 0;
    const float p = (_Progress - ProgressStart) / (1 - ProgressStart);
    return p > 1 ? Ratio : p * Ratio;
}

}  // namespace Modules::Title
