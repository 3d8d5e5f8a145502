#pragma once
// How one unit model is shown: height and bounding box, effect templates, how its shots fly, how
// units it generates grow in, its pose in menus, the item models it sends out and the custom play
// speeds of its motions. Plain data with the defaults of a new settings asset; the model bundles
// fill it. UnitName and MovingSettingsList are written at run time, not content.

#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/tween/AnimationCurve.h"
#include "unit_models/PlaySpeedSettings.h"
#include "unit_models/UnitMotionDescriptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::UnitModels {

// Base of the optional parts of a unit's settings: content says whether the part is there.
class UnitOptionalVisualSettingsBase {
public:
    virtual ~UnitOptionalVisualSettingsBase() = default;
    bool IsEnabled() const { return _isEnabled; }
    void SetEnabled(bool enabled) { _isEnabled = enabled; }

protected:
    UnitOptionalVisualSettingsBase() = default;
    UnitOptionalVisualSettingsBase(const UnitOptionalVisualSettingsBase&) = default;
    UnitOptionalVisualSettingsBase& operator=(const UnitOptionalVisualSettingsBase&) = default;

private:
    bool _isEnabled = false;
};

// How a unit's shots start and fly.
class BulletSettings : public UnitOptionalVisualSettingsBase {
public:
    enum class TargetHeightType : std::int32_t { Bound = 0, Ground = 1 };

    // Start height above the unit's root.
    float HeightOffset() const { return _heightOffset; }
    // How far toward the target from its origin a shot starts.
    float DistanceOffset() const { return _distanceOffset; }
    // A bullet view's forward length; negative: half the unit's bounding-box depth.
    float TargetDistanceOffset() const { return _targetDistanceOffset; }
    // Of a thrown shot's arc.
    float Gravity() const { return _gravity; }
    TargetHeightType TargetHeight() const { return _targetHeight; }
    // Whether the shot model's animator runs.
    bool Animation() const { return _animation; }

    void SetHeightOffset(float v) { _heightOffset = v; }
    void SetDistanceOffset(float v) { _distanceOffset = v; }
    void SetTargetDistanceOffset(float v) { _targetDistanceOffset = v; }
    void SetGravity(float v) { _gravity = v; }
    void SetTargetHeight(TargetHeightType v) { _targetHeight = v; }
    void SetAnimation(bool v) { _animation = v; }

private:
    float _heightOffset = 0;
    float _distanceOffset = 0;
    float _targetDistanceOffset = -1;
    float _gravity = 10;
    TargetHeightType _targetHeight = TargetHeightType::Bound;
    bool _animation = false;
};

// How a unit that a building generates grows to full size while it leaves the building.
class UnitGenerationSettings : public UnitOptionalVisualSettingsBase {
public:
    // Scale over the leaving time, stretched to it: 0.1 at 0 rising straight to 1 at 1 by default.
    const Platform::Engine::AnimationCurve& GeneratedUnitScaleCurve() const { return _generatedUnitScaleCurve; }
    void SetGeneratedUnitScaleCurve(Platform::Engine::AnimationCurve curve) { _generatedUnitScaleCurve = std::move(curve); }

private:
    Platform::Engine::AnimationCurve _generatedUnitScaleCurve = Platform::Engine::AnimationCurve::Linear(0, 0.1f, 1, 1);
};

class UnitVisualSettings {
public:
    // An item model the unit sends out.
    struct ItemSettings {
        // As item creation messages name it.
        std::string Name;
        // The item view component on the item's model template.
        Platform::Engine::ObjectRef<Platform::Engine::Component> Behaviour;
        // How many of the item one unit can have in flight at once: the size of its view pool.
        std::int32_t NumItem = 0;
    };

    // A motion's measured ground speed.
    class MovingSettings {
    public:
        MovingSettings(std::string motionName, float rootNodeSpeed);
        std::string MotionName;
        // The animator parameter of MotionName + "PlaySpeed".
        std::int32_t MotionPlaySpeedParamHash;
        // The ground speed the motion's own root movement makes.
        float RootNodeSpeed;
    };

    std::vector<ItemSettings> ItemSettingsList;
    // Height of the model above the ground.
    float heightOffset = 0;
    // Degrees added to the unit's facing.
    float offsetDirection = 0;
    // Size of the unit; y is the height, z the depth.
    Platform::Engine::Vector3 unitBoundingBox;
    Platform::Engine::Vector2 offsetHPPosition;
    // The shot model of the bullet, bomb and laser item views.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> bulletModelTemplate;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> placementEffects;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> playerDieEffects;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> enemyDieEffects;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> playerDamagedEffects;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> enemyDamagedEffects;
    // The controller of the unit object's effect animator.
    std::shared_ptr<const Platform::Engine::AnimatorController> effectAnmController;
    UnitGenerationSettings unitGenerationSettings;
    BulletSettings bulletSettings;
    // The motion and time at which the card's placement preview stands still.
    float GhostMotionFixedTime = 0;
    std::string GhostMotionTargetName;
    // The model's pose in the card detail and the unit previewer; rotation as Euler degrees.
    Platform::Engine::Vector3 cardDetailScale = Platform::Engine::Vector3::One();
    Platform::Engine::Vector3 cardDetailIdlingPosition;
    Platform::Engine::Vector3 cardDetailMotionPosition;
    Platform::Engine::Vector3 cardDetailRotation;
    // In menus the unit winks instead of blinking.
    bool isCardDetailWink = false;
    // One offset per model when a group of the unit is shown in menus.
    std::vector<Platform::Engine::Vector3> cardDetailCorpsOffsets;
    // The unit name the settings were asked for under (set by the model loader).
    std::string UnitName;

    const std::vector<PlaySpeedSettings>& InitialPlaySpeedSettings() const { return _initialPlaySpeedSettings; }
    void SetInitialPlaySpeedSettings(std::vector<PlaySpeedSettings> list) { _initialPlaySpeedSettings = std::move(list); }

    // Measured by the unit animator.
    const std::vector<MovingSettings>& MovingSettingsList() const { return _movingSettingsList; }
    void SetMovingSettingsList(std::vector<MovingSettings> list) { _movingSettingsList = std::move(list); }

    // The first item whose name equals itemName ignoring letter case, or null.
    const ItemSettings* GetItemSettings(std::string_view itemName) const;
    // The first measured motion of exactly that name, or null (a motion with no forward movement).
    const MovingSettings* GetMovingSettings(std::string_view motionName) const;
    const MovingSettings* GetMovingSettings(const UnitMotionDescription& motion) const {
        return GetMovingSettings(motion.Name);
    }
    // Applies each initial play speed in order.
    void ApplyCustomPlaySpeedTo(Platform::Engine::Animator& animator) const;

private:
    std::vector<PlaySpeedSettings> _initialPlaySpeedSettings;
    std::vector<MovingSettings> _movingSettingsList;
};

}  // namespace Modules::UnitModels
