/*
 * Answers the battle screen's questions about sides and buttons from the battle manager, and loads
 * the stage model. The button rules look at the battle type first and fall back on the kind of
 * controller for types they don't list. Nothing is cached, so each answer reflects the manager at
 * the time of the call.
 */
#include "battle_view/scene/BattleSceneUtilities.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/field/Field.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "unit_models/GameDesignConstantsBehaviour.h"
#include "unit_models/ModelLoader.h"

namespace Modules::BattleView {

using BattleCore::BattleManager;
using BattleType = BattleCore::BattleCoreConstants::BattleType;

namespace {

// The pointer form of the cast gives null for another controller class instead of throwing.
bool IsOnline(BattleManager& context) {
    return dynamic_cast<const BattleCore::OnlineBattleController*>(&context.Controller()) != nullptr;
}

}  // namespace

bool BattleSceneUtilities::IsEnemy(const BattleManager& context, std::int32_t teamId) { return teamId != context.MyTeamId(); }

BattleCore::FieldBase& BattleSceneUtilities::GetFieldBase(BattleManager& context, bool isEnemy) {
    return context.GetBackEnd()->GetField().GetFieldBaseOfTeam(isEnemy ? context.EnemyTeamId() : context.MyTeamId());
}

bool BattleSceneUtilities::IsShowReturnButton(BattleManager& context) {
    switch (context.BattleType()) {
    case BattleType::Rating:
    case BattleType::Guild:
    case BattleType::Free:
    case BattleType::Record:
        return false;
    default:
        return !IsOnline(context);
    }
}

// For types outside both lists this is the opposite of IsShowReturnButton: a Computer battle under
// an offline controller shows the return button and no emotions. Record shows neither, so keep the
// two switches in step when adding a type.
bool BattleSceneUtilities::IsShowEmotionButton(BattleManager& context) {
    switch (context.BattleType()) {
    case BattleType::Rating:
    case BattleType::Guild:
    case BattleType::Free:
        return true;
    case BattleType::Record:
        return false;
    default:
        return IsOnline(context);
    }
}

Platform::Engine::GameObject* BattleSceneUtilities::LoadStage(Platform::Engine::Transform* parent) {
    std::int32_t stage = BattleSceneServices::LastStage();
    // Stages count from 1 here, so the 0 of an unbound hook selects the default, while 3 would be
    // loaded as it is. If the constants object doesn't exist yet, the default comes from a freshly
    // constructed struct.
    if (stage < 1) {
        const auto* constants = UnitModels::GameDesignConstantsBehaviour::Instance();
        stage = constants != nullptr ? constants->GameDesignFrontEndConstants.DebugDefaultStage
                                     : UnitModels::GameDesignFrontEndConstants{}.DebugDefaultStage;
    }
    return LoadStage(stage, parent);
}

Platform::Engine::GameObject* BattleSceneUtilities::LoadStage(std::int32_t stage, Platform::Engine::Transform* parent) {
    return UnitModels::ModelLoader::InstantiateStage(stage, parent);
}

}  // namespace Modules::BattleView
