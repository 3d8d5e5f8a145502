#pragma once
// The view of one chest slot on the home screen: empty, locked (with the chest's wait time and
// league), unlocking (the countdown and its gem price) or ready to open, with the book animation of
// each. A tap on a locked or unlocking chest opens the chest dialog; a tap on a ready one opens the
// chest reveal at once and then asks the server to open the chest, handing the reply's contents to
// the reveal.
//
// The view refreshes itself from its countdown's limit and from the player state's slot event; both
// subscriptions are made at the first SetUI and end with the view.

#include "foundation/Event.h"
#include "frame/CardWidgets.h"
#include "frame/CountingTimeText.h"
#include "home/HomeRules.h"
#include "platform/engine/Component.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/ChestSlot.h"
#include "schema/Chests.h"

#include <memory>
#include <optional>
#include <vector>

namespace Modules::Home {

namespace eng = Platform::Engine;

class ChestSlotObject : public eng::Cloneable<ChestSlotObject> {
public:
    static constexpr int Book_Get = eng::Animator::StringToHash("Book_Get");
    static constexpr int Book_Lock = eng::Animator::StringToHash("Book_Lock");
    static constexpr int Book_LockQuiet = eng::Animator::StringToHash("Book_LockQuiet");
    static constexpr int Book_Ready = eng::Animator::StringToHash("Book_Ready");
    static constexpr int Book_Open = eng::Animator::StringToHash("Book_Open");
    static constexpr std::string_view IsStartUnlockParameter = "IsStartUnlock";

    // Scene content.
    eng::ObjectRef<eng::GameObject> LockObject;
    eng::ObjectRef<eng::Text> LockTimeText;
    eng::ObjectRef<eng::Text> LockLeagueText;
    eng::ObjectRef<eng::Image> LockChestImage;
    eng::ObjectRef<eng::GameObject> ReadyObject;
    eng::ObjectRef<Common::CountingTimeText> ReadyCountingText;
    eng::ObjectRef<Common::CountingTimeText> ReadyGemText;
    eng::ObjectRef<eng::Image> ReadyChestImage;
    eng::ObjectRef<eng::GameObject> OpenObject;
    eng::ObjectRef<eng::Image> OpenChestImage;
    eng::ObjectRef<eng::GameObject> EmptyObject;
    std::shared_ptr<const Common::ChestSetting> ChestSettings;
    eng::ObjectRef<eng::Animator> Animator;
    eng::ObjectRef<eng::Image> VideoIconImage;
    eng::ObjectRef<eng::Button> LockButton;
    eng::ObjectRef<eng::Button> ReadyButton;
    eng::ObjectRef<eng::Button> OpenButton;

    // Shows a slot; none shows the empty state. isPopup plays the arrival.
    void SetUI(const Zorvane::JsonSchema::ChestSlot* chestSlot, bool isPopup);
    void SetupUIAction();
    void Popup();
    void LockChestButtonOnClick();
    void ReadyChestButtonOnClick();
    void OpenChestButtonOnClick();

    const std::optional<Zorvane::JsonSchema::ChestSlot>& ChestSlot() const { return _ChestSlot; }

    // Whether some slot of the player is unlocking now (an unreadable release time is not).
    static bool AnyUnlocking(const std::vector<Zorvane::JsonSchema::ChestSlot>& slots, Common::DateTime now);

    ChestSlotObject() = default;
    ChestSlotObject(const ChestSlotObject& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    // The buttons of the scene content, bound at the first SetUI as the editor would.
    void BindButtons();
    void Show(eng::GameObject* object);
    void PlayState(int hash);
    const Zorvane::JsonSchema::Chests* MasterRow() const;

    std::optional<Zorvane::JsonSchema::ChestSlot> _ChestSlot;
    bool _setUIAction = false;
    Common::Connection _countLimit;
    Common::Connection _slotChanged;
    Common::Connection _lockClick;
    Common::Connection _readyClick;
    Common::Connection _openClick;
    ServerDateReader _releaseReader{"ReleaseDatetime"};
};

}  // namespace Modules::Home
