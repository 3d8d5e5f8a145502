#pragma once

namespace Modules {

// Display mode of a screen or popup; Undefined is the initial one and acts as a front mode.
enum class SceneMode : int { Undefined = 0, Hide = 1, FrontWithNoPrev = 2, Front = 3, Prev = 4 };

}  // namespace Modules
