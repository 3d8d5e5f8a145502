#pragma once
// The share popup of a replay: the player edits a message of at most 128 UTF-16 code units and
// posts the replay with it to the guild timeline. Opened with the replay's id (the own replay's
// battle id, or the recommended replay's id) and whether it is an own replay.
//
// A share that cannot be sent (no one logged in, no valid id) leaves the replay unshared, so its
// button stays on; a sent share marks the replay shared whether the server took it or refused it
// as shared before, and only a success starts the 40 seconds until the next share.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Modules::Matching {

namespace eng = Platform::Engine;

class BattleRecordShareDialogScene
    : public eng::Cloneable<BattleRecordShareDialogScene, Popup2Arg<BattleRecordShareDialogScene, std::int32_t, bool>> {
public:
    static constexpr std::string_view TypeName = "BattleRecordShareDialogScene";
    static constexpr std::size_t MaxShareMessageLength = 128;
    static constexpr eng::Color CounterColor{0.23f, 0.23f, 0.23f, 1};
    static constexpr eng::Color CounterOverColor{1, 0, 0, 1};

    eng::ObjectRef<eng::Text> MessageText;
    eng::ObjectRef<eng::GameObject> ShareButton;
    eng::ObjectRef<eng::Text> InputLengthText;
    eng::ObjectRef<eng::Button> MessageInputButton;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup(std::int32_t battleId, bool isLocal) override;
    void PopupTerminate() override {}
    void OnClickBackground() override { CloseButtonOnClick(); }

    void UpdateShareButton();
    void ShareMessageInputButtonOnClick();
    void ShareButtonOnClick();
    void CloseButtonOnClick() { ClosePopup(); }

    const std::string& Message() const { return _message; }
    std::int32_t BattleId() const { return _BattleId; }
    bool IsLocal() const { return _IsLocal; }

    // The reason a message cannot be sent, as shown to the player; empty when it can.
    static std::string MessageError(std::string_view message);

    static void Register(eng::Engine& engine);

    BattleRecordShareDialogScene() = default;
    BattleRecordShareDialogScene(const BattleRecordShareDialogScene& o);

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    eng::Routine ShareMessageInput();
    void ShowMessage();
    static void OnShared(std::int32_t battleId, bool isLocal, bool ok);

    std::int32_t _BattleId = 0;
    bool _IsLocal = false;
    std::string _message;
    Common::Connection _share;
    Common::Connection _input;
    Common::Connection _close;
};

}  // namespace Modules::Matching
