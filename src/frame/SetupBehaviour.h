#pragma once
// A component that must be given its inputs by one explicit Setup call before it may run: the
// first Setup stores the arguments and wins, later ones are ignored; a component never set up
// disables itself at its first run and never gets OnStart.

#include "platform/engine/Component.h"

#include <tuple>
#include <utility>

namespace Modules {

class SetupBehaviourBase : public Platform::Engine::Component {
public:
    bool IsSetup() const { return setup; }
    // Runs OnReset only; a reset component stays set up and cannot be set up again.
    void Reset() { OnReset(); }

protected:
    SetupBehaviourBase() = default;
    SetupBehaviourBase(const SetupBehaviourBase& other) : Component(other), setup(other.setup) {}

    virtual void OnSetup() {}
    virtual void OnReset() {}
    virtual void OnStart() {}

    void Start() override {
        if (setup) {
            OnStart();
        } else {
            SetEnabled(false);
        }
    }

    bool setup = false;
};

// Zero to three arguments: SetupBehaviour<>, SetupBehaviour<A>, SetupBehaviour<A, B>, ...
template <class... Args>
class SetupBehaviour : public SetupBehaviourBase {
    static_assert(sizeof...(Args) <= 3, "at most three set-up arguments");

public:
    void Setup(Args... args) {
        if (setup) {
            return;
        }
        setup = true;
        parameters = std::tuple<Args...>(std::move(args)...);
        OnSetup();
    }

protected:
    SetupBehaviour() = default;
    SetupBehaviour(const SetupBehaviour&) = default;

    // parameter (one argument) or parameter1..3, as get<0>..get<2>.
    template <std::size_t I>
    const auto& Parameter() const {
        return std::get<I>(parameters);
    }
    std::tuple<Args...> parameters;
};

}  // namespace Modules
