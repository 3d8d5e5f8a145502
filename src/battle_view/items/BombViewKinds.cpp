// The model kinds of the bomb, bowl, hedgehog and needle views, so that the model bundles can
// name them:
//   BombBehaviour [hit=<state>]                          the bomb view on an item template's root
//   BowlBehaviour [model=<child>]                        the bowl view; its model node (default: its own)
//   HedgehogBehaviour                                    the hedgehog view on a spell model's root
//   NeedleBehaviour [offset=x,y,z] [lifetime=<s>]        the needle view on an item template's root

#include "battle_view/items/BombBehaviour.h"
#include "battle_view/items/BowlBehaviour.h"
#include "battle_view/items/HedgehogBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/ModelAssets.h"

#include <string>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using UnitModels::ModelBuildContext;
using UnitModels::ModelComponentData;
using UnitModels::ModelComponentRegistry;

void RegisterBombViewKinds() {
    ModelComponentRegistry& registry = ModelComponentRegistry::Instance();
    registry.Register("BombBehaviour", [](eng::GameObject& node, const ModelComponentData& d, const ModelBuildContext&) {
        node.AddComponent<BombBehaviour>().HitAnimation = std::string(d.Field("hit"));
    });
    registry.Register(
        "BowlBehaviour", [](eng::GameObject& node, const ModelComponentData&, const ModelBuildContext&) { node.AddComponent<BowlBehaviour>(); },
        // The model node is found once the whole tree is made.
        [](eng::GameObject& node, const ModelComponentData& d) {
            if (d.Field("model").empty()) {
                return;
            }
            if (eng::Transform* model = node.GetTransform().Find(d.Field("model"))) {
                node.GetComponent<BowlBehaviour>()->Model = &model->GetGameObject();
            }
        });
    registry.Register("HedgehogBehaviour", [](eng::GameObject& node, const ModelComponentData&, const ModelBuildContext&) {
        node.AddComponent<HedgehogBehaviour>();
    });
    registry.Register("NeedleBehaviour", [](eng::GameObject& node, const ModelComponentData& d, const ModelBuildContext&) {
        auto& needle = node.AddComponent<NeedleBehaviour>();
        needle.targetPosOffset = d.VectorField("offset", needle.targetPosOffset);
        needle.lifetime = d.FloatField("lifetime", needle.lifetime);
    });
}

}  // namespace Modules::BattleView
