#pragma once
// One of the battle screen's hand panels (two or four players, each also for replays): it sets up
// the battle objects under it in hierarchy order, the hand container first, once the screen has
// set up its own.

#include "battle_view/scene/BattleObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

#include <vector>

namespace Modules::BattleView {

class HandsPanel : public Platform::Engine::Cloneable<HandsPanel> {
public:
    std::vector<Platform::Engine::ObjectRef<BattleObject>> SetupBehaviours;
    bool IsSetup = false;

    HandsPanel() = default;
    HandsPanel(const HandsPanel& other) : Cloneable(other), SetupBehaviours(other.SetupBehaviours) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(SetupBehaviours); }

    // Once: Setup of every object in order (each proceeds only once started).
    void Setup();
    // ReSetup of every object (each proceeds only once set up).
    void ReSetup();
    // Gathers every battle object under the panel, in hierarchy order, into SetupBehaviours.
    void GetAllChildrenBehaviours();
};

class HandsPanelDebug : public Platform::Engine::Cloneable<HandsPanelDebug> {};

}  // namespace Modules::BattleView
