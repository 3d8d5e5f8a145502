/*
 * Builds a unit as three nested nodes, root, height node and body, and hands back the view on the
 * body. Create makes the nodes first, then the components, then runs the view's set-up, because
 * the set-up looks up what is already there. The getters give the view its nodes, and SaveToPool
 * ends the view before the whole object is destroyed.
 */
#include "battle_view/units/StandaloneUnitObject.h"

#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitMovement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"

#include <string>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using UnitModels::ModelLoader;

UnitBehaviourBase& StandaloneUnitObject::Create(eng::Engine& engine, eng::Transform* parent, std::string_view unitName,
                                                bool isEnemy) {
    eng::GameObject& root = engine.CreateGameObject(std::string(unitName), parent);
    auto& object = root.AddComponent<StandaloneUnitObject>();
    eng::GameObject& yOffset = engine.CreateGameObject("YOffset", &root.GetTransform());
    object._yOffset = &yOffset;

    std::shared_ptr<UnitModels::UnitVisualSettings> settings;
    eng::GameObject* model = nullptr;
    // Both calls share one try: a load error in either drops settings and model together, so the
    // view then gets neither.
    try {
        settings = ModelLoader::GetUnitVisualSettings(unitName);
        model = ModelLoader::Instantiate(unitName, isEnemy, &yOffset.GetTransform(), true);
    } catch (const UnitModels::ModelLoadError& error) {
        engine.GetLog().Error(std::string("unit view without a model: ") + error.what());
        settings.reset();
        model = nullptr;
    }
    eng::GameObject& body = model != nullptr ? *model : engine.CreateGameObject("Body", &yOffset.GetTransform());
    object._body = &body;
    // Before the view's set-up: the model's effect activators follow an animator beside a view.
    UnitBehaviourBase* view = body.GetComponent<UnitBehaviourBase>();
    if (view == nullptr) {
        view = &body.AddComponent<UnitBehaviour>();
    }
    // SetupCopyable looks the movement up on the body just once, so it has to be there before that
    // call.
    if (body.GetComponent<UnitMovement>() == nullptr) {
        body.AddComponent<UnitMovement>();
    }
    object._view = view;
    view->SetupCopyable(settings, isEnemy, &object);
    if (auto* animator = body.GetComponent<UnitModels::UnitAnimator>(); animator != nullptr && settings) {
        animator->ExamineMovements(*settings);
    }
    // This takes the view to level 2, the least that SetupUnitState accepts.
    view->SetupInstance(isEnemy);
    return *view;
}

void StandaloneUnitObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_yOffset);
    map.Remap(_body);
    map.Remap(_view);
}

eng::Transform* StandaloneUnitObject::RootTrns() { return &GetTransform(); }

eng::Transform* StandaloneUnitObject::YOffsetTrns() {
    eng::GameObject* object = _yOffset.Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}

eng::Transform* StandaloneUnitObject::BodyTrns() {
    eng::GameObject* object = _body.Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}

void StandaloneUnitObject::SaveToPool() {
    // OnSaveToPool marks the view as terminated, which keeps OnTerminate from running it a second
    // time.
    if (UnitBehaviourBase* view = _view.Get()) {
        view->OnSaveToPool();
    }
    GetEngine().Destroy(GetGameObject());
}

}  // namespace Modules::BattleView
