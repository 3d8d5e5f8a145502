/*
 * Decides when a session counts as logged on and clears it for a new login, which also runs the
 * reset handler registered in Utilities.
 */
#include "webapi/SessionStorage.h"

#include "webapi/Utilities.h"

namespace Modules {

bool SessionStorage::IsLogon() const { return _authorization && !_authorization->empty() && _playerID != -1; }

void SessionStorage::ResetSession() {
    _clientResourceVersion = std::string(DummyResourceVersion);
    _serverResourceVersion = std::string(DummyResourceVersion);
    _lastSerialNo = -1;
    _playerID = -1;
    Utilities::ResetSyncData();
}

}  // namespace Modules
