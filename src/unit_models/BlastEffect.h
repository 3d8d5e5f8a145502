#pragma once
// Range rings of the battle view: a fixed pool of flat rings that show the area of a blast, or
// mark a spell's area on the local or enemy side. A ring is free again once its range object is
// inactive; the "Blast" animation ends by switching it off, identification circles stay until
// their owner hides them. A full pool drops blasts silently.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"

#include <vector>

namespace Modules::UnitModels {

class BlastEffect : public Platform::Engine::Cloneable<BlastEffect> {
public:
    static constexpr int BlastHash = Platform::Engine::Animator::StringToHash("Blast");
    static constexpr int IdentificationBlueHash = Platform::Engine::Animator::StringToHash("IdentificationBlue");
    static constexpr int IdentificationRedHash = Platform::Engine::Animator::StringToHash("IdentificationRed");

    // Content: the ring node (shown while in use) and its animator.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> RangeObject;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> RangeAnimator;
    // Size of a field cell in scene units, set by the battle view.
    float CellWidth = 1;
    float CellHeight = 1;

    bool IsUse() const;
    // The ring covers 2 x radius cells (times the design constant), lies on the ground (y 0) under
    // the position and plays the state on layer 0 from its start.
    void Setup(float radius, Platform::Engine::Vector3 position) { Setup(radius, position, BlastHash); }
    void Setup(float radius, Platform::Engine::Vector3 position, int stateHash);
    void Hide();

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        map.Remap(RangeObject);
        map.Remap(RangeAnimator);
    }

protected:
    // A new ring starts free.
    void OnEnable() override;
};

class BlastEffectFactory : public Platform::Engine::Cloneable<BlastEffectFactory> {
public:
    // Content.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> EffectTemplate;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ParentObject;
    int BufferNum = 0;

    static BlastEffectFactory* Instance() { return _instance; }
    // False without a factory; true otherwise unless the radius is below 1, even when every ring
    // is in use (the blast is then not shown).
    static bool CreateBlastEffect(float radius, Platform::Engine::Vector3 position);
    // None without a factory, for a radius below 1, or when every ring is in use.
    static BlastEffect* CreateIdentificationCircle(float radius, Platform::Engine::Vector3 position, bool isEnemy);

    bool SetupBlastEffect(float radius, Platform::Engine::Vector3 position);
    BlastEffect* SetupIdentificationCircle(float radius, Platform::Engine::Vector3 position, bool isEnemy);
    void AddBlastEffect(BlastEffect& effect) { _buffer.emplace_back(&effect); }
    std::size_t BufferCount() const { return _buffer.size(); }

    BlastEffectFactory() = default;
    BlastEffectFactory(const BlastEffectFactory& other)
        : Cloneable(other), EffectTemplate(other.EffectTemplate), ParentObject(other.ParentObject), BufferNum(other.BufferNum) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    BlastEffect* FirstFree() const;
    std::vector<Platform::Engine::ObjectRef<BlastEffect>> _buffer;
    inline static BlastEffectFactory* _instance = nullptr;
};

}  // namespace Modules::UnitModels
