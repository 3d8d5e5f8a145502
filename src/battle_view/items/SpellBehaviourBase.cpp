/*
 * Ties a pooled view to one simulation spell through its summon id, where -1 means unbound.
 * SetupSpellState stores the id, and timers and the scene's spell entry hang on it until Unbind
 * clears all three. ReturnToPool and the pool's own hook both pass through Unbind, so whichever
 * comes first does the work. Animation events arrive by function name and turn into a camera shake
 * or the view's OnDone.
 */
#include "battle_view/items/SpellBehaviourBase.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/field/CameraController.h"
#include "foundation/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <cstdio>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;

namespace {

// The cast to unsigned prints negative ids as plain hex: 26 gives "[0000001A]" and -1 gives
// "[FFFFFFFF]". Either takes 10 characters and the terminator, within the 16.
std::string SummonIdText(std::int32_t summonId) {
    char text[16];
    std::snprintf(text, sizeof text, "[%08X]", static_cast<unsigned>(static_cast<std::uint32_t>(summonId)));
    return text;
}

}  // namespace

std::string SpellBehaviourBase::ToString() const {
    return SummonIdText(_summonId) + (_isEnemy ? "E" : "P") + "-" + (_settings ? _settings->UnitName : std::string()) + "(" +
           std::string(ClassName()) + ")";
}

void SpellBehaviourBase::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    SetCachedTransform(&GetTransform());
    _settings = std::move(settings);
    _isEnemy = isEnemy;
    _summonId = -1;
}

// Takes no settings, because the copy constructor already shares the template's.
void SpellBehaviourBase::SetupInstance(bool isEnemy) {
    SetCachedTransform(&GetTransform());
    _isEnemy = isEnemy;
    _summonId = -1;
}

bool SpellBehaviourBase::SetupSpellState(ICardBehaviour*, const msg::CreateSpell& message, bool) {
    _summonId = message.SummonId();
    return true;
}

// The id is cleared last, since both scene calls need it. Clearing the timers keeps a leftover one
// from reaching this view under its old spell. Without a scene only the id is reset.
void SpellBehaviourBase::Unbind() {
    if (_summonId == -1) {
        return;
    }
    if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
        scene->RemoveSpellEntry(_summonId, this);
        scene->ClearTimer(_summonId);
    }
    _summonId = -1;
}

void SpellBehaviourBase::ReturnToPool() {
    Unbind();
    SaveToPool();
}

// After ReturnToPool the id is already -1, so this second Unbind does nothing.
void SpellBehaviourBase::OnSaveToPool() {
    PooledBehaviour::OnSaveToPool();
    Unbind();
}

void SpellBehaviourBase::OnSpellTerminate(bool force) {
    if (force) {
        ReturnToPool();
    }
}

// Falls back to the origin when there is no scene or converter.
eng::Vector3 SpellBehaviourBase::GetLocalPositionFromFieldPosition(BattleInterface::FieldPosition fieldPos) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
    return converter != nullptr ? converter->ToWorldPosition(fieldPos, {0, 0}) : eng::Vector3{};
}

void SpellBehaviourBase::CameraShake(std::string_view shakeType) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (scene == nullptr) {
        return;
    }
    CameraController* camera = scene->GetCameraController();
    if (shakeType == "Shake" || shakeType == "ShakeLow") {
        if (camera != nullptr) {
            camera->Shake(shakeType == "ShakeLow");
        }
        return;
    }
    Common::Log::Error("CameraShake failed (shakeType-" + std::string(shakeType) + ") " + ToString());
}

bool SpellBehaviourBase::OnAnimationEvent(const eng::AnimationEvent& e) {
    if (e.functionName == "CameraShake") {
        CameraShake(e.stringParameter);
        return true;
    }
    if (e.functionName == "OnDone") {
        OnDone();
        return true;
    }
    return false;
}

bool EmptySpellBehaviour::SetupSpellState(ICardBehaviour* owner, const msg::CreateSpell& message, bool isReset) {
    SpellBehaviourBase::SetupSpellState(owner, message, isReset);
    ReturnToPool();
    return false;
}

}  // namespace Modules::BattleView
