#pragma once
// The free-battle popups: the menu (create or join a room), room creation (one against one or two
// against two, offered to the guild or not), the number pad that enters a room by its number, the
// room number and the rules. Creating or joining sends "/battle_create" under the input lock; its
// reply closes every popup and opens the room screen. Each closes on its close button, the back
// key or a tap on the background.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "matching/FreeBattleNumberPad.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Widgets.h"

#include <array>
#include <string>
#include <string_view>

namespace Modules::Matching {

namespace eng = Platform::Engine;

class FreeBattleMenuDialogScene : public eng::Cloneable<FreeBattleMenuDialogScene, Popup0Arg<FreeBattleMenuDialogScene>> {
public:
    static constexpr std::string_view TypeName = "FreeBattleMenuDialogScene";
    eng::ObjectRef<eng::Button> CreateRoomButton;
    eng::ObjectRef<eng::Button> JoinRoomButton;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup() override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    void CreateRoomButtonOnClick();
    void JoinRoomButtonOnClick();
    void CloseButtonOnClick() { ClosePopup(); }
    static void Register(eng::Engine& engine);

    FreeBattleMenuDialogScene() = default;
    FreeBattleMenuDialogScene(const FreeBattleMenuDialogScene& o)
        : Cloneable(o), CreateRoomButton(o.CreateRoomButton), JoinRoomButton(o.JoinRoomButton), CloseButton(o.CloseButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _create, _join, _close;
};

class FreeBattleSettingDialogScene
    : public eng::Cloneable<FreeBattleSettingDialogScene, Popup1Arg<FreeBattleSettingDialogScene, bool>> {
public:
    static constexpr std::string_view TypeName = "FreeBattleSettingDialogScene";
    eng::ObjectRef<eng::Button> _singleButton;
    eng::ObjectRef<eng::Button> _tagButton;
    eng::ObjectRef<eng::Button> _ruleButton;
    eng::ObjectRef<eng::Button> _closeButton;
    // Shown only for a room offered to the guild.
    eng::ObjectRef<eng::GameObject> _guildText;

    void PopupSetup(bool isGuild) override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    // Creates a room of two places (isSingle) or four; nothing while battles are barred.
    void GotoBattle(bool isGuild, bool isSingle);
    static void Register(eng::Engine& engine);

    FreeBattleSettingDialogScene() = default;
    FreeBattleSettingDialogScene(const FreeBattleSettingDialogScene& o)
        : Cloneable(o), _singleButton(o._singleButton), _tagButton(o._tagButton), _ruleButton(o._ruleButton),
          _closeButton(o._closeButton), _guildText(o._guildText) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _single, _tag, _rule, _close;
};

class FreeBattleInputNumberDialogScene
    : public eng::Cloneable<FreeBattleInputNumberDialogScene, Popup0Arg<FreeBattleInputNumberDialogScene>> {
public:
    static constexpr std::string_view TypeName = "FreeBattleInputNumberDialogScene";
    eng::ObjectRef<eng::Text> InputNumberText;
    std::array<eng::ObjectRef<eng::Button>, 10> NumberButtons;
    eng::ObjectRef<eng::Button> DeleteButton;
    eng::ObjectRef<eng::Button> JoinRoomButton;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup() override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    void NumberButtonOnClick(std::int32_t digit);
    void DeleteButtonOnClick();
    // With five digits, enters that room; fewer give a red toast, an unknown room its dialog.
    void JoinRoomButtonOnClick();
    void CloseButtonOnClick() { ClosePopup(); }
    std::int32_t InputCount() const { return _pad.InputCount(); }
    static void Register(eng::Engine& engine);

    FreeBattleInputNumberDialogScene() = default;
    FreeBattleInputNumberDialogScene(const FreeBattleInputNumberDialogScene& o)
        : Cloneable(o), InputNumberText(o.InputNumberText), NumberButtons(o.NumberButtons), DeleteButton(o.DeleteButton),
          JoinRoomButton(o.JoinRoomButton), CloseButton(o.CloseButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    void ShowNumber();

    FreeBattleNumberPad _pad;
    std::array<Common::Connection, 10> _digits;
    Common::Connection _delete, _joinRoom, _close;
};

class FreeBattleNumberDialogScene
    : public eng::Cloneable<FreeBattleNumberDialogScene, Popup1Arg<FreeBattleNumberDialogScene, std::string>> {
public:
    static constexpr std::string_view TypeName = "FreeBattleNumberDialogScene";
    eng::ObjectRef<eng::Text> NumberText;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup(std::string roomNumber) override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    void CloseButtonOnClick() { ClosePopup(); }
    static void Register(eng::Engine& engine);

    FreeBattleNumberDialogScene() = default;
    FreeBattleNumberDialogScene(const FreeBattleNumberDialogScene& o) : Cloneable(o), NumberText(o.NumberText), CloseButton(o.CloseButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _close;
};

class FreeBattleRuleDialogScene : public eng::Cloneable<FreeBattleRuleDialogScene, Popup0Arg<FreeBattleRuleDialogScene>> {
public:
    static constexpr std::string_view TypeName = "FreeBattleRuleDialogScene";
    eng::ObjectRef<eng::Text> RuleText;
    eng::ObjectRef<eng::Button> CloseButton;

    // The fixed rank and card levels every player of a free battle gets.
    void PopupSetup() override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    void CloseButtonOnClick() { ClosePopup(); }
    static void Register(eng::Engine& engine);

    FreeBattleRuleDialogScene() = default;
    FreeBattleRuleDialogScene(const FreeBattleRuleDialogScene& o) : Cloneable(o), RuleText(o.RuleText), CloseButton(o.CloseButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _close;
};

// Registers the five popups' content.
void RegisterFreeBattlePopups(eng::Engine& engine);

}  // namespace Modules::Matching
