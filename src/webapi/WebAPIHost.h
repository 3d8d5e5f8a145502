#pragma once
// What the request queue needs from the rest of the client: the data-driven dialogs, the input mask,
// the return to the title, the debug request log, and the player-state store's sync sections.
// Every host member has a do-nothing default; a dialog the host cannot open answers false.

#include "platform/http/HttpClient.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Zorvane::JsonSchema {
struct DataHash;
struct SyncData;
}  // namespace Zorvane::JsonSchema

namespace Modules {

enum class ButtonCode : std::int32_t { CloseButton = 0, FirstButton = 1, SecondButton = 2 };

// One line of the debug request log. Never holds a header, a token, a code, a signature or a receipt:
// the body is redacted before it gets here.
struct ApiLogEntry {
    std::string Uri;
    std::string RedactedBody;
    Platform::Http::RequestState State = Platform::Http::RequestState::Initial;
    int StatusCode = 0;
};

class WebAPIHost {
public:
    virtual ~WebAPIHost() = default;

    // Opens the named dialog without parameters; false when the dialog table has no such name.
    // The button callback runs once, when the player presses one.
    virtual bool OpenDialog(std::string_view /*name*/, std::function<void(ButtonCode)> /*onButton*/) { return false; }
    // Back to the title at once (the title rebuilds the session).
    virtual void GoTitle() {}
    // Counted input locks; the animation starts at the given instant (device ticks), -1 for none.
    virtual void BlockInput(std::string_view /*key*/, std::int64_t /*animationStartTicks*/) {}
    virtual void UnblockInput(std::string_view /*key*/) {}
    // Debug builds only.
    virtual void AddAPILog(const ApiLogEntry& /*entry*/) {}
};

// The player-state store as the queue sees it: the versions it holds, and the sections of an answer
// that passed every check.
class ISyncDataSink {
public:
    virtual ~ISyncDataSink() = default;
    virtual Zorvane::JsonSchema::DataHash CurrentDataHash() const = 0;
    virtual void UpdateSyncData(const Zorvane::JsonSchema::SyncData& syncData) = 0;
    // The queue dropped requests that were never answered (the return to the title).
    virtual void OnRequestsDropped() {}
};

}  // namespace Modules
