#pragma once
// Shows one card's model outside battle, idle and blinking in its card-detail pose: one model for
// most cards, a group placed by the settings' corps offsets for cards that send many units (and
// for card 12). The work spreads over three frames: an empty one, the preload, the instantiation.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "schema/Card.h"

#include <vector>

namespace Modules::UnitModels {

class UnitPreviewer : public Platform::Engine::Cloneable<UnitPreviewer> {
public:
    // Sortie counts above this show the group.
    static constexpr int SingleModelMaxSortieCount = 4;
    static constexpr int GroupShownCardId = 12;

    // Content: the node that receives the models; its layer is theirs.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _modelParent;

    UnitPreviewer() = default;
    UnitPreviewer(const UnitPreviewer& other) : Cloneable(other), _modelParent(other._modelParent) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_modelParent); }

    // Starts the show routine and returns at once.
    void Setup(const Zorvane::JsonSchema::Card& card);
    Platform::Engine::Routine _Setup(Zorvane::JsonSchema::Card card);

    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>>& Models() const { return _Models; }

private:
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> _Models;
};

}  // namespace Modules::UnitModels
