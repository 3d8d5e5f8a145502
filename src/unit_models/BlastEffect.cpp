/*
 * Shows range rings from a pool that is filled once, when the factory awakes. A request goes
 * through the static functions to the current factory, which takes the first free ring and has it
 * scaled, placed and animated. The range object's active flag is the only record of use, so
 * switching it off, by Hide or by the animation, returns the ring to the pool.
 */
#include "unit_models/BlastEffect.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "unit_models/GameDesignConstantsBehaviour.h"

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

bool BlastEffect::IsUse() const {
    const auto* range = RangeObject.Get();
    return range != nullptr && range->ActiveSelf();
}

void BlastEffect::Setup(float radius, eng::Vector3 position, int stateHash) {
    auto* range = RangeObject.Get();
    if (range == nullptr) return;
    static const GameDesignFrontEndConstants defaults;
    auto* constants = GameDesignConstantsBehaviour::Instance();
    const float k = (constants != nullptr ? constants->GameDesignFrontEndConstants : defaults).SpecialRangeDispScale;
    // With cells of 1 by 1 and a factor of 1, radius 2.5 gives a scale of 5 by 5. The depth scale
    // is kept.
    const float diameter = 2 * radius;
    const float depth = range->GetTransform().LocalScale().z;
    range->GetTransform().SetLocalScale({CellWidth * diameter * k, CellHeight * diameter * k, depth});
    // From here IsUse is true and FirstFree passes over this ring.
    range->SetActive(true);
    // Rings lie on the ground whatever height the blast happened at.
    GetTransform().SetPosition({position.x, 0, position.z});
    if (auto* animator = RangeAnimator.Get()) animator->Play(stateHash, 0, 0);
}

void BlastEffect::OnEnable() {
    // Later enables leave the range object as it is, so a ring in use is not hidden by them.
    if (IsFirstEnable()) Hide();
}

void BlastEffect::Hide() {
    if (auto* range = RangeObject.Get()) range->SetActive(false);
}

void BlastEffectFactory::Awake() {
    _instance = this;
    // A negative count would turn into a huge size in the conversion, so it reserves nothing; the
    // loop below then does not run either.
    _buffer.reserve(static_cast<std::size_t>(BufferNum > 0 ? BufferNum : 0));
    auto* original = EffectTemplate.Get();
    for (int i = 0; i < BufferNum; ++i) {
        if (original == nullptr) {
            GetEngine().GetLog().Error("Instantiate fail to BlastEffect");
            break;
        }
        eng::GameObject& made = GetEngine().Instantiate(*original, ParentObject ? &ParentObject->GetTransform() : nullptr);
        auto* effect = made.GetComponent<BlastEffect>();
        if (effect == nullptr) {
            GetEngine().GetLog().Error("GetComponent fail from BlastEffect");
            continue;
        }
        _buffer.emplace_back(effect);
    }
}

void BlastEffectFactory::OnDestroy() {
    // A factory that awoke later has already replaced the pointer, and destroying the older one
    // must not clear it.
    if (_instance == this) _instance = nullptr;
}

// Searches in pool order and skips rings that no longer exist. Nothing is reserved, so Setup must
// follow before the next search, or the same ring is returned again.
BlastEffect* BlastEffectFactory::FirstFree() const {
    for (const auto& ref : _buffer) {
        if (auto* effect = ref.Get(); effect != nullptr && !effect->IsUse()) return effect;
    }
    return nullptr;
}

bool BlastEffectFactory::CreateBlastEffect(float radius, eng::Vector3 position) {
    return _instance != nullptr && _instance->SetupBlastEffect(radius, position);
}

BlastEffect* BlastEffectFactory::CreateIdentificationCircle(float radius, eng::Vector3 position, bool isEnemy) {
    return _instance != nullptr ? _instance->SetupIdentificationCircle(radius, position, isEnemy) : nullptr;
}

bool BlastEffectFactory::SetupBlastEffect(float radius, eng::Vector3 position) {
    if (radius < 1) return false;
    if (BlastEffect* effect = FirstFree()) effect->Setup(radius, position, BlastEffect::BlastHash);
    return true;
}

BlastEffect* BlastEffectFactory::SetupIdentificationCircle(float radius, eng::Vector3 position, bool isEnemy) {
    if (radius < 1) return nullptr;
    BlastEffect* effect = FirstFree();
    if (effect != nullptr) {
        effect->Setup(radius, position, isEnemy ? BlastEffect::IdentificationRedHash : BlastEffect::IdentificationBlueHash);
    }
    return effect;
}

}  // namespace Modules::UnitModels
