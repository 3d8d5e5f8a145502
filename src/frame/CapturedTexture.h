#pragma once
// The background picture widget behind a popup (or over the battle): a captured picture shown on
// an overlay image at an opacity. The overlay draws only with a picture and a non-zero alpha.

#include "platform/engine/Component.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"

#include <memory>

namespace Modules {

class CapturedTexture : public Platform::Engine::Cloneable<CapturedTexture> {
public:
    // Content: the image covering the area; without one every setting is ignored.
    Platform::Engine::ObjectRef<Platform::Engine::RawImage> BackgroundImageOverlay;

    CapturedTexture() = default;
    CapturedTexture(const CapturedTexture& other) : Cloneable(other), BackgroundImageOverlay(other.BackgroundImageOverlay) {}

    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    // A render texture here belongs to the popup showing it, which releases it.
    const std::shared_ptr<Platform::Engine::Bitmap>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Platform::Engine::Bitmap> texture);

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(BackgroundImageOverlay); }

private:
    void Refresh();
    float _alpha = 0;
    std::shared_ptr<Platform::Engine::Bitmap> _texture;
};

}  // namespace Modules
