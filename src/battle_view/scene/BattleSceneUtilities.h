#pragma once
// Helpers of the battle screen and its views: the world axes the views move along, the sides of
// the running battle, which buttons a battle shows, and the stage model.

#include "platform/engine/Math.h"

#include <cstdint>

namespace Platform::Engine {
class GameObject;
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class BattleManager;
class FieldBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

struct BattleSceneUtilities {
    static constexpr Platform::Engine::Quaternion WorldRotation = Platform::Engine::Quaternion::Identity();
    // WorldRotation applied to the unit axes; it is the identity, so they are the axes themselves.
    static constexpr Platform::Engine::Vector3 Forward{0, 0, 1};
    static constexpr Platform::Engine::Vector3 Right{1, 0, 0};
    static constexpr Platform::Engine::Vector3 Up{0, 1, 0};
    static constexpr Platform::Engine::Vector3 Back{0, 0, -1};

    static constexpr float GetHeightComponent(Platform::Engine::Vector3 v) { return v.y; }
    static constexpr Platform::Engine::Vector3 SquashHeightComponent(Platform::Engine::Vector3 v) { return {v.x, 0, v.z}; }

    static bool IsEnemy(const BattleCore::BattleManager& context, std::int32_t teamId);
    // The enemy team's or the own team's field base.
    static BattleCore::FieldBase& GetFieldBase(BattleCore::BattleManager& context, bool isEnemy);
    // The retire button: never in rating, guild, free and record battles, otherwise only off line.
    static bool IsShowReturnButton(BattleCore::BattleManager& context);
    // The emote panel: in rating, guild and free battles, never in a replay, otherwise only on line.
    static bool IsShowEmotionButton(BattleCore::BattleManager& context);
    // The debug screen's last stage, or the designers' default stage when none was chosen.
    static Platform::Engine::GameObject* LoadStage(Platform::Engine::Transform* parent);
    // Null when the stage cannot be made.
    static Platform::Engine::GameObject* LoadStage(std::int32_t stage, Platform::Engine::Transform* parent);
};

}  // namespace Modules::BattleView
