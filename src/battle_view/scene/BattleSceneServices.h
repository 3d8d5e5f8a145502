#pragma once
// Class-wide hooks the battle screen calls out to that other subsystems own (the tutorial state,
// guild icons, the debug screen, the screens it leaves for, the replay store, the device record
// and the battle-log reporter). Unbound hooks keep the screen working on its own: the tutorial's
// battles count as finished, the tutorial hooks do nothing, guilds have no icon, the debug
// screen's last stage is 0, leaving changes the screen by name, nothing is stored or reported and
// the device record is empty. The program binds them at start-up, tests set them per case.

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_view/scene/BattleReward.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Texture.h"
#include "schema/BattleRecord.h"
#include "schema/WebApiEnvelope.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Zorvane::Common::Network {
class BattleNetwork;
}
namespace Modules::BattleCore {
class OnlineBattleController;
}

namespace Modules::BattleView {

struct BattleSceneServices {
    static constexpr std::string_view HomeSceneTypeName = "HomeScene";
    static constexpr std::string_view GuildSceneTypeName = "GuildScene";
    static constexpr std::string_view BattleRecordSceneTypeName = "BattleRecordScene";

    // The screens the battle leaves for, with their argument. Unbound: a change by class name
    // through the frame controller, the argument dropped.
    std::function<void(std::optional<BattleReward>)> OpenHome;
    std::function<void(std::optional<BattleReward>)> OpenGuild;
    std::function<void(RecordType)> OpenBattleRecord;
    // The local replay store (BattleRecordManager); unbound: nothing is stored.
    std::function<void(const std::string& battleLog)> AddSingleRecord;
    std::function<void(const std::string& battleLog)> AddTagRecord;
    // The KPI log's device record (DeviceInfo.Create); unbound: an empty record.
    std::function<Zorvane::JsonSchema::DeviceInfo()> CreateDeviceInfo;
    // The battle-log reporter. It has no destination of its own; unbound it does nothing. The
    // network and controller are null for offline battles and retires.
    using BattleLogReporter = std::function<void(BattleCore::BattleCoreConstants::BattleType type,
                                                 const Zorvane::JsonSchema::BattleRecord& record,
                                                 const std::string& hash, const std::string& loadTimeDescriptions,
                                                 const Zorvane::Common::Network::BattleNetwork* network,
                                                 const BattleCore::OnlineBattleController* controller)>;
    BattleLogReporter ReportBattleLog;
    // A debug setting: the whole battle record (player ids and names among it) goes to the log
    // at the end of a battle only while this is on.
    bool LogBattleRecord = false;
    std::function<bool()> IsSecondBattleFinished;  // TutorialManager.IsSecondBattleFinished
    std::function<bool()> IsFirstBattleFinished;  // TutorialManager.IsFirstBattleFinished
    // The tutorial's triggers, each without argument but the points, which are the local team's.
    std::function<void()> OnUseCardRequested;
    std::function<void()> OnBattleStartAnimeFinished;
    std::function<void()> OnBattleWin;
    std::function<void(int points)> OnPlayerPointUpdate;
    // GuildSetting.GetIconSprite of a guild's icon id.
    std::function<std::shared_ptr<Platform::Engine::Sprite>(int iconId)> GuildIconSprite;
    std::function<int()> DebugLastStage;  // the debug screen's last chosen stage

    static BattleSceneServices& Current();
    static void Reset();  // back to all hooks unbound

    // Calls through the hooks with their unbound answers.
    static bool FirstBattleFinished();
    static void UseCardRequested();
    static void BattleStartAnimeFinished();
    static void BattleWin();
    static void PlayerPointUpdate(int points);
    static std::shared_ptr<Platform::Engine::Sprite> GuildIcon(int iconId);
    static int LastStage();
    static void Home(std::optional<BattleReward> reward);
    static void Guild(std::optional<BattleReward> reward);
    static void BattleRecord(RecordType type);
    static void StoreSingleRecord(const std::string& battleLog);
    static void StoreTagRecord(const std::string& battleLog);
    static Zorvane::JsonSchema::DeviceInfo DeviceInfo();
    static bool SecondBattleFinished();
};

}  // namespace Modules::BattleView
