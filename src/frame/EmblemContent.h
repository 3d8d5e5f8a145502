#pragma once
// The built-in league emblems: one template a league at "Emblems/Emblem<league>", built in code with
// a picture of its own (a disc in the league's colour with one pip a league), the animator's
// "Stage_<league>" states and the class badge over its corner, hidden until a class is shown.

#include <cstdint>

namespace Platform::Engine {
class Engine;
}  // namespace Platform::Engine

namespace Modules::Common {

struct EmblemContent {
    // The highest league of the built-in league table; league 0 is the one below the first.
    static constexpr std::int32_t MaxLeague = 4;
    // The emblem's side in canvas units, as the screens' emblem parents are.
    static constexpr float Size = 100;
};

// Registers the templates of leagues 0 to EmblemContent::MaxLeague (replacing earlier ones).
void RegisterEmblemTemplates(Platform::Engine::Engine& engine);

}  // namespace Modules::Common
