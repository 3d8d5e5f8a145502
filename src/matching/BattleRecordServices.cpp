/*
 * Starts a replay from its stored text and holds the replaceable hooks through which the replay
 * list reaches other areas. PlayBattleRecord takes one of three routes: a bound replacement for
 * the whole loading, the battle loader's record entry when no replay set-up is bound, or else a
 * battle field load whose callback starts the battle on the bound set-up. The hooks live in one
 * process-wide object, which the callbacks read again when they run.
 */
#include "matching/BattleRecordServices.h"

#include "foundation/Log.h"
#include "frame/SceneController.h"
#include "json/JsonMapper.h"
#include "matching/BattleLoader.h"

namespace Modules::Matching {

BattleRecordServices& BattleRecordServices::Current() {
    static BattleRecordServices services;
    return services;
}

void BattleRecordServices::Reset() { Current() = BattleRecordServices{}; }

bool IsBattleFieldLoaded() { return BattleView::BattleScene::InstanceNoWarn() != nullptr; }

void ShowToast(const std::string& message, Platform::Engine::Color color) {
    if (const auto& toast = BattleRecordServices::Current().Toast) {
        toast(message, color);
        return;
    }
    SceneController* controller = SceneController::Instance();
    if (controller == nullptr) return;
    if (PopupMessageController* toasts = controller->PopupMessageController.Get()) toasts->Popup(message, color);
}

void PlayBattleRecord(std::string recordText, BattleRecordServices::LoadScene back) {
    const BattleRecordServices& services = BattleRecordServices::Current();
    if (IsBattleFieldLoaded()) return;
    if (services.LoadBattleSceneAndRecord) {
        services.LoadBattleSceneAndRecord(std::move(recordText), back);
        return;
    }
    if (!services.Replay) {
        // The loader's record entry checks the record again before anything loads.
        Zorvane::JsonSchema::BattleRecord record;
        // Text that does not parse is logged and dropped here, before the loader is reached.
        try {
            record = Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::BattleRecord>(recordText);
        } catch (const std::exception& error) {
            Common::Log::Error(std::string("replay: the record cannot be read: ") + error.what());
            return;
        }
        BattleLoader::LoadBattleSceneAndRecord(std::move(record), back);
        return;
    }
    // The callback owns the text and looks the services up again when it runs, because the set-up
    // hook may have been reset since the load was asked for.
    BattleView::BattleScene::Load([text = std::move(recordText), back](BattleView::BattleScene* screen) {
        const BattleRecordServices& s = BattleRecordServices::Current();
        if (screen == nullptr || !s.Replay) return;
        BattleRecordServices::ReplaySetup setup = s.Replay();
        if (setup.Ranks == nullptr) return;
        BattleLoader::StartRecordBattle(*screen, text, setup.Environment, *setup.Ranks, setup.MakeComputer, back, [] {
            if (const auto& open = BattleRecordServices::Current().OpenBattleMain) open();
        });
    });
}

}  // namespace Modules::Matching
