// The end of a battle and the ways out of the battle screen. The finish runs once, in a fixed
// order the peers and the server rely on: the room hears the result before the controller closes
// the room, the hash is taken before the record learns its battle id and rating, and the result
// of a reporting battle waits for the server's answer (or plays without a reward when no answer
// can come, as when logged out).

#include "battle_view/scene/BattleScene.h"

#include "audio/AudioEvent.h"
#include "audio/AudioLoader.h"
#include "audio/AudioManager.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_net/BattleNetwork.h"
#include "battle_net/MessageID.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_view/finish/BattleFinish.h"
#include "battle_view/finish/BattleReplayController.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/hud/EmotionInputHandler.h"
#include "battle_view/finish/MatchAnimator.h"
#include "battle_view/finish/OverlayPanel.h"
#include "battle_view/finish/RemaingTimeAnimator.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "json/JsonMapper.h"
#include "masterdata/MasterData.h"
#include "platform/engine/Engine.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "schema/BattleRecord.h"
#include "webapi/BattleWrappers.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using BattleCore::BattleCoreConstants;
using BattleType = BattleCoreConstants::BattleType;

namespace {

constexpr std::string_view FinishBgm = "Bgm_Battle_Finish";
constexpr std::string_view BattleBgmCategory = "BattleBgm";
constexpr std::string_view BattleSeCategory = "BattleSe";

BattleCore::OnlineBattleController* OnlineController(BattleCore::BattleManager& manager) {
    return dynamic_cast<BattleCore::OnlineBattleController*>(&manager.Controller());
}

BattleCore::OfflineTurnManager* OfflineClock(BattleCore::BattleManager& manager) {
    return dynamic_cast<BattleCore::OfflineTurnManager*>(&manager.Controller().TurnManager());
}

bool ChestKnown(std::int32_t chestId) {
    MasterData* master = MasterData::Instance();
    if (master == nullptr || !master->ChestList()) {
        // Without master data nothing can be checked; the result screen reads the same data.
        return true;
    }
    return master->ChestList()->GetByChestId(chestId) != nullptr;
}

}  // namespace

JS::BattleRecord BattleScene::BuildBattleRecord(bool withNetwork) {
    const Common::DateTime localNow = Common::DateTime::FromTicks(GetEngine().LocalTicks());
    JS::BattleRecord record = _battleManager->CreateBattleRecord(localNow);
    BattleFinish::RecordText text = BattleFinish::Serialize(record);
    _battleRecordText = std::move(text.Json);
    _battleRecordHash = std::move(text.Hash);
    // The record names the players; it reaches the log only under the debug setting.
    if (BattleSceneServices::Current().LogBattleRecord) {
        Common::Log::Info("Hash: " + _battleRecordHash);
        Common::Log::Info(_battleRecordText);
    }
    if (const auto& report = BattleSceneServices::Current().ReportBattleLog) {
        BattleCore::OnlineBattleController* online = withNetwork ? OnlineController(*_battleManager) : nullptr;
        report(_battleManager->BattleType(), record, _battleRecordHash, _loadTimeDescriptions,
               withNetwork && online != nullptr ? _network.get() : nullptr, online);
    }
    return record;
}

void BattleScene::OnBattleFinish(const BattleInterface::BackEndMessages::BattleFinish& message) {
    if (_battleManager == nullptr || _finishHandled) {
        return;
    }
    _finishHandled = true;
    // 1. Input off.
    if (cardUseInputHandler != nullptr) {
        cardUseInputHandler->OnBattleFinished(message.WinnerId());
    }
    if (emotionInputHandler != nullptr) {
        emotionInputHandler->OnBattleFinish();
    }
    // 2. A replay running fast or slow ends at normal speed.
    if (BattleCore::OfflineTurnManager* clock = OfflineClock(*_battleManager)) {
        clock->SetSpeedRate(1);
    }
    // 3. Time up freezes the plain units; an earlier end plays the finish music.
    AudioEvent* audio = AudioEvent::Instance();
    if (message.Turn() == BattleFinish::TimeUpTurn) {
        ForEachUnitView([](std::int32_t, UnitBehaviourBase& view) {
            if (dynamic_cast<KingBehaviour*>(&view) == nullptr && dynamic_cast<FortBehaviour*>(&view) == nullptr) {
                view.OnAnimatorStop();
            }
        });
    } else if (audio != nullptr) {
        audio->OnPlayBgm(FinishBgm);
    }
    // 4. Sounds stop, time runs at 1, the warning freezes out of sight.
    if (audio != nullptr) {
        audio->StopAllSe();
    }
    GetEngine().SetTimeScale(1);
    if (remaingTimeAnimator != nullptr) {
        remaingTimeAnimator->GetGameObject().SetActive(false);
        remaingTimeAnimator->Stop();
    }
    // 5. The record and its hash.
    _battleRecord = std::make_unique<JS::BattleRecord>(BuildBattleRecord(true));
    const BattleType type = _battleManager->BattleType();
    std::int32_t recommendPoint = 0;
    // 6. The recommendation and the room's result, while the room is still open.
    if (BattleFinish::IsReportingType(type)) {
        const BattleFinish::Recommendation recommendation = BattleFinish::Recommend(*_battleManager);
        recommendPoint = recommendation.Value;
        if (!recommendation.LogLine.empty()) {
            Common::Log::Info(recommendation.LogLine);
        }
        if (_network) {
            _network->SendMessageEvent(Zorvane::Common::Network::MessageID::Finish,
                                       Zorvane::Json::JsonMapper::ToJson(BattleFinish::RoomResult(*_battleManager, recommendPoint)));
        }
    }
    // 7. The controller ends the battle (an online one closes the room).
    _battleManager->Controller().Exit();
    // 8. The report, or the result at once.
    if (BattleFinish::IsReportingType(type)) {
        SendBattleEnd(recommendPoint);
    } else if (type == BattleType::Computer) {
        static const std::vector<JS::ChestSlot> noSlots;
        const PlayerDataManager* players = PlayerDataManager::Instance();
        _battleReward = BattleFinish::TutorialReward(players != nullptr ? players->PlayerData->ChestSlots : noSlots,
                                                     BattleSceneServices::FirstBattleFinished(),
                                                     BattleSceneServices::SecondBattleFinished(),
                                                     _battleManager->Winner(), _battleReward);
        PlayResult();
    } else {
        if (matchAnimator != nullptr) {
            matchAnimator->PlayBattleResult(nullptr);
        }
    }
    // 9. The cover goes; the tutorial hears of a win.
    if (overlayPanel != nullptr) {
        overlayPanel->SetNetworkError(false);
    }
    if (_battleManager->Winner() == BattleCoreConstants::Winner::PlayerSide) {
        BattleSceneServices::BattleWin();
    }
}

void BattleScene::PlayResult() {
    if (matchAnimator != nullptr) {
        matchAnimator->PlayBattleResult(_battleReward ? &*_battleReward : nullptr);
    }
}

void BattleScene::SendBattleEnd(std::int32_t recommendPoint) {
    JS::KPILog kpi;
    kpi.Device = BattleSceneServices::DeviceInfo();
    JS::KPILogLoadInfo load;
    load.TotalLoadTimeMilliSec = _totalLoadTimeMilliSec;
    load.AssetBundleLoadTimeMilliSec = _assetBundleLoadTimeMilliSec;
    load.SoundAssetsLoadTimeMilliSec = _soundAssetsLoadTimeMilliSec;
    load.StageLoadTimeMilliSec = _stageLoadTimeMilliSec;
    load.HandsLoadTimeMilliSec = _handsLoadTimeMilliSec;
    load.PoolsLoadTimeMilliSec = _poolsLoadTimeMilliSec;
    kpi.Load = load;
    if (const BattleCore::OnlineBattleController* online = OnlineController(*_battleManager)) {
        kpi.Network = BattleFinish::NetworkInfo(*online);
    } else {
        kpi.Network = JS::KPILogNetworkInfo{};
    }
    JS::BattleEndRequest request;
    request.Meta.KpiLog = std::move(kpi);
    request.RoomId = _network ? _network->RoomID() : std::string();
    request.EndDatetime = PlayerPrefs::UtcDateTimeString();
    request.BattleLog = _battleRecordText;
    request.BattleHash = _battleRecordHash;
    request.Status = static_cast<std::int32_t>(_battleManager->Winner());
    request.BattlePoint = _battleManager->GetBackEnd()->GetBattlePoint(_battleManager->MyTeamId());
    request.RecommendPoint = recommendPoint;
    // The answer may come after the screen has gone: the handle tells.
    eng::ObjectRef<BattleScene> self(this);
    BattleEnd::Send(std::move(request), [self](const JS::BattleEndResponse* response) {
        if (BattleScene* screen = self.Get()) {
            screen->OnBattleEndResponse(response);
        }
    });
}

void BattleScene::OnBattleEndResponse(const JS::BattleEndResponse* response) {
    if (_battleManager == nullptr) {
        return;
    }
    if (response == nullptr) {
        // No answer will come (logged out): the result plays without a reward rather than never.
        PlayResult();
        return;
    }
    if (PlayerDataManager::Instance() == nullptr) {
        PlayerDataManager::Init();
    }
    PlayerData& player = *PlayerDataManager::Instance()->PlayerData;
    player.UpdatePlayer(response->Player);
    player.UpdateChestSlots(response->ChestSlots);
    player.SetTodayRemainingBattleRewardCount(response->TodayRemainingBattleRewardCount);
    const BattleType type = _battleManager->BattleType();
    _battleReward = BattleFinish::RewardFromResponse(*response, type, PlayerPrefs::SettingVideoAdd(), ChestKnown);
    AudioManagerDataContainer& sounds = AudioManagerDataContainer::Instance();
    sounds.ChestId = _battleReward->ChestId;
    sounds.IsVideoChest = _battleReward->IsVideoChest;
    sounds.Gold = _battleReward->Gold;
    sounds.BonusGold = _battleReward->BonusGold;
    PlayResult();
    if (_battleRecord) {
        _battleRecord->PlayerBattleId = response->PlayerBattleId;
        if (_battleManager->Players().size() == 2) {
            _battleRecord->RatingPoint = response->RatingPoint;
            BattleSceneServices::StoreSingleRecord(Zorvane::Json::JsonMapper::ToJson(*_battleRecord));
        } else {
            _battleRecord->RatingPoint = 0;
            BattleSceneServices::StoreTagRecord(Zorvane::Json::JsonMapper::ToJson(*_battleRecord));
        }
    }
}

void BattleScene::OnClickRetireButton() {
    if (_battleManager != nullptr && _battleManager->TimeScale() <= 0) {
        // A paused replay runs on under the dialog, as its pause button would let it.
        for (HandsPanel* panel : {HandsPanelReplaySingle, HandsPanelReplayTag}) {
            if (panel == nullptr || !panel->GetGameObject().ActiveInHierarchy()) {
                continue;
            }
            for (BattleReplayController* controls : panel->GetGameObject().GetComponentsInChildren<BattleReplayController>()) {
                if (controls->IsPaused) controls->PauseButtonOnClick();
            }
        }
    }
    eng::ObjectRef<BattleScene> self(this);
    CommonDialog::BattleRetire([self](PopupBase& dialog, ButtonCode code) {
        BattleScene* screen = self.Get();
        if (code == ButtonCode::SecondButton && screen != nullptr && screen->_battleManager != nullptr) {
            screen->BuildBattleRecord(false);
            screen->_battleManager->Controller().Exit();
            screen->Exit();
        }
        // The X closes it as the first button does: the battle goes on.
        dialog.ClosePopup();
    });
}

void BattleScene::BattleFatalError() {
    Common::Log::Error("battle: fatal error");
    FatalError.Invoke();
    eng::ObjectRef<BattleScene> self(this);
    CommonDialog::BattleError([self](PopupBase& dialog, ButtonCode) {
        if (BattleScene* screen = self.Get()) {
            screen->Exit();
        }
        dialog.ClosePopup();
    });
}

void BattleScene::Exit() {
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->StopAll();
    }
    AudioLoader::UnloadAudioClip(BattleBgmCategory);
    AudioLoader::UnloadAudioClip(BattleSeCategory);
    GetEngine().GetDevice().SetSleepTimeout(eng::Device::SystemSetting);
    GetEngine().SetTimeScale(1);
    switch (FinishLoadScene) {
    case LoadScene::None:
    case LoadScene::Home:
        BattleSceneServices::Home(_battleReward);
        break;
    case LoadScene::Guild:
        BattleSceneServices::Guild(_battleReward);
        break;
    case LoadScene::BattleRecordSingle:
        BattleSceneServices::BattleRecord(RecordType::Single);
        break;
    case LoadScene::BattleRecordTag:
        BattleSceneServices::BattleRecord(RecordType::Tag);
        break;
    case LoadScene::BattleRecordRecommendSingle:
        BattleSceneServices::BattleRecord(RecordType::RecommendSingle);
        break;
    case LoadScene::BattleRecordRecommendTag:
        // No replay list shows recommended four-player battles: leaving with this stays put.
        break;
    }
}

}  // namespace Modules::BattleView
