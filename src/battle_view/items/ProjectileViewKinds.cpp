// The model kinds of the shot and beam views, so that the model bundles can name them:
//   BulletBehaviour, LazerBehaviour                      the item view on an item template's root
//   BulletLifeSpan min=<s> max=<s>                       the linger after a hit (1 and 3 s)
//   BulletParticleActivator schedule=Fire,Hit            plays the particle system of its node
//   BulletSoundActivator audio=<id> schedule=Hit         plays a battle sound
//   LazerEffectChange objects=<child>,<child>,...        the beam variants, children of its node

#include "battle_view/items/BulletBehaviour.h"
#include "battle_view/items/BulletEffectActivatorBase.h"
#include "battle_view/items/BulletLifeSpan.h"
#include "battle_view/items/LazerBehaviour.h"
#include "battle_view/items/LazerEffectChange.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "unit_models/ModelAssets.h"

#include <string>
#include <string_view>
#include <vector>

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using UnitModels::ModelBuildContext;
using UnitModels::ModelComponentData;
using UnitModels::ModelComponentRegistry;

namespace {

std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return parts;
}

std::vector<BulletEffectActivatorBase::EffectSchedule> ParseTimings(std::string_view text) {
    using Schedule = BulletEffectActivatorBase::EffectSchedule;
    std::vector<Schedule> schedules;
    for (std::string_view word : SplitCommas(text)) {
        if (word == "Fire") {
            schedules.emplace_back(Schedule::Timing::Fire);
        } else if (word == "Hit") {
            schedules.emplace_back(Schedule::Timing::Hit);
        }
    }
    return schedules;
}

template <class View>
void RegisterPlain(std::string kind) {
    ModelComponentRegistry::Instance().Register(
        std::move(kind), [](eng::GameObject& node, const ModelComponentData&, const ModelBuildContext&) { node.AddComponent<View>(); });
}

}  // namespace

void RegisterProjectileViewKinds() {
    ModelComponentRegistry& registry = ModelComponentRegistry::Instance();
    RegisterPlain<BulletBehaviour>("BulletBehaviour");
    RegisterPlain<LazerBehaviour>("LazerBehaviour");
    registry.Register("BulletLifeSpan", [](eng::GameObject& node, const ModelComponentData& d, const ModelBuildContext&) {
        node.AddComponent<BulletLifeSpan>(d.FloatField("min", 1), d.FloatField("max", 3));
    });
    registry.Register(
        "BulletParticleActivator",
        [](eng::GameObject& node, const ModelComponentData& d, const ModelBuildContext&) {
            node.AddComponent<BulletParticleActivator>().EffectSchedules = ParseTimings(d.Field("schedule"));
        },
        // Once the node's particle system is made, whatever the line order.
        [](eng::GameObject& node, const ModelComponentData&) { node.GetComponent<BulletParticleActivator>()->OnSubValidate(); });
    registry.Register("BulletSoundActivator", [](eng::GameObject& node, const ModelComponentData& d, const ModelBuildContext&) {
        auto& activator = node.AddComponent<BulletSoundActivator>();
        activator.EffectSchedules = ParseTimings(d.Field("schedule"));
        activator.audioId = std::string(d.Field("audio"));
    });
    registry.Register(
        "LazerEffectChange",
        [](eng::GameObject& node, const ModelComponentData&, const ModelBuildContext&) { node.AddComponent<LazerEffectChange>(); },
        [](eng::GameObject& node, const ModelComponentData& d) {
            auto* change = node.GetComponent<LazerEffectChange>();
            for (std::string_view name : SplitCommas(d.Field("objects"))) {
                eng::Transform* child = node.GetTransform().Find(name);
                change->EffectObjects.emplace_back(child != nullptr ? &child->GetGameObject() : nullptr);
            }
        });
}

}  // namespace Modules::BattleView
