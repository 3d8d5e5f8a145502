/*
 * Passes the queue's sync calls on to the player store; while none exists, it offers placeholder
 * versions, drops arriving sections with a warning and does nothing for dropped requests or a
 * reset.
 */
#include "webapi/PlayerDataSyncSink.h"

#include "foundation/Log.h"
#include "playerdata/PlayerDataManager.h"
#include "schema/SyncData.h"
#include "schema/WebApiEnvelope.h"

#include <string>

namespace Modules {

namespace JS = Zorvane::JsonSchema;

namespace {

// Null both before the manager exists and while it holds no player data, so callers need just one
// check.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

}  // namespace

JS::DataHash PlayerDataSyncSink::CurrentDataHash() const {
    if (const PlayerData* store = Store()) return store->DataHash();
    // The same placeholder fills all eight positions, so their order does not matter here.
    const std::string placeholder(PlayerData::PlaceholderVersion);
    return JS::DataHash{placeholder, placeholder, placeholder, placeholder,
                        placeholder, placeholder, placeholder, placeholder};
}

void PlayerDataSyncSink::UpdateSyncData(const JS::SyncData& syncData) {
    if (PlayerData* store = Store()) {
        store->UpdateSyncData(syncData);
        return;
    }
    Common::Log::Warning("web api: a reply's sync sections arrived before the player data exists; dropped");
}

void PlayerDataSyncSink::OnRequestsDropped() {
    if (PlayerData* store = Store()) store->DropUnbookedCardShopCounts();
}

void PlayerDataSyncSink::ResetSyncData() {
    if (PlayerData* store = Store()) store->ResetSyncData(false);
}

}  // namespace Modules
