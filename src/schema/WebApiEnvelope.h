#pragma once
// The envelopes every web API body carries under "meta", the error body of a failed request, and the
// two records of endpoints that carry nothing but the envelope.
//
// Response records hold their envelope as an engaged std::optional: a reply with "meta": null reads
// as an empty one, which the classification refuses instead of skipping its checks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/PlayerData.h"
#include "schema/SyncData.h"

namespace Zorvane::JsonSchema {

// Versions of the eight sync sections the client holds; a section not held has 32 underscores.
struct DataHash {
    std::string Present;
    std::string Information;
    std::string CardShop;
    std::string PackShop;
    std::optional<std::string> SpecialCardShop;
    std::optional<std::string> RankingReward;
    std::optional<std::string> Mission;
    std::optional<std::string> ChatEngine;

    ZV_JSON_RECORD(DataHash,
        ZV_JSON_FIELD(Present, "present"),
        ZV_JSON_FIELD(Information, "information"),
        ZV_JSON_FIELD(CardShop, "card_shop"),
        ZV_JSON_FIELD(PackShop, "pack_shop"),
        ZV_JSON_OPTIONAL(SpecialCardShop, "special_card_shop"),
        ZV_JSON_OPTIONAL(RankingReward, "ranking_reward"),
        ZV_JSON_OPTIONAL(Mission, "mission"),
        ZV_JSON_OPTIONAL(ChatEngine, "chat_engine"))
};

// The device as the title and the battle end report it. Members travel under their own names.
struct DeviceInfo {
    std::string DeviceName;
    std::string DeviceModel;
    std::string DeviceModelAdditional;
    std::string DeviceType;
    std::string OperatingSystem;
    std::string GraphicsDeviceVendor;
    std::string GraphicsDeviceName;
    std::string GraphicsDeviceType;

    ZV_JSON_RECORD(DeviceInfo,
        ZV_JSON_MEMBER(DeviceName),
        ZV_JSON_MEMBER(DeviceModel),
        ZV_JSON_MEMBER(DeviceModelAdditional),
        ZV_JSON_MEMBER(DeviceType),
        ZV_JSON_MEMBER(OperatingSystem),
        ZV_JSON_MEMBER(GraphicsDeviceVendor),
        ZV_JSON_MEMBER(GraphicsDeviceName),
        ZV_JSON_MEMBER(GraphicsDeviceType))
};

// Milliseconds the battle screen spent loading.
struct KPILogLoadInfo {
    int32_t TotalLoadTimeMilliSec = 0;
    int32_t AssetBundleLoadTimeMilliSec = 0;
    int32_t SoundAssetsLoadTimeMilliSec = 0;
    int32_t StageLoadTimeMilliSec = 0;
    int32_t HandsLoadTimeMilliSec = 0;
    int32_t PoolsLoadTimeMilliSec = 0;

    ZV_JSON_RECORD(KPILogLoadInfo,
        ZV_JSON_MEMBER(TotalLoadTimeMilliSec),
        ZV_JSON_MEMBER(AssetBundleLoadTimeMilliSec),
        ZV_JSON_MEMBER(SoundAssetsLoadTimeMilliSec),
        ZV_JSON_MEMBER(StageLoadTimeMilliSec),
        ZV_JSON_MEMBER(HandsLoadTimeMilliSec),
        ZV_JSON_MEMBER(PoolsLoadTimeMilliSec))
};

// Network figures of an online battle.
struct KPILogNetworkInfo {
    std::optional<std::vector<int32_t>> UseCardDelayMilliSecList;
    int32_t UseCardDelayMilliSecMean = 0;
    std::optional<std::vector<int32_t>> HeartBeatNoizeMilliSecList;
    int32_t HeartBeatNoizeMilliSecMean = 0;
    int32_t MeanMarginTurn = 0;
    int32_t MinMarginTurn = 0;
    int32_t MaxMarginTurn = 0;
    std::optional<std::vector<int32_t>> FreezedMilliSecList;

    ZV_JSON_RECORD(KPILogNetworkInfo,
        ZV_JSON_MEMBER(UseCardDelayMilliSecList),
        ZV_JSON_MEMBER(UseCardDelayMilliSecMean),
        ZV_JSON_MEMBER(HeartBeatNoizeMilliSecList),
        ZV_JSON_MEMBER(HeartBeatNoizeMilliSecMean),
        ZV_JSON_MEMBER(MeanMarginTurn),
        ZV_JSON_MEMBER(MinMarginTurn),
        ZV_JSON_MEMBER(MaxMarginTurn),
        ZV_JSON_MEMBER(FreezedMilliSecList))
};

// The "kpi_log" of an envelope: the device alone (login, transfer, creation) or, for the battle end,
// the device with the load and network figures.
struct KPILog {
    DeviceInfo Device;
    std::optional<KPILogLoadInfo> Load;
    std::optional<KPILogNetworkInfo> Network;

    ZV_JSON_RECORD(KPILog,
        ZV_JSON_MEMBER(Device),
        ZV_JSON_OPTIONAL(Load, "Load"),
        ZV_JSON_OPTIONAL(Network, "Network"))
};

// The envelope of every request but the login, transfer and creation ones; the queue fills it.
struct RequestMeta {
    std::string RequestDatetime;
    int32_t PlayerId = 0;
    std::string Os;
    std::string AppVersion;
    std::string ResourceVersion;
    int32_t SerialNumber = 0;
    JsonSchema::DataHash DataHash;
    std::optional<KPILog> KpiLog;

    ZV_JSON_RECORD(RequestMeta,
        ZV_JSON_FIELD(RequestDatetime, "request_datetime"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(Os, "os"),
        ZV_JSON_FIELD(AppVersion, "app_version"),
        ZV_JSON_FIELD(ResourceVersion, "resource_version"),
        ZV_JSON_FIELD(SerialNumber, "serial_number"),
        ZV_JSON_FIELD(DataHash, "data_hash"),
        ZV_JSON_OPTIONAL(KpiLog, "kpi_log"))
};

// Envelopes their sender fills; the queue leaves them as built.
struct RequestMetaForLogin {
    std::string RequestDatetime;
    std::optional<int32_t> PlayerId;
    std::string Os;
    std::string AppVersion;
    JsonSchema::DataHash DataHash;
    std::optional<KPILog> KpiLog;

    ZV_JSON_RECORD(RequestMetaForLogin,
        ZV_JSON_FIELD(RequestDatetime, "request_datetime"),
        ZV_JSON_OPTIONAL(PlayerId, "player_id"),
        ZV_JSON_FIELD(Os, "os"),
        ZV_JSON_FIELD(AppVersion, "app_version"),
        ZV_JSON_FIELD(DataHash, "data_hash"),
        ZV_JSON_OPTIONAL(KpiLog, "kpi_log"))
};

struct RequestMetaForTransfer {
    std::string RequestDatetime;
    std::string Os;
    std::string AppVersion;
    std::optional<KPILog> KpiLog;

    ZV_JSON_RECORD(RequestMetaForTransfer,
        ZV_JSON_FIELD(RequestDatetime, "request_datetime"),
        ZV_JSON_FIELD(Os, "os"),
        ZV_JSON_FIELD(AppVersion, "app_version"),
        ZV_JSON_OPTIONAL(KpiLog, "kpi_log"))
};

struct RequestMetaForCreate {
    std::string RequestDatetime;
    std::string Os;
    std::string AppVersion;
    std::optional<KPILog> KpiLog;

    ZV_JSON_RECORD(RequestMetaForCreate,
        ZV_JSON_FIELD(RequestDatetime, "request_datetime"),
        ZV_JSON_FIELD(Os, "os"),
        ZV_JSON_FIELD(AppVersion, "app_version"),
        ZV_JSON_OPTIONAL(KpiLog, "kpi_log"))
};

// An announced maintenance window: "yyyy-MM-dd HH:mm:ss" UTC texts, the end may be empty.
struct CommonResponseDefinitionsMaintenance {
    std::string StartDatetime;
    std::string EndDatetime;

    ZV_JSON_RECORD(CommonResponseDefinitionsMaintenance,
        ZV_JSON_FIELD(StartDatetime, "start_datetime"),
        ZV_JSON_FIELD(EndDatetime, "end_datetime"))
};

// The servers a redirect switches to.
struct CommonResponseDefinitionsRedirectUrl {
    std::string Code;
    std::string GameServerUrl;
    std::string ResourceServerUrl;

    ZV_JSON_RECORD(CommonResponseDefinitionsRedirectUrl,
        ZV_JSON_FIELD(Code, "code"),
        ZV_JSON_FIELD(GameServerUrl, "game_server_url"),
        ZV_JSON_FIELD(ResourceServerUrl, "resource_server_url"))
};

struct ResponseMetaDebug {
    JsonSchema::PlayerData PlayerData;

    ZV_JSON_RECORD(ResponseMetaDebug, ZV_JSON_FIELD(PlayerData, "player_data"))
};

// The envelope of every answer.
struct ResponseMeta {
    std::optional<std::string> RequestId;
    std::string ResponseDatetime;
    int32_t Status = 0;
    int32_t PlayerId = 0;
    std::string ResourceVersion;
    std::string ResourceVersionClient;
    std::optional<CommonResponseDefinitionsMaintenance> Maintenance;
    int32_t SerialNumber = 0;
    JsonSchema::SyncData SyncData;
    std::optional<ResponseMetaDebug> Debug;

    ZV_JSON_RECORD(ResponseMeta,
        ZV_JSON_OPTIONAL(RequestId, "request_id"),
        ZV_JSON_FIELD(ResponseDatetime, "response_datetime"),
        ZV_JSON_FIELD(Status, "status"),
        ZV_JSON_FIELD(PlayerId, "player_id"),
        ZV_JSON_FIELD(ResourceVersion, "resource_version"),
        ZV_JSON_FIELD(ResourceVersionClient, "resource_version_client"),
        ZV_JSON_OPTIONAL(Maintenance, "maintenance"),
        ZV_JSON_FIELD(SerialNumber, "serial_number"),
        ZV_JSON_FIELD(SyncData, "sync_data"),
        ZV_JSON_OPTIONAL(Debug, "debug"))
};

// The body of an answer with HTTP status 400 or above.
struct CommonResponseDefinitionsErrorResponse {
    std::string Message;
    std::string Reason;
    int32_t Status = 0;
    std::optional<CommonResponseDefinitionsMaintenance> Maintenance;
    std::optional<CommonResponseDefinitionsRedirectUrl> RedirectUrl;

    ZV_JSON_RECORD(CommonResponseDefinitionsErrorResponse,
        ZV_JSON_FIELD(Message, "message"),
        ZV_JSON_FIELD(Reason, "reason"),
        ZV_JSON_FIELD(Status, "status"),
        ZV_JSON_OPTIONAL(Maintenance, "maintenance"),
        ZV_JSON_OPTIONAL(RedirectUrl, "redirect_url"))
};

struct EmptyRequest {
    RequestMeta Meta;

    ZV_JSON_RECORD(EmptyRequest, ZV_JSON_FIELD(Meta, "meta"))
};

struct EmptyResponse {
    std::optional<ResponseMeta> Meta = ResponseMeta();

    ZV_JSON_RECORD(EmptyResponse, ZV_JSON_FIELD(Meta, "meta"))
};

}  // namespace Zorvane::JsonSchema
