#include "matching/BattleRecordServices.h"

#include "matching/BattleLoader.h"

namespace Modules::Matching {

BattleRecordServices& BattleRecordServices::Current() {
    static BattleRecordServices services;
    return services;
}

void BattleRecordServices::Reset() { Current() = BattleRecordServices{}; }

bool IsBattleFieldLoaded() { return BattleView::BattleScene::InstanceNoWarn() != nullptr; }

void PlayBattleRecord(std::string recordText, BattleRecordServices::LoadScene back) {
    const BattleRecordServices& services = BattleRecordServices::Current();
    if (IsBattleFieldLoaded() || !services.Replay) {
        return;
    }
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
