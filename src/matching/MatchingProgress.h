#pragma once
// The matching screens' countdown: a count of whole seconds (the remaining time rounded up), a bar
// filled by remaining / limit and a ring filled by the part of the current second still to run,
// read off the device UTC clock each frame. The waiting picture shows until Setup starts the
// count; OnTimeup is raised once, on the frame the count reaches 0; IsStop freezes it.

#include "foundation/Event.h"
#include "platform/engine/Component.h"

#include <cstdint>

namespace Platform::Engine {
class GameObject;
class Image;
class Text;
}  // namespace Platform::Engine

namespace Modules::Matching {

class MatchingProgress : public Platform::Engine::Cloneable<MatchingProgress> {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;

    // ---- Content.
    Platform::Engine::Text* _countText = nullptr;
    Platform::Engine::Image* _limitImage = nullptr;
    Platform::Engine::Image* _secondsImage = nullptr;
    Platform::Engine::GameObject* _loadingGO = nullptr;

    MatchingProgress() = default;
    MatchingProgress(const MatchingProgress& other);

    // Starts a countdown of limitSec whole seconds from now.
    void Setup(std::int32_t limitSec);
    bool IsStop() const { return _isStop; }
    void SetIsStop(bool stop) { _isStop = stop; }
    std::int64_t RemainTimeTicks() const { return _remainTimeTicks; }

    Common::Event<> OnTimeup;

protected:
    void Update() override;

private:
    bool _isStop = false;
    std::int64_t _limitTimeTicks = 0;
    std::int64_t _remainTimeTicks = 0;
    std::int64_t _lastTimeTicks = 0;
};

}  // namespace Modules::Matching
