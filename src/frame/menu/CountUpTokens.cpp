/*
 * Splits a gain into token shares and launches the tokens that carry them. PlanCountUp picks count
 * and stagger from the size of the gain; LaunchCountUpTokens clones the template once per share
 * and sums the shares that no token could carry, so each point of the plan is either in flight or
 * in the result.
 */
#include "frame/menu/CountUpTokens.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace Modules::Menu {

namespace eng = Platform::Engine;

namespace {

struct Limits {
    std::int32_t first;   // from here 14 tokens
    std::int32_t second;  // from here 21 tokens
};

constexpr Limits LimitsOf(CountUpKind kind) {
    switch (kind) {
        case CountUpKind::Experience:
            return {100, 200};
        case CountUpKind::Gold:
            return {2000, 20000};
        case CountUpKind::Gem:
            return {1000, 5000};
    }
    return {100, 200};
}

}  // namespace

CountUpPlan PlanCountUp(CountUpKind kind, std::int32_t gain) {
    CountUpPlan plan;
    const Limits limits = LimitsOf(kind);
    if (gain < 7) {
        plan.Count = gain;
        plan.Step = 3;
    } else if (gain < limits.first) {
        plan.Count = 7;
        plan.Step = 3;
    } else if (gain < limits.second) {
        plan.Count = 14;
        plan.Step = 2;
    } else {
        plan.Count = 21;
        plan.Step = 1;
    }
    // Keeps the divisions below from a count of 0: a gain of 0 or less ends here with an empty
    // plan.
    if (plan.Count < 1) {
        return {};
    }
    // For example, 150 gold is under 2000 and gets 7 tokens: Share is 21, the remainder 3 makes
    // FirstShare 24, and 24 + 6 * 21 = 150.
    plan.Share = gain / plan.Count;
    plan.FirstShare = plan.Share + gain % plan.Count;
    return plan;
}

std::int32_t LaunchCountUpTokens(const CountUpPlan& plan, const eng::ObjectRef<eng::GameObject>& tokenTemplate,
                                 const eng::ObjectRef<eng::GameObject>& parent, eng::Vector3 startPosition,
                                 const std::function<void(std::int32_t)>& onArrival, std::int32_t& inFlight) {
    const eng::GameObject* original = tokenTemplate.Get();
    eng::Engine* engine = eng::Engine::Current();
    std::int32_t shownAlready = 0;
    for (std::int32_t i = 0; i < plan.Count; ++i) {
        const std::int32_t share = i == 0 ? plan.FirstShare : plan.Share;
        // With no template or no engine every share lands in the result, so the caller still
        // receives the full gain.
        if (original == nullptr || engine == nullptr) {
            shownAlready += share;
            continue;
        }
        eng::GameObject* under = parent.Get();
        eng::GameObject& token = engine->Instantiate(*original, under != nullptr ? &under->GetTransform() : nullptr);
        token.SetActive(true);
        auto* countUp = token.GetComponent<Common::CountUpAnimation>();
        if (countUp == nullptr) {
            engine->Destroy(token);
            shownAlready += share;
            continue;
        }
        countUp->Point = share;
        // Seven tokens at step 3 start at 0, 3 and so on up to 18 sixtieths.
        countUp->StartDelayTime = i * plan.Step;
        countUp->OnCountUpObjectDestroy = onArrival;
        countUp->StartPosition = startPosition;
        ++inFlight;
    }
    return shownAlready;
}

}  // namespace Modules::Menu
