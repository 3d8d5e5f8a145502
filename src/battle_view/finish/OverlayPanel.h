#pragma once
// The connection-loss cover shown while an online battle rejoins its room.

#include "battle_view/scene/BattleObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace Modules::BattleView {

class OverlayPanel : public Platform::Engine::Cloneable<OverlayPanel, BattleObject> {
public:
    // Content: the cover.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _networkErrorGO;

    OverlayPanel() = default;
    OverlayPanel(const OverlayPanel& other) : Cloneable(other), _networkErrorGO(other._networkErrorGO) {}

    void SetNetworkError(bool enable);

protected:
    void OnSetup() override {}
    void OnReSetup() override {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_networkErrorGO); }
};

}  // namespace Modules::BattleView
