/*
 * Fills a popup with notice rows copied from three templates, and answers guild invitations from
 * the buttons on their rows. SetUI reads the player store and the master data and makes one copy
 * for each item that qualifies; LateUpdate then places the active rows from the top down. An
 * answered invitation takes its item out of the store and its row out of the content, without the
 * list being built again. Register assembles the widgets and templates and stores them in the
 * popup's reference fields, which the other methods test before use.
 */
#include "menu/InformationDialogScene.h"

#include "foundation/Log.h"
#include "frame/LiteralText.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "frame/DialogContent.h"
#include "menu/MenuDialogServices.h"
#include "playerdata/PlayerDataManager.h"
#include "services/URLUtilities.h"
#include "webapi/GuildWrappers.h"

#include <algorithm>

namespace Modules::Menu {

namespace {

// Null when there is no manager or it holds no player data, so callers test the result before they
// touch the list.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// A reference that leads to no widget is skipped, so the rest of a row is still filled.
void SetText(const eng::ObjectRef<eng::Text>& widget, std::string text) {
    if (eng::Text* t = widget.Get()) {
        t->SetText(std::move(text));
    }
}

// A name another player or guild chose: shown as typed.
void SetName(const eng::ObjectRef<eng::Text>& widget, std::string text) { SetLiteralText(widget.Get(), std::move(text)); }

// Without an icon number the image keeps the sprite it already has; nothing is cleared.
void SetIcon(const eng::ObjectRef<eng::Image>& image, const std::optional<std::int32_t>& icon) {
    eng::Image* widget = image.Get();
    if (widget != nullptr && icon) {
        widget->SetSprite(MenuDialogServices::IconSprite(*icon));
    }
}

}  // namespace

// The test runs on the normalised address, not on the text as it was downloaded. An address that
// cannot be normalised counts as not openable, just like one with another scheme.
bool IsOpenableNoticeLink(std::string_view link) {
    const std::optional<std::string> normalized = URLUtilities::NormalizeAbsoluteUri(link);
    return normalized && (normalized->starts_with("http://") || normalized->starts_with("https://"));
}

// ---- InformationObject -----------------------------------------------------------------------------

void InformationObject::Awake() {
    if (eng::GameObject* object = LinkButtonObject.Get()) {
        if (auto* button = object->GetComponent<eng::Button>()) {
            // The handler holds a bare this, so it must not outlive the row; the connection is
            // therefore a member of the same row.
            _link = button->OnClick().Connect([this] { LinkButtonOnClick(); });
        }
    }
}

void InformationObject::SetUI(const MasterDataDefs::InformationList::Item& information) {
    // Kept as a copy, because a later click reads the link from here.
    _Information = information;
    SetText(TitleText, information.Title.value_or(""));
    SetText(MessageText, information.Description.value_or(""));
    // Set both ways: a notice with no link, or an empty one, hides the button, and one with a link
    // shows it whatever state the template was in.
    if (eng::GameObject* button = LinkButtonObject.Get()) {
        button->SetActive(information.Link && !information.Link->empty());
    }
}

void InformationObject::LinkButtonOnClick() {
    // A click before SetUI, or on a notice without a link, ends here without a warning; the
    // warning below is kept for links that exist but may not be opened.
    if (!_Information || !_Information->Link || _Information->Link->empty()) {
        return;
    }
    if (!IsOpenableNoticeLink(*_Information->Link)) {
        Common::Log::Warning("menu: a notice's link is no http or https address, nothing opened");
        return;
    }
    MenuDialogServices::Open(*_Information->Link, true);
}

// The copy constructor takes over the template's references as they are, and this step points them
// at the copy's own widgets. A new widget field needs an entry in both places, or the copy would
// go on writing to the template.
void InformationObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(TitleText);
    map.Remap(MessageText);
    map.Remap(LinkButtonObject);
}

// ---- GuildJoinRequestObject ------------------------------------------------------------------------

void GuildJoinRequestObject::Awake() {
    if (eng::Button* button = ApproveButton.Get()) {
        _approve = button->OnClick().Connect([this] { ApproveButtonOnClick(); });
    }
    if (eng::Button* button = RejectButton.Get()) {
        _reject = button->OnClick().Connect([this] { RejectButtonOnClick(); });
    }
}

void GuildJoinRequestObject::SetUI(const PlayerInformation& information) {
    // Kept whole, because the buttons later need the item's Id and, for approving, the guild id.
    _GuildInformation = information;
    SetIcon(GuildIconImage, information.FromGuildIcon);
    SetName(UserNameText, information.FromPlayerName);
    // An invitation without a guild name shows the placeholder text instead of a blank line; the
    // expulsion row has no such fallback.
    SetName(GuildNameText, information.FromGuildName.empty() ? MenuServices::GetText("Player_GuildUnassigned")
                                                             : information.FromGuildName);
}

void GuildJoinRequestObject::ApproveButtonOnClick() {
    if (!_GuildInformation || !_GuildInformation->FromGuildId) {
        return;
    }
    // The answer may come after the popup has closed and the row is gone. The callback therefore
    // captures a reference it can test and its own copy of the item, not this.
    eng::ObjectRef<GuildJoinRequestObject> self(this);
    const PlayerInformation item = *_GuildInformation;
    GuildMemberJoin::Send(*item.FromGuildId, [self, item](const Zorvane::JsonSchema::GuildMemberJoinResponse*) {
        if (GuildJoinRequestObject* row = self.Get()) {
            row->OnAnswered();
        } else if (PlayerData* store = Store()) {
            // With the row gone, the item is taken out of the store here; left in, it would get a
            // row again when the popup is next built from that list.
            std::erase_if(store->Information, [&](const PlayerInformation& i) { return i.Id == item.Id; });
        }
    });
}

// Needs no guild id, unlike approving: the refusal request is given only the callback. The copied
// item serves just to find the list entry when the answer comes.
void GuildJoinRequestObject::RejectButtonOnClick() {
    if (!_GuildInformation) {
        return;
    }
    eng::ObjectRef<GuildJoinRequestObject> self(this);
    const PlayerInformation item = *_GuildInformation;
    GuildMemberInviteRefuse::Send([self, item](const Zorvane::JsonSchema::GuildMemberInviteRefuseResponse*) {
        if (GuildJoinRequestObject* row = self.Get()) {
            row->OnAnswered();
        } else if (PlayerData* store = Store()) {
            std::erase_if(store->Information, [&](const PlayerInformation& i) { return i.Id == item.Id; });
        }
    });
}

void GuildJoinRequestObject::OnAnswered() {
    if (PlayerData* store = Store(); store != nullptr && _GuildInformation) {
        const std::int32_t id = _GuildInformation->Id;
        // Removes every entry with this Id, not just the first, so duplicates leave together.
        std::erase_if(store->Information, [id](const PlayerInformation& i) { return i.Id == id; });
    }
    // Hidden at once, so the list closes the gap before the row is gone.
    GetGameObject().SetActive(false);
    GetEngine().Destroy(GetGameObject());
}

void GuildJoinRequestObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(GuildIconImage);
    map.Remap(UserNameText);
    map.Remap(GuildNameText);
    map.Remap(ApproveButton);
    map.Remap(RejectButton);
}

// ---- GuildExpulsionObject --------------------------------------------------------------------------

void GuildExpulsionObject::SetUI(const PlayerInformation& information) {
    // Display only: the item is not kept, since this row has no button that would need it later.
    SetIcon(GuildIconImage, information.FromGuildIcon);
    SetName(UserNameText, information.FromPlayerName);
    SetName(GuildNameText, information.FromGuildName);
}

void GuildExpulsionObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(GuildIconImage);
    map.Remap(UserNameText);
    map.Remap(GuildNameText);
}

// ---- InformationDialogScene ------------------------------------------------------------------------

void InformationDialogScene::Awake() {
    Cloneable::Awake();
    if (eng::Button* button = CloseButton.Get()) {
        _close = button->OnClick().Connect([this] { CloseButtonOnClick(); });
    }
}

// Returns the active copy, or null when the template or the content is not set; the caller then
// skips that item. The body is in this .cpp, so the template can be used only from here.
template <class Row>
Row* InformationDialogScene::AddRow(const eng::ObjectRef<Row>& rowTemplate) {
    const Row* source = rowTemplate.Get();
    eng::RectTransform* content = ContentTransform.Get();
    if (source == nullptr || content == nullptr) {
        return nullptr;
    }
    Row& row = GetEngine().Instantiate(*source, &content->GetTransform());
    row.GetGameObject().SetActive(true);
    SetupLayer(row.GetGameObject());
    return &row;
}

// Adds rows without removing earlier ones, so it must run once per popup; a second call would show
// every item twice.
void InformationDialogScene::SetUI() {
    if (PlayerData* store = Store()) {
        for (const PlayerInformation& item : store->Information) {
            // An item of any other type gets no row but stays in the store.
            if (item.Type == GuildInvitation) {
                if (auto* row = AddRow(GuildJoinRequestObject)) row->SetUI(item);
            } else if (item.Type == GuildExpulsion) {
                if (auto* row = AddRow(GuildExpulsionObject)) row->SetUI(item);
            }
        }
    }
    const MasterData* master = MasterData::Instance();
    if (master != nullptr && master->InformationList()) {
        // Read once before the loop, so all notices are judged at the same moment.
        const Common::DateTime now = MenuDialogServices::Now();
        for (const auto& notice : master->InformationList()->List) {
            // The end is exclusive: a notice running from 10:00 to 12:00 is listed at 10:00 and no
            // longer at 12:00.
            if (notice.StartDateTime <= now && notice.EndDateTime > now) {
                if (auto* row = AddRow(InformationObject)) row->SetUI(notice);
            }
        }
    }
    // Places the new rows at once; until a first pass they would all lie on top of each other.
    LateUpdate();
}

// Rows follow the order of the content's children, which is the order in which SetUI added them.
void InformationDialogScene::LateUpdate() {
    eng::RectTransform* content = ContentTransform.Get();
    if (content == nullptr) {
        return;
    }
    const eng::Transform& parent = content->GetTransform();
    float y = 0;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        eng::GameObject& child = parent.GetChild(i).GetGameObject();
        auto* rect = child.GetComponent<eng::RectTransform>();
        // An inactive child takes no slot. This is how an answered invitation, hidden just before
        // it is destroyed, gives up its place.
        if (!child.ActiveSelf() || rect == nullptr) {
            continue;
        }
        // y is the top edge of the next slot, and half a row height leads to its middle. With a
        // height of 110 the rows land at -55, -165 and -275.
        const eng::Vector2 at{0, y - RowHeight / 2};
        // Written only on a change, so a settled list causes no layout work.
        if (rect->AnchoredPosition().x != at.x || rect->AnchoredPosition().y != at.y) {
            rect->SetAnchoredPosition(at);
        }
        y -= RowHeight;
    }
}

void InformationDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(ContentTransform);
    // The templates are remapped as well, so a copied popup makes its rows from its own templates.
    map.Remap(InformationObject);
    map.Remap(GuildJoinRequestObject);
    map.Remap(GuildExpulsionObject);
    map.Remap(CloseButton);
}

// The builder handed to the engine captures nothing, so it does not depend on when it is run.
void InformationDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<InformationDialogScene>(e, "InformationDialog", b);
        const int text = b.Layout().TextFontSize;
        b.Label("Title", {560, 50}, {0, 180}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Item_Index"));
        // Shared by all buttons below: each call that makes a button overwrites it, so a caption
        // must be set before the next button is made.
        eng::Text* label = nullptr;
        popup.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
        label->SetText("X");

        // The list: the content's top edge sits at the list area's top; rows stack below it.
        eng::GameObject& list = b.Rect("List", {660, 330}, {0, -25});
        eng::GameObject& content = b.Rect("Content", {660, 0}, {0, 0}, &list);
        auto& contentRect = *content.GetComponent<eng::RectTransform>();
        contentRect.SetAnchors({0.5f, 1}, {0.5f, 1});
        contentRect.SetPivot({0.5f, 1});
        popup.ContentTransform = &contentRect;
        auto& scroll = list.AddComponent<eng::ScrollRect>();
        scroll.SetContent(&contentRect);
        scroll.SetHorizontal(false);

        // Ten units lower than the slot, so rows of 100 in slots of 110 leave a gap of 10.
        const eng::Vector2 rowSize{640, RowHeight - 10};
        auto rowBase = [&](const std::string& name) -> eng::GameObject& {
            eng::GameObject& row = b.Rect(name, rowSize, {0, 0});
            auto& rect = *row.GetComponent<eng::RectTransform>();
            // Anchored to the content's top centre, so LateUpdate's negative offsets count down
            // from the top edge.
            rect.SetAnchors({0.5f, 1}, {0.5f, 1});
            row.AddComponent<eng::Image>().SetColor({0.2f, 0.23f, 0.3f, 1});
            row.SetActive(false);
            return row;
        };

        eng::GameObject& notice = rowBase("InformationObject");
        // The type is written with its namespace because inside this class the plain name means
        // the template field. The other two row types need the same.
        auto& noticeRow = notice.AddComponent<Modules::Menu::InformationObject>();
        noticeRow.TitleText = &b.Label("TitleText", {460, 36}, {-80, 25}, text, &notice);
        noticeRow.MessageText = &b.Label("MessageText", {460, 50}, {-80, -20}, text - 4, &notice);
        eng::Button& link = b.Button("LinkButton", {140, 60}, {235, 0}, &label, &notice);
        label->SetText(">");
        noticeRow.LinkButtonObject = &link.GetGameObject();
        // Without this assignment AddRow would find no template and leave out every notice of this
        // kind.
        popup.InformationObject = &noticeRow;

        eng::GameObject& invitation = rowBase("GuildJoinRequestObject");
        auto& invitationRow = invitation.AddComponent<Modules::Menu::GuildJoinRequestObject>();
        invitationRow.GuildIconImage = &b.Rect("GuildIcon", {80, 80}, {-270, 0}, &invitation).AddComponent<eng::Image>();
        invitationRow.UserNameText = &b.Label("UserNameText", {260, 36}, {-80, 20}, text, &invitation);
        invitationRow.GuildNameText = &b.Label("GuildNameText", {260, 36}, {-80, -20}, text - 4, &invitation);
        invitationRow.ApproveButton = &b.Button("ApproveButton", {120, 60}, {130, 0}, &label, &invitation);
        label->SetText(MenuServices::GetText("Common_Approval"));
        invitationRow.RejectButton = &b.Button("RejectButton", {120, 60}, {260, 0}, &label, &invitation);
        label->SetText(MenuServices::GetText("Common_Rejection"));
        popup.GuildJoinRequestObject = &invitationRow;

        eng::GameObject& expulsion = rowBase("GuildExpulsionObject");
        auto& expulsionRow = expulsion.AddComponent<Modules::Menu::GuildExpulsionObject>();
        expulsionRow.GuildIconImage = &b.Rect("GuildIcon", {80, 80}, {-270, 0}, &expulsion).AddComponent<eng::Image>();
        expulsionRow.UserNameText = &b.Label("UserNameText", {260, 36}, {-80, 20}, text, &expulsion);
        expulsionRow.GuildNameText = &b.Label("GuildNameText", {260, 36}, {-80, -20}, text - 4, &expulsion);
        popup.GuildExpulsionObject = &expulsionRow;
    });
}

}  // namespace Modules::Menu
