#pragma once
// The strip under the header that shows received guild card donations, one at a time: a stack, so
// the newest donation shows first; each notice plays "Push" to its end before the next one.

#include "frame/ComponentSingleton.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "schema/GuildTimeline.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Modules {

class HeaderNotice : public Platform::Engine::Cloneable<HeaderNotice, ComponentSingleton<HeaderNotice>> {
public:
    using CardPresent = Zorvane::JsonSchema::CommonGuildCardPresentsDefinitionsGuildCardPresent;

    static constexpr int PushID = Platform::Engine::Animator::StringToHash("Push");
    // How often a playing notice is checked for its end.
    static constexpr double CheckInterval = 0.1;

    Platform::Engine::ObjectRef<Platform::Engine::Text> MessageText;
    // Its object is shown only while notices play; it must not be this component's own object.
    Platform::Engine::ObjectRef<Platform::Engine::Animator> NoticeAnimator;

    // Donations for the player's card request of this card, in list order.
    void AddNotice(std::int32_t cardId, const std::vector<CardPresent>& presents);
    bool IsPlaying() const { return _isPlay; }
    std::size_t PendingCount() const { return _cardPresentInfos.size(); }

protected:
    void Start() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    Platform::Engine::Routine NoticeRoutine();
    void ShowNotice(std::int32_t cardId, const CardPresent& present);

    std::vector<std::pair<std::int32_t, CardPresent>> _cardPresentInfos;  // top at the back
    bool _isPlay = false;
};

}  // namespace Modules
