/*
 * Holds the one shared set of battle screen hooks and forwards the screen's calls to them. Each
 * wrapper looks its hook up again through Current() when called, so a new binding or a Reset takes
 * effect from the next call. A hook runs through a reference into the shared object, not a copy,
 * so it must not rebind itself or call Reset while it is running.
 */
#include "battle_view/scene/BattleSceneServices.h"

#include "frame/SceneController.h"

namespace Modules::BattleView {

// Built on the first call and returned by reference, so assigning to its fields is how hooks get
// bound.
BattleSceneServices& BattleSceneServices::Current() {
    static BattleSceneServices services;
    return services;
}

// Overwrites the shared object in place: references from Current() stay valid, and LogBattleRecord
// goes back to false along with the hooks.
void BattleSceneServices::Reset() { Current() = BattleSceneServices{}; }

bool BattleSceneServices::FirstBattleFinished() {
    const auto& hook = Current().IsFirstBattleFinished;
    return hook ? hook() : true;
}

void BattleSceneServices::UseCardRequested() {
    if (const auto& hook = Current().OnUseCardRequested) hook();
}

void BattleSceneServices::BattleStartAnimeFinished() {
    if (const auto& hook = Current().OnBattleStartAnimeFinished) hook();
}

void BattleSceneServices::BattleWin() {
    if (const auto& hook = Current().OnBattleWin) hook();
}

void BattleSceneServices::PlayerPointUpdate(int points) {
    if (const auto& hook = Current().OnPlayerPointUpdate) hook(points);
}

std::shared_ptr<Platform::Engine::Sprite> BattleSceneServices::GuildIcon(int iconId) {
    const auto& hook = Current().GuildIconSprite;
    return hook ? hook(iconId) : nullptr;
}

int BattleSceneServices::LastStage() {
    const auto& hook = Current().DebugLastStage;
    return hook ? hook() : 0;
}

namespace {

// With no frame controller the request is dropped and the current scene stays.
void ChangeTo(std::string_view typeName) {
    if (SceneController* controller = SceneController::Instance()) {
        controller->ChangeScene(typeName, nullptr);
    }
}

}  // namespace

void BattleSceneServices::Home(std::optional<BattleReward> reward) {
    if (const auto& hook = Current().OpenHome) {
        hook(std::move(reward));
    } else {
        ChangeTo(HomeSceneTypeName);
    }
}

void BattleSceneServices::Guild(std::optional<BattleReward> reward) {
    if (const auto& hook = Current().OpenGuild) {
        hook(std::move(reward));
    } else {
        ChangeTo(GuildSceneTypeName);
    }
}

// Without a hook the type is lost, so Single, Tag and RecommendSingle all open the same scene.
void BattleSceneServices::BattleRecord(RecordType type) {
    if (const auto& hook = Current().OpenBattleRecord) {
        hook(type);
    } else {
        ChangeTo(BattleRecordSceneTypeName);
    }
}

void BattleSceneServices::StoreSingleRecord(const std::string& battleLog) {
    if (const auto& hook = Current().AddSingleRecord) hook(battleLog);
}

void BattleSceneServices::StoreTagRecord(const std::string& battleLog) {
    if (const auto& hook = Current().AddTagRecord) hook(battleLog);
}

// The schema type is spelled in full because inside this class the bare name finds this method.
Zorvane::JsonSchema::DeviceInfo BattleSceneServices::DeviceInfo() {
    const auto& hook = Current().CreateDeviceInfo;
    return hook ? hook() : Zorvane::JsonSchema::DeviceInfo{};
}

bool BattleSceneServices::SecondBattleFinished() {
    const auto& hook = Current().IsSecondBattleFinished;
    return hook ? hook() : true;
}

}  // namespace Modules::BattleView
