#pragma once
// The flying reward tokens of a header count-up. A gain is split over up to 21 tokens: small
// gains one token per point, larger ones 7, 14 or 21 tokens by thresholds of their currency;
// each token carries gain / count and the first also the remainder, so the shares always sum to
// the gain. Tokens start staggered by a step of 3, 2 or 1 sixtieths of a second.

#include "frame/CountUpAnimation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <functional>

namespace Modules::Menu {

enum class CountUpKind { Experience, Gold, Gem };

struct CountUpPlan {
    std::int32_t Count = 0;       // tokens
    std::int32_t Step = 0;        // start-delay step in 1/60 s
    std::int32_t Share = 0;       // points of every token but the first
    std::int32_t FirstShare = 0;  // points of the first token (Share + remainder)
};

// The split of a gain of at least 1.
CountUpPlan PlanCountUp(CountUpKind kind, std::int32_t gain);

// Launches the tokens of `plan` as copies of `tokenTemplate` under `parent`: each copy is activated
// and, when it has the count-up component, gets its share, its delay, the start position and the
// arrival callback, and counts into `inFlight`. A copy without the component is destroyed at once.
// Answers the points of those destroyed copies (shown at once by the caller).
std::int32_t LaunchCountUpTokens(const CountUpPlan& plan,
                                 const Platform::Engine::ObjectRef<Platform::Engine::GameObject>& tokenTemplate,
                                 const Platform::Engine::ObjectRef<Platform::Engine::GameObject>& parent,
                                 Platform::Engine::Vector3 startPosition,
                                 const std::function<void(std::int32_t)>& onArrival, std::int32_t& inFlight);

}  // namespace Modules::Menu
