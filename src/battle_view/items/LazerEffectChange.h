#pragma once
// The beam variants of a laser model: one child object per variant, one of them shown at a time.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

#include <vector>

namespace Modules::BattleView {

class LazerEffectChange : public Platform::Engine::Cloneable<LazerEffectChange> {
public:
    // Content: the variants in level order.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> EffectObjects;

    LazerEffectChange() = default;
    LazerEffectChange(const LazerEffectChange& other) : Cloneable(other), EffectObjects(other.EffectObjects) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(EffectObjects); }

    // Shows variant `index` alone; an index outside the list hides them all. Objects already in the
    // wanted state are left alone.
    void ChangeEffect(int index);
};

}  // namespace Modules::BattleView
