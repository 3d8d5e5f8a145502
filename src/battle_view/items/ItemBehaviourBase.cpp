/*
 * Carries the life cycle shared by item views: set-up, binding to a summon id, and release to the
 * pool. SetupCopyable and SetupInstance leave a view unbound with id -1, and SetupItemState binds
 * it when a message is given. The id is the shared state that matters: Unbind uses it to remove
 * the scene's entry, then clears it along with the circle and name. Animation events also arrive
 * here and lead to a camera shake or to the derived class's OnDone.
 */
#include "battle_view/items/ItemBehaviourBase.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/field/CameraController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/ModelLoader.h"

#include <cstdio>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace msg = BattleInterface::BackEndMessages;

std::string ItemBehaviourBase::ToString() const {
    char id[16];
    // The cast prints negative ids as their bit pattern, so an unbound view (-1) shows as
    // [FFFFFFFF]. The ten characters and the terminator fit the 16 bytes.
    std::snprintf(id, sizeof id, "[%08X]", static_cast<unsigned>(static_cast<std::uint32_t>(_summonId)));
    return std::string(id) + (_isEnemy ? "E" : "P") + "-" + (_settings ? _settings->UnitName : std::string()) + "-" +
           _itemName + "(" + std::string(ClassName()) + ")";
}

void ItemBehaviourBase::SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy) {
    SetCachedTransform(&GetTransform());
    _settings = std::move(settings);
    _isEnemy = isEnemy;
    _summonId = -1;
    _circle = nullptr;
    _itemName.clear();
}

void ItemBehaviourBase::SetupInstance(bool isEnemy) {
    // A copy sits on an object of its own, so it has to cache that object's transform.
    SetCachedTransform(&GetTransform());
    _isEnemy = isEnemy;
    _summonId = -1;
    _circle = nullptr;
    _itemName.clear();
}

bool ItemBehaviourBase::SetupItemState(ICardBehaviour*, const msg::CreateItem* message, bool) {
    // Without a message the id stays -1, so Unbind later skips the scene's registry.
    if (message != nullptr) {
        _summonId = message->SummonId();
        _itemName = message->Name();
    }
    return true;
}

// The entry has to be removed while the id is still known, so the id is cleared last. A second
// call finds -1 and no circle and changes nothing more.
void ItemBehaviourBase::Unbind() {
    if (_summonId != -1) {
        if (BattleScene* scene = BattleScene::InstanceNoWarn()) {
            scene->RemoveItemEntry(_summonId, this);
        }
    }
    HideCircle();
    _itemName.clear();
    _summonId = -1;
}

void ItemBehaviourBase::ReturnToPool() {
    Unbind();
    SaveToPool();
}

void ItemBehaviourBase::OnSaveToPool() {
    PooledBehaviour::OnSaveToPool();
    // Covers a save that did not come through ReturnToPool; after ReturnToPool this call finds
    // nothing left to release.
    Unbind();
}

void ItemBehaviourBase::OnItemTerminate(bool force) {
    if (force) {
        ReturnToPool();
    }
}

void ItemBehaviourBase::ShowCircle(std::int32_t radius, eng::Vector3 position) {
    _circle = UnitModels::BlastEffectFactory::CreateIdentificationCircle(static_cast<float>(radius), position, _isEnemy);
}

void ItemBehaviourBase::HideCircle() {
    if (UnitModels::BlastEffect* circle = _circle.Get()) {
        circle->Hide();
    }
    _circle = nullptr;
}

eng::Vector3 ItemBehaviourBase::GetLocalPositionFromFieldPosition(BattleInterface::FieldPosition fieldPos) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
    // Without a scene or converter the result is the zero vector, which a caller cannot tell from
    // a real position there.
    return converter != nullptr ? converter->ToWorldPosition(fieldPos, {0, 0}) : eng::Vector3{};
}

void ItemBehaviourBase::CameraShake(std::string_view shakeType) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    CameraController* camera = scene != nullptr ? scene->GetCameraController() : nullptr;
    if (camera != nullptr && (shakeType == "Shake" || shakeType == "ShakeLow")) {
        camera->Shake(shakeType == "ShakeLow");
    }
}

bool ItemBehaviourBase::OnAnimationEvent(const eng::AnimationEvent& e) {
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

eng::GameObject* ItemBehaviourBase::InstantiateBulletModel(const UnitModels::UnitVisualSettings& settings, bool isEnemy) {
    const eng::GameObject* bulletTemplate = settings.bulletModelTemplate.Get();
    if (bulletTemplate == nullptr) return nullptr;
    eng::GameObject* model = UnitModels::ModelLoader::Instantiate(settings.UnitName, *bulletTemplate, isEnemy, &GetTransform(), true);
    if (model == nullptr) model = &GetEngine().Instantiate(*bulletTemplate, &GetTransform());
    model->SetActive(true);
    return model;
}

}  // namespace Modules::BattleView
