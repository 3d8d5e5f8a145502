/*
 * Builds a card's menu models in a routine that Setup starts. The routine loads the unit's
 * settings, sizes _Models, and a frame later instantiates, animates and poses each model under
 * _modelParent. A load error is logged instead of leaving the routine, so callers learn of it only
 * through Models().
 */
#include "unit_models/UnitPreviewer.h"

#include "platform/engine/Engine.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {
void SetLayerRecursively(eng::GameObject& object, int layer) {
    object.SetLayer(layer);
    for (eng::Transform* child : object.GetTransform().Children()) SetLayerRecursively(child->GetGameObject(), layer);
}
}  // namespace

void UnitPreviewer::Setup(const Zorvane::JsonSchema::Card& card) { StartRoutine(_Setup(card)); }

// The card is taken by value because the routine runs on after Setup has returned, when a
// reference could dangle.
eng::Routine UnitPreviewer::_Setup(Zorvane::JsonSchema::Card card) {
    co_await eng::NextFrame{};
    const std::string unitName = card.DevUnitName.value_or(std::string());
    std::shared_ptr<UnitVisualSettings> settings;
    try {
        ModelLoader::PreloadUnitAssetBundle(unitName, false, false);
        settings = ModelLoader::GetUnitVisualSettings(unitName);
    } catch (const ModelLoadError& e) {
        // A menu shows nothing rather than ending the program.
        GetEngine().GetLog().Error(e.what());
        co_return;
    }
    if (!settings) co_return;
    std::size_t count = 1;
    // The offsets, not the sortie count, set the group's size: 5 sorties with 3 offsets give 3
    // models, and without offsets a single one.
    if ((card.SortieCount > SingleModelMaxSortieCount || card.CardId == GroupShownCardId) && !settings->cardDetailCorpsOffsets.empty()) {
        count = settings->cardDetailCorpsOffsets.size();
    }
    // Slots start null and keep their index, so a model that fails to instantiate leaves a null
    // entry that readers of Models() must expect.
    _Models.assign(count, nullptr);
    co_await eng::NextFrame{};
    eng::Transform* parent = _modelParent ? &_modelParent->GetTransform() : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        eng::GameObject* model = nullptr;
        try {
            model = ModelLoader::Instantiate(unitName, false, parent, false);
        } catch (const ModelLoadError& e) {
            GetEngine().GetLog().Error(e.what());
        }
        if (model == nullptr) continue;
        _Models[i] = model;
        if (parent != nullptr) SetLayerRecursively(*model, parent->GetGameObject().Layer());
        if (auto* animator = model->GetComponent<UnitAnimator>()) {
            animator->SetupCopyable(settings, nullptr);
            animator->SetupInstance(settings, false);
            animator->Play(UnitMotionDescriptions::Idling, false);
            animator->SetBlink(true);
        }
        eng::Transform& t = model->GetTransform();
        t.SetLocalScale(settings->cardDetailScale);
        eng::Vector3 position = settings->cardDetailIdlingPosition;
        // A count above 1 comes only from the offsets list, so i is in range. A list of one entry
        // gives count 1, and its offset is not applied.
        if (count > 1) position = position + settings->cardDetailCorpsOffsets[i];
        t.SetLocalPosition(position);
        const float y = settings->cardDetailRotation.y;
        t.SetLocalEulerAngles({0, y >= 180 ? 360 - y : y, settings->cardDetailRotation.z});
        // The x tilt goes on the shared parent, negated, so a group tilts as one; without a parent
        // it is not applied.
        if (parent != nullptr) parent->SetLocalEulerAngles({-settings->cardDetailRotation.x, 180, 0});
    }
}

}  // namespace Modules::UnitModels
