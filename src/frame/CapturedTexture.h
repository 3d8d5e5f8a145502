#pragma once
// The background picture widget behind a popup: the frozen (blurred) picture of the screen and
// the alpha it is shown with.

#include "platform/engine/Component.h"
#include "platform/engine/render/Texture.h"

#include <memory>

namespace Modules {

class CapturedTexture : public Platform::Engine::Cloneable<CapturedTexture> {
public:
    // Null shows nothing. A render texture here is owned by the popup and released with it.
    std::shared_ptr<Platform::Engine::Bitmap> Texture;
    float Alpha = 1;
};

}  // namespace Modules
