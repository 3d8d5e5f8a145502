#pragma once
// One weighted part of the title's loading bar. Each showing of the bar re-shares 100% among the work
// left: Start takes the part's progress at that moment as its zero and scales its weight by what is
// left, so a re-shown bar starts at 0% and a finished part contributes nothing new.

#include <string>

namespace Modules::Title {

class ProgressUnit {
public:
    ProgressUnit(std::string name, float baseRatio) : Name(std::move(name)), BaseRatio(baseRatio) {}

    std::string Name;
    float ProgressStart = 0;
    float Ratio = 0;
    float BaseRatio = 0;

    void Reset();
    void Start();
    bool Completed() const { return _Completed; }
    void SetCompleted(bool value) { _Completed = value; }
    float Progress() const { return _Progress; }
    // Clamped to 0..1.
    void SetProgress(float value);
    // The part's share of the bar shown now: all of Ratio once completed or past its end.
    float Value() const;

private:
    bool _Completed = false;
    float _Progress = 0;
};

}  // namespace Modules::Title
