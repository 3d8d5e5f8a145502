#pragma once
// The clock of the frame loop, advanced only by Engine::Step with the delta it is given.

namespace Platform::Engine {

class FrameTime {
public:
    // 0 before the first frame; the number of the frame being run (or last run).
    long long FrameCount() const { return _frameCount; }
    // Scaled: the unscaled delta times the time scale of that frame.
    float DeltaTime() const { return _deltaTime; }
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    // Sums of the deltas since the engine started; doubles, so long runs keep their precision.
    double TimeSinceStart() const { return _time; }
    double UnscaledTimeSinceStart() const { return _unscaledTime; }
    float TimeScale() const { return _timeScale; }
    // The engine is resuming the routines that wait for the end of the frame.
    bool InEndOfFramePass() const { return _inEndOfFramePass; }

private:
    friend class Engine;
    long long _frameCount = 0;
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    double _time = 0;
    double _unscaledTime = 0;
    float _timeScale = 1;
    bool _inEndOfFramePass = false;
};

}  // namespace Platform::Engine
