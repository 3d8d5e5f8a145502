#pragma once
// The least forms of the display and input types the frame drives, until the engine has its own
// cameras, interface images, animators and pointer input: plain components holding exactly the
// state the frame reads and writes. The engine's later types replace them behind the same names
// of their members.

#include "foundation/Event.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Modules {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Camera: drawing order, culling mask (bit per layer) and clear mode; drawing while enabled.
class FrameCamera : public Platform::Engine::Cloneable<FrameCamera> {
public:
    float depth = 0;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
};

// Interface image: only its colour matters to the frame.
class FrameImage : public Platform::Engine::Cloneable<FrameImage> {
public:
    Color color;
};

// Interface text.
class FrameText : public Platform::Engine::Cloneable<FrameText> {
public:
    std::string text;
    Color color;
};

// Animation controller: records the states played and where they started.
class FrameAnimator : public Platform::Engine::Cloneable<FrameAnimator> {
public:
    // layer -1: any layer; normalizedTime 0: from the beginning.
    void Play(const std::string& state, int layer = -1, float normalizedTime = 0) {
        lastState = state;
        lastLayer = layer;
        lastNormalizedTime = normalizedTime;
        ++playCount;
    }
    std::string lastState;
    int lastLayer = -1;
    float lastNormalizedTime = 0;
    int playCount = 0;
};

// Scroll view: raises its normalized position whenever it scrolls.
class FrameScrollRect : public Platform::Engine::Cloneable<FrameScrollRect> {
public:
    FrameScrollRect() = default;
    // A copy has no listeners of its own.
    FrameScrollRect(const FrameScrollRect& other) : Cloneable(other) {}
    Modules::Common::Event<Vector2> onValueChanged;
};

}  // namespace Modules
