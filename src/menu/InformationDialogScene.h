#pragma once
// The notices popup: the player's personal guild notices (invitations with approve and reject,
// expulsions) in the order of the player's information list, then the master data's notices
// running now (started at or before now, ending after it), each row a copy of its template under
// the content. Rows are built once, at set-up; an answered invitation leaves the list and its row.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "masterdata/InformationList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/CommonPlayerInformationDefinitionsPlayerInformation.h"

#include <optional>
#include <string>
#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;
using PlayerInformation = Zorvane::JsonSchema::CommonPlayerInformationDefinitionsPlayerInformation;

// A link a notice may open: an absolute http or https address. A notice comes from downloaded
// data, so any other scheme (an app's own, a file, a script) opens nothing.
bool IsOpenableNoticeLink(std::string_view link);

class InformationObject : public eng::Cloneable<InformationObject> {
public:
    // Row content.
    eng::ObjectRef<eng::Text> TitleText;
    eng::ObjectRef<eng::Text> MessageText;
    eng::ObjectRef<eng::GameObject> LinkButtonObject;

    void SetUI(const MasterDataDefs::InformationList::Item& information);
    // Opens the notice's link, normalised, when it is an http or https address; else nothing.
    void LinkButtonOnClick();
    const std::optional<MasterDataDefs::InformationList::Item>& Information() const { return _Information; }

    InformationObject() = default;
    InformationObject(const InformationObject& o)
        : Cloneable(o), TitleText(o.TitleText), MessageText(o.MessageText), LinkButtonObject(o.LinkButtonObject) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    std::optional<MasterDataDefs::InformationList::Item> _Information;
    Common::Connection _link;
};

class GuildJoinRequestObject : public eng::Cloneable<GuildJoinRequestObject> {
public:
    // Row content.
    eng::ObjectRef<eng::Image> GuildIconImage;
    eng::ObjectRef<eng::Text> UserNameText;
    eng::ObjectRef<eng::Text> GuildNameText;
    eng::ObjectRef<eng::Button> ApproveButton;
    eng::ObjectRef<eng::Button> RejectButton;

    void SetUI(const PlayerInformation& information);
    // Joins the inviting guild; an invitation that names no guild has none to join: nothing.
    void ApproveButtonOnClick();
    void RejectButtonOnClick();
    const std::optional<PlayerInformation>& GuildInformation() const { return _GuildInformation; }

    GuildJoinRequestObject() = default;
    GuildJoinRequestObject(const GuildJoinRequestObject& o)
        : Cloneable(o), GuildIconImage(o.GuildIconImage), UserNameText(o.UserNameText), GuildNameText(o.GuildNameText),
          ApproveButton(o.ApproveButton), RejectButton(o.RejectButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    // Whatever the answer: the item leaves the player's list and the row goes, if still there.
    void OnAnswered();

    std::optional<PlayerInformation> _GuildInformation;
    Common::Connection _approve;
    Common::Connection _reject;
};

class GuildExpulsionObject : public eng::Cloneable<GuildExpulsionObject> {
public:
    // Row content.
    eng::ObjectRef<eng::Image> GuildIconImage;
    eng::ObjectRef<eng::Text> UserNameText;
    eng::ObjectRef<eng::Text> GuildNameText;

    void SetUI(const PlayerInformation& information);

    GuildExpulsionObject() = default;
    GuildExpulsionObject(const GuildExpulsionObject& o)
        : Cloneable(o), GuildIconImage(o.GuildIconImage), UserNameText(o.UserNameText), GuildNameText(o.GuildNameText) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;
};

class InformationDialogScene : public eng::Cloneable<InformationDialogScene, Popup0Arg<InformationDialogScene>> {
public:
    static constexpr std::string_view TypeName = "InformationDialogScene";
    static constexpr std::int32_t GuildInvitation = 1;
    static constexpr std::int32_t GuildExpulsion = 2;
    // Rows stack downwards from the content's top edge.
    static constexpr float RowHeight = 110;

    // Scene content: the rows' parent and the three row templates (inactive).
    eng::ObjectRef<eng::RectTransform> ContentTransform;
    eng::ObjectRef<Modules::Menu::InformationObject> InformationObject;
    eng::ObjectRef<Modules::Menu::GuildJoinRequestObject> GuildJoinRequestObject;
    eng::ObjectRef<Modules::Menu::GuildExpulsionObject> GuildExpulsionObject;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup() override { SetUI(); }
    void PopupTerminate() override {}
    void SetUI();
    void CloseButtonOnClick() { ClosePopup(); }
    void OnClickBackground() override { ClosePopup(); }

    static void Register(eng::Engine& engine);

    InformationDialogScene() = default;
    InformationDialogScene(const InformationDialogScene& o)
        : Cloneable(o), ContentTransform(o.ContentTransform), InformationObject(o.InformationObject),
          GuildJoinRequestObject(o.GuildJoinRequestObject), GuildExpulsionObject(o.GuildExpulsionObject),
          CloseButton(o.CloseButton) {}

protected:
    void Awake() override;
    // Stacks the shown rows, so a row that left closes its gap.
    void LateUpdate() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    template <class Row>
    Row* AddRow(const eng::ObjectRef<Row>& rowTemplate);

    Common::Connection _close;
};

}  // namespace Modules::Menu
