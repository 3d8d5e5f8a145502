#pragma once
// Tells the screens that the time their rules depend on may have jumped: when the application comes
// back from pause, and when the preferences learn a new user time offset or time zone (they call
// InvokeOnTimeChanged only on a change). Main thread only.

#include "foundation/Event.h"
#include "platform/engine/Component.h"

namespace Modules {

class TimeManager : public Platform::Engine::Cloneable<TimeManager> {
public:
    TimeManager() = default;
    // A copy starts without handlers.
    TimeManager(const TimeManager& other) : Platform::Engine::Cloneable<TimeManager>(other) {}

    Common::Event<> OnTimeChanged;
    void InvokeOnTimeChanged() { OnTimeChanged.Invoke(); }

protected:
    // Only the resume: a pause is not a jump the screens could show yet.
    void OnApplicationPause(bool paused) override {
        if (!paused) InvokeOnTimeChanged();
    }
};

}  // namespace Modules
