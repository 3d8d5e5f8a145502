#pragma once
// The request queue's sync-section sink over the player-state store. The store is looked up at every
// call, never kept: each data setup (and the local debug mode) replaces it.

#include "webapi/WebAPIHost.h"

namespace Modules {

class PlayerDataSyncSink final : public ISyncDataSink {
public:
    // The versions the store holds; all placeholders while no store exists, so the server sends every
    // section again once one does.
    Zorvane::JsonSchema::DataHash CurrentDataHash() const override;
    // Hands a checked reply's sections to the store; without a store they are dropped (and asked for
    // again, as above). A failed preference save propagates: the queue treats the reply as unusable.
    void UpdateSyncData(const Zorvane::JsonSchema::SyncData& syncData) override;
    // Purchases the store holds as not yet booked never will be: the next card-shop section sets them.
    void OnRequestsDropped() override;

    // The session reset's effect on the store (Utilities::SetResetSyncDataHandler takes this).
    static void ResetSyncData();
};

}  // namespace Modules
