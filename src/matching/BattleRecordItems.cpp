/*
 * Builds and fills the list items that each show one battle record: the player's own two-player
 * and four-player battles and the recommended replays. Build, or cloning a built item, must come
 * before SetUI, because filling walks the player blocks made there. SetUI stores a copy of the
 * record and writes it into the widgets; the click handlers later work from that copy to replay,
 * share or open details. What has been shared or watched is kept in BattleRecordManager, and
 * UpdateUI reads it again to set the share button.
 */
#include "matching/BattleRecordItems.h"

#include "actions/PlayerUtilities.h"
#include "battle_core/control/RecordBattle.h"
#include "foundation/DateTime.h"
#include "frame/GenericWidgets.h"
#include "frame/LiteralText.h"
#include "frame/SceneController.h"
#include "guild/GuildSetting.h"
#include "json/JsonMapper.h"
#include "masterdata/CardDefList.h"
#include "masterdata/MasterData.h"
#include "matching/BattleRecordManager.h"
#include "matching/BattleRecordScene.h"
#include "matching/BattleRecordShareDialogScene.h"
#include "playerdata/PlayerDataManager.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "prefs/PlayerPrefs.h"
#include "schema/BattleRecordValidation.h"

#include <algorithm>
#include <cmath>

namespace Modules::Matching {

namespace {

// WinnerTeamId is 0 or 1 for the winning side and this value for a draw, so test for it before
// using the id as a side or turning it round with 1 - id.
constexpr std::int32_t Draw = 2;
// Build creates this many card widgets per block and LayOutItem places as many by name, so both
// must keep using the same count. The card spacing in LayOutItem is also fitted to it.
constexpr std::size_t DeckSlots = 8;
// Subtracted from the item's world y, so the detail box opens below the item's own position.
constexpr float PlayerDetailOffsetY = 1.2f;
// Shortest time between two shares; ShareCheck measures it from the stored time of the last one.
constexpr std::int32_t ShareSpacingSeconds = 40;

// The pointer is borrowed from the player data manager and is null while there is no manager or no
// player data. Callers fetch it at each use and don't keep it.
const Zorvane::JsonSchema::Player* LocalPlayer() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr && manager->PlayerData ? &manager->PlayerData->Player : nullptr;
}

// Missing player data counts as being in no guild, which keeps sharing off.
bool InGuild() {
    const auto* player = LocalPlayer();
    return player != nullptr && player->GuildId.has_value();
}

// May be null. The items then treat a record as neither shared nor watched.
BattleRecordManager* Store() { return BattleRecordManager::Instance(); }

// An empty reference is skipped. Four-player blocks rely on this, since they are built without
// some of the two-player texts.
void SetText(const eng::ObjectRef<eng::Text>& ref, std::string text) {
    if (eng::Text* t = ref.Get()) t->SetText(std::move(text));
}

void SetColor(const eng::ObjectRef<eng::Text>& ref, eng::Color color) {
    if (eng::Text* t = ref.Get()) t->SetColor(color);
}

void SetActive(const eng::ObjectRef<eng::GameObject>& ref, bool active) {
    if (eng::GameObject* go = ref.Get()) go->SetActive(active);
}

// Every part is a rectangle; LayOutItem places the ones a list item shows.
eng::GameObject& AddRect(eng::Engine& engine, eng::Transform& parent, const std::string& name) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent);
    // The size stays zero until Place sets one, so a part that LayOutItem leaves out takes up no
    // room.
    object.AddComponent<eng::RectTransform>().SetSizeDelta({0, 0});
    return object;
}

eng::Text& AddText(eng::Engine& engine, eng::Transform& parent, const std::string& name) {
    eng::Text& text = AddRect(engine, parent, name).AddComponent<eng::Text>();
    text.SetColor({1, 1, 1, 1});
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    return text;
}

eng::Image& AddImage(eng::Engine& engine, eng::Transform& parent, const std::string& name) {
    return AddRect(engine, parent, name).AddComponent<eng::Image>();
}

// Positions are relative to the parent. A path that isn't found is skipped, which lets LayOutItem
// use one list for both kinds of item. A fontSize of 0 leaves the text's size alone.
void Place(eng::Transform& parent, std::string_view path, eng::Vector2 at, eng::Vector2 size, int fontSize = 0) {
    eng::Transform* t = parent.Find(path);
    if (t == nullptr) return;
    if (auto* rect = t->GetGameObject().GetComponent<eng::RectTransform>()) {
        rect->SetAnchoredPosition(at);
        rect->SetSizeDelta(size);
    }
    if (fontSize > 0) {
        if (auto* text = t->GetGameObject().GetComponent<eng::Text>()) text->SetFontSize(fontSize);
    }
}

// A list item: the players' blocks left and right of the result in the middle.
void LayOutItem(eng::GameObject& item, std::size_t players, bool twoPlayer) {
    eng::Transform& t = item.GetTransform();
    if (auto* rect = item.GetComponent<eng::RectTransform>()) rect->SetSizeDelta(BattleRecordObjectParts::ItemSize);
    for (std::size_t i = 0; i < players; ++i) {
        // The first half of the players stands left, the rest right. With four players, 0 and 1
        // get x = -340 and 2 and 3 get x = 340, at y = 32 for even and -32 for odd places; with
        // two players both stand at y = 0.
        const float side = i < players / 2 ? -1.0f : 1.0f;
        const float row = twoPlayer ? 0.0f : (i % 2 == 0 ? 32.0f : -32.0f);
        const std::string block = "Player" + std::to_string(i);
        Place(t, block, {side * 340, row}, {360, twoPlayer ? 130.0f : 60.0f});
        eng::Transform* b = t.Find(block);
        if (b == nullptr) continue;
        Place(*b, "UserNameText", {0, twoPlayer ? 40.0f : 10.0f}, {300, 30}, 22);
        Place(*b, "RankingText", {-165, twoPlayer ? 40.0f : 10.0f}, {40, 24}, 14);
        Place(*b, "GuildNameText", {20, twoPlayer ? 12.0f : -14.0f}, {260, 22}, 14);
        Place(*b, "GuildIcon", {-120, twoPlayer ? 12.0f : -14.0f}, twoPlayer ? eng::Vector2{22, 22} : eng::Vector2{16, 16});
        Place(*b, "RatingPointText", {0, -14}, {200, 22}, 14);
        Place(*b, "WinText", {0, 62}, {80, 20});
        // Cards are placed for two-player items alone. The four-player blocks have the same card
        // widgets, left at size zero.
        for (std::size_t c = 0; c < DeckSlots && twoPlayer; ++c) {
            const std::string n = std::to_string(c);
            // The row is centred on the block: card 0 lies at -147 and card 7 at -147 + 42 * 7 =
            // 147. Another slot count or step needs another start value.
            const eng::Vector2 at{-147 + 42 * static_cast<float>(c), -46};
            Place(*b, "CardIcon" + n, at, {36, 36});
            Place(*b, "CardLevel" + n, {at.x, at.y - 22}, {36, 14}, 10);
        }
    }
    Place(t, "BattlePointBackground", {0, 10}, {240, 60});
    // Relative to its block, so it lands near the middle of the item: -340 + 260 = -80 here and
    // 340 - 260 = 80 for the other player. Moving the blocks moves the points too.
    Place(t, "Player0/BattlePointText", {260, 10}, {80, 40}, 28);
    Place(t, "Player1/BattlePointText", {-260, 10}, {80, 40}, 28);
    Place(t, "LeftBattlePointText", {-60, 10}, {80, 40}, 28);
    Place(t, "RightBattlePointText", {60, 10}, {80, 40}, 28);
    Place(t, "UpRatingPointText", {0, -35}, {160, 24}, 18);
    Place(t, "ViewCountText", {0, -35}, {160, 24}, 16);
    Place(t, "ShareButton", {0, -60}, {120, 30});
    Place(t, "ShowButton", {0, 52}, {60, 30});
    Place(t, "ShowButton/Label", {0, 0}, {60, 30}, 22);
}

// A record with fewer point entries than sides shows 0 for the missing side.
std::int32_t Point(const JS::BattleRecord& record, std::size_t side) {
    return side < record.BattlePoints.size() ? record.BattlePoints[side] : 0;
}

void RemapAll(const eng::ReferenceMap& map, PlayerRecordWidgets& w) { w.RemapReferences(map); }

// Win marks, points and colours of a two-player result; `hidden` shows "???" and the draw look.
void FillTwoPlayerResult(std::vector<PlayerRecordWidgets>& sides, const eng::ObjectRef<eng::Image>& background,
                         const std::vector<std::shared_ptr<eng::Sprite>>& sprites, const JS::BattleRecord& record,
                         bool hidden) {
    const ResultLook look = LookOf(hidden ? Draw : record.WinnerTeamId);
    // For a draw this yields 1, which means nothing; the check against Draw below keeps the win
    // mark off.
    const std::size_t winner = record.WinnerTeamId == 0 ? 0 : 1;
    for (std::size_t side = 0; side < sides.size() && side < 2; ++side) {
        SetActive(sides[side].WinTextObject, !hidden && record.WinnerTeamId != Draw && winner == side);
        SetText(sides[side].BattlePointText,
                hidden ? std::string(BattleRecordRecommendSingleObject::HiddenPoints) : std::to_string(Point(record, side)));
        SetColor(sides[side].BattlePointText, side == 0 ? look.First : look.Second);
    }
    // The look's Background is an index into the sprites in the order BuildParts adds them. An
    // index beyond the list leaves the picture as it was.
    if (eng::Image* image = background.Get(); image != nullptr && look.Background < sprites.size()) {
        image->SetSprite(sprites[look.Background]);
    }
}

}  // namespace

// ReadListRecord refuses a record whose player count differs from this, so the number has to agree
// with the blocks that the tab's item builds.
std::size_t TabPlayerCount(RecordType tab) { return tab == RecordType::Tag ? 4 : 2; }

// Gives nothing when the card or rank tables aren't loaded, when the text is refused as a battle
// record, or when the player count doesn't fit the tab. Other exceptions pass through to the
// caller.
std::optional<JS::BattleRecord> ReadListRecord(std::string_view text, RecordType tab) {
    MasterData* data = MasterData::Instance();
    if (data == nullptr || !data->CardDefList() || !data->PlayerRankInfoList()) return std::nullopt;
    try {
        JS::BattleRecord record = BattleCore::RecordBattle::Read(text, *data->CardDefList(), *data->PlayerRankInfoList());
        if (record.Players.size() != TabPlayerCount(tab)) return std::nullopt;
        return record;
    } catch (const JS::BattleRecordError&) {
        return std::nullopt;
    }
}

// Turns a record round so the other side stands first. Players, points and winner must change
// together: points 3 and 1 with winner 0 become 1 and 3 with winner 1. A second call restores the
// first state, which ShowButtonOnClick uses to get the stored order back. RatingPoint stays as it
// is.
void SwapBattleRecord(JS::BattleRecord& record) {
    std::reverse(record.Players.begin(), record.Players.end());
    if (record.BattlePoints.size() == 2) std::swap(record.BattlePoints[0], record.BattlePoints[1]);
    // A draw has no side to turn; 1 - 2 would give -1.
    if (record.WinnerTeamId != Draw) record.WinnerTeamId = 1 - record.WinnerTeamId;
}

// Only a gain needs its sign added: 30 gives "+30", 0 gives "0", and -12 brings its own minus.
std::string RatingChangeText(std::int32_t ratingPoint) {
    return ratingPoint >= 1 ? "+" + std::to_string(ratingPoint) : std::to_string(ratingPoint);
}

// The winning side's points are white and the losing side's take the result's colour: blue when
// side 0 won, red otherwise. The last value colours the rating change, so an item turned to put
// the local player first shows blue for a win and red for a loss.
ResultLook LookOf(std::int32_t winnerTeamId) {
    if (winnerTeamId == Draw) return {};
    if (winnerTeamId == 0) return {0, ResultColors::White, ResultColors::Blue, ResultColors::Blue};
    return {1, ResultColors::Red, ResultColors::White, ResultColors::Red};
}

// ---- player blocks --------------------------------------------------------------------------------

PlayerRecordWidgets PlayerRecordWidgets::Build(eng::Engine& engine, eng::Transform& parent, const std::string& name,
                                               bool twoPlayer) {
    eng::GameObject& block = AddRect(engine, parent, name);
    eng::Transform& t = block.GetTransform();
    PlayerRecordWidgets w;
    w.RankingText = &AddText(engine, t, "RankingText");
    w.UserNameText = &AddText(engine, t, "UserNameText");
    w.GuildNameText = &AddText(engine, t, "GuildNameText");
    w.GuildIconSprite = &AddImage(engine, t, "GuildIcon");
    // In a four-player block these references stay empty; Fill and the result code must cope with
    // that. The child names here are the paths LayOutItem searches for, so rename both together.
    if (twoPlayer) {
        w.RatingPointText = &AddText(engine, t, "RatingPointText");
        eng::GameObject& win = AddRect(engine, t, "WinText");
        win.AddComponent<eng::Image>().SetColor({0.95f, 0.8f, 0.2f, 1});
        win.SetActive(false);
        w.WinTextObject = &win;
        w.BattlePointText = &AddText(engine, t, "BattlePointText");
    }
    for (std::size_t i = 0; i < DeckSlots; ++i) {
        const std::string n = std::to_string(i);
        w.CardIconImages.emplace_back(&AddImage(engine, t, "CardIcon" + n));
        w.CardLevelTexts.emplace_back(&AddText(engine, t, "CardLevel" + n));
        w.CardLevelImages.emplace_back(&AddImage(engine, t, "CardLevelImage" + n));
        eng::GameObject& gradient = engine.CreateGameObject("CardLevelGradient" + n, &t);
        // Starts hidden; Fill shows it for ultra-rare cards.
        gradient.SetActive(false);
        w.CardLevelGradientColors.emplace_back(&gradient);
    }
    return w;
}

// A copied block still refers to the widgets of the item it was copied from. Each reference is
// moved to its counterpart in the clone, so a new widget field needs a line here or the clone
// would write into the source item.
void PlayerRecordWidgets::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(RankingText);
    map.Remap(UserNameText);
    map.Remap(GuildNameText);
    map.Remap(GuildIconSprite);
    map.Remap(RatingPointText);
    map.Remap(WinTextObject);
    map.Remap(BattlePointText);
    for (auto& r : CardIconImages) map.Remap(r);
    for (auto& r : CardLevelTexts) map.Remap(r);
    for (auto& r : CardLevelImages) map.Remap(r);
    for (auto& r : CardLevelGradientColors) map.Remap(r);
}

void PlayerRecordWidgets::Fill(const JS::CommonPlayerBattlesDefinitionsBattlePlayer& player, bool twoPlayer) const {
    // Without a ranking the text is cleared, so a refilled block doesn't keep the rank of the
    // player before.
    SetText(RankingText, player.Player.Ranking ? MenuServices::Format("Record_WorldRanking", {std::to_string(*player.Player.Ranking)})
                                               : std::string());
    // An empty name is how a computer player is recognised here; it gets the localised computer
    // name.
    if (player.Player.Name.empty()) {
        SetText(UserNameText, MenuServices::GetText("Battle_ComputerName"));
    } else {
        // Names taken from the record go through SetLiteralText, while the client's own localised
        // strings use SetText. Keep the two apart when adding texts.
        SetLiteralText(UserNameText.Get(), player.Player.Name);
    }
    if (player.Guild) {
        SetLiteralText(GuildNameText.Get(), player.Guild->Name);
        if (eng::Image* icon = GuildIconSprite.Get()) icon->SetSprite(Guild::GuildSetting::GetIconSprite(player.Guild->Icon));
    } else {
        SetText(GuildNameText, MenuServices::GetText("Player_GuildUnassigned"));
    }
    if (twoPlayer) SetText(RatingPointText, std::to_string(player.Player.RatingPoint));

    MasterData* data = MasterData::Instance();
    const MasterDataDefs::CardDefList* cards = data != nullptr ? data->CardDefList().get() : nullptr;
    // Only the slots there are: a deck entry beyond them is never read.
    const std::size_t slots = std::min(player.Deck.size(), CardLevelTexts.size());
    for (std::size_t i = 0; i < slots; ++i) {
        const auto& entry = player.Deck[i];
        // Written before the card is looked up, so a card missing from the master data still shows
        // its level while its picture and colours stay unchanged.
        SetText(CardLevelTexts[i], MenuServices::Format("Common_LevelCount", {std::to_string(entry.Level)}));
        const JS::Card* card = cards != nullptr ? cards->GetCardByCardId(entry.CardId) : nullptr;
        if (card == nullptr) continue;
        if (i < CardIconImages.size()) {
            if (eng::Image* icon = CardIconImages[i].Get()) {
                icon->SetSprite(Common::CardAssetLoader::LoadSprite(card->DevCardName.value_or(""), Common::CardAssetLoader::SpriteType::Hand));
            }
        }
        // Ultra-rare cards show the gradient object in place of a flat colour. The others have it
        // switched off, which matters when a block is filled again with another deck, and tint the
        // level image by rarity.
        const bool ultraRare = card->RarityId == JS::RarityId::UltraRare;
        if (i < CardLevelGradientColors.size()) SetActive(CardLevelGradientColors[i], ultraRare);
        if (!ultraRare && i < CardLevelImages.size()) {
            if (eng::Image* image = CardLevelImages[i].Get()) {
                image->SetColor(Common::CardSetting::GetLevelColor(static_cast<std::int32_t>(card->RarityId)));
            }
        }
    }
}

// ---- shared parts ---------------------------------------------------------------------------------

void BattleRecordObjectParts::BuildParts(eng::GameObject& self, std::size_t players, bool twoPlayer,
                                         std::function<void()> onShare) {
    eng::Engine& engine = self.GetEngine();
    eng::Transform& t = self.GetTransform();
    if (self.GetComponent<eng::RectTransform>() == nullptr) self.AddComponent<eng::RectTransform>();
    self.AddComponent<eng::Image>().SetColor({0.16f, 0.2f, 0.3f, 1});
    // Under the players' blocks, whose points stand on it.
    BattlePointBackground = &AddImage(engine, t, "BattlePointBackground");
    BattlePointBackground->SetColor({0.22f, 0.27f, 0.42f, 1});
    // Indexes in playerRecord follow the order of the record's players, and the block names carry
    // the same index for LayOutItem.
    for (std::size_t i = 0; i < players; ++i) {
        playerRecord.push_back(PlayerRecordWidgets::Build(engine, t, "Player" + std::to_string(i), twoPlayer));
    }
    // The order is fixed by LookOf, which gives index 0 when side 0 won and 1 when the other side
    // did.
    for (const char* name : {"first", "second", "draw"}) {
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->name = name;
        BattlePointBackgroundSprites.push_back(std::move(sprite));
    }
    eng::GameObject& share = AddRect(engine, t, "ShareButton");
    share.AddComponent<eng::Image>().SetColor({0.25f, 0.45f, 0.75f, 1});
    auto& button = share.AddComponent<eng::Button>();
    _shareClick = button.OnClick().Connect(std::move(onShare));
    share.AddComponent<Common::ButtonHandler>();
    ShareButton = &share;
}

void BattleRecordObjectParts::BindButtons(eng::GameObject& self, std::size_t players, std::function<void()> onShow,
                                          std::function<void(std::int32_t player)> onName,
                                          std::function<void(std::int32_t player, std::int32_t card)> onCard) {
    eng::Engine& engine = self.GetEngine();
    eng::Transform& t = self.GetTransform();
    // Reuses a button already on the object, so a part doesn't get a second one, and keeps the
    // connection with the item.
    auto clickable = [&](eng::GameObject& object, std::function<void()> onClick) {
        auto* button = object.GetComponent<eng::Button>();
        if (button == nullptr) button = &object.AddComponent<eng::Button>();
        _clicks.push_back(button->OnClick().Connect(std::move(onClick)));
    };
    eng::GameObject& show = AddRect(engine, t, "ShowButton");
    show.AddComponent<eng::Image>().SetColor({0.3f, 0.6f, 0.35f, 1});
    AddText(engine, show.GetTransform(), "Label").SetText(">");
    clickable(show, std::move(onShow));
    for (std::size_t i = 0; i < players && i < playerRecord.size(); ++i) {
        const auto player = static_cast<std::int32_t>(i);
        if (eng::Text* name = playerRecord[i].UserNameText.Get()) {
            // The index is captured by value because the loop variable is gone by the time of the
            // click. The handlers look the player up in the record the item holds then, so
            // refilling an item needs no new binding.
            clickable(name->GetGameObject(), [onName, player] { onName(player); });
        }
        for (std::size_t c = 0; c < playerRecord[i].CardIconImages.size(); ++c) {
            if (eng::Image* icon = playerRecord[i].CardIconImages[c].Get()) {
                const auto card = static_cast<std::int32_t>(c);
                clickable(icon->GetGameObject(), [onCard, player, card] { onCard(player, card); });
            }
        }
    }
}

// Covers the references shared by all three kinds of item; each item's RemapReferences calls it
// and then adds its own.
void BattleRecordObjectParts::RemapParts(const eng::ReferenceMap& map) {
    for (auto& w : playerRecord) RemapAll(map, w);
    map.Remap(BattlePointBackground);
    map.Remap(ShareButton);
}

// Enabled only for a guild member whose record isn't shared yet. ShareCheck tests the same two
// conditions on a click and gives the reason.
void BattleRecordObjectParts::UpdateShareButton(bool shared) const {
    if (eng::GameObject* button = ShareButton.Get()) {
        Common::ButtonHandler::SetCustomEnable(*button, InGuild() && !shared, true);
    }
}

// Opens the whole deck of one player at the card that was clicked. An index without a player in
// the record, or an unbound service, opens nothing.
void BattleRecordObjectParts::ShowCardDetailScene(const JS::BattleRecord& record, std::int32_t playerCount,
                                                  std::int32_t showListNo) {
    if (playerCount < 0 || static_cast<std::size_t>(playerCount) >= record.Players.size()) return;
    std::vector<Common::CardRecord> cards;
    for (const auto& entry : record.Players[static_cast<std::size_t>(playerCount)].Deck) {
        Common::CardRecord card;
        card.CardId = entry.CardId;
        card.Level = entry.Level;
        cards.push_back(card);
    }
    if (const auto& open = BattleRecordServices::Current().OpenCardDetail) open(std::move(cards), showListNo);
}

void BattleRecordObjectParts::OpenPlayerDetail(const JS::BattleRecord& record, std::int32_t id, float worldY) {
    BattleRecordScene* screen = BattleRecordScene::Instance();
    if (screen == nullptr || id < 0 || static_cast<std::size_t>(id) >= record.Players.size()) return;
    const auto& player = record.Players[static_cast<std::size_t>(id)].Player;
    // Ids of 0 and below belong to empty places and computer players, which have no profile to
    // show.
    if (player.Id <= 0) return;
    screen->ShowPlayerDetailObject(worldY - PlayerDetailOffsetY, player.Id, player.Name);
}

// Tests in order: guild, already shared, time since the last share; the first that fails gives its
// message and ends the click. For local records id is a PlayerBattleId, for recommended ones a
// BattleReplayId, and isLocal tells the dialog which.
void BattleRecordObjectParts::ShareCheck(std::int32_t id, bool shared, bool isLocal) const {
    eng::GameObject* button = ShareButton.Get();
    if (!InGuild()) {
        if (button != nullptr) Common::ButtonHandler::SetCustomErrorMessage(*button, MenuServices::GetText("Record_ToastGuildNotParticipating"));
        return;
    }
    if (shared) {
        if (button != nullptr) Common::ButtonHandler::SetCustomErrorMessage(*button, MenuServices::GetText("Record_ToastAlreadyShared"));
        return;
    }
    // The stored time must be in UTC as well, or the time zone's offset would distort the wait.
    const Common::DateTime now = PlayerPrefs::UtcDateTime();
    // An unreadable stored time holds nothing back, as a missing one does.
    if (const auto last = Common::DateTime::TryParse(PlayerPrefs::BattleReplayLastSharingDateTime())) {
        const Common::DateTime next = last->AddSeconds(ShareSpacingSeconds);
        // A share exactly 40 seconds after the last one is allowed.
        if (now < next) {
            // Rounded down: with the last share at 12:00:00 and now at 12:00:12.5, 27.5 seconds
            // remain and the toast says 27. In the last second it says 0.
            const auto seconds = static_cast<std::int64_t>(std::floor((next - now).TotalSeconds()));
            ShowToast(MenuServices::Format("Record_ToastReplaySingle", {std::to_string(seconds)}), ResultColors::White);
            return;
        }
    }
    BattleRecordShareDialogScene::Popup(id, isLocal);
}

// ---- own two-player replay ------------------------------------------------------------------------

BattleRecordSingleObject::BattleRecordSingleObject(const BattleRecordSingleObject& o)
    : Cloneable(o), BattleRecordObjectParts(o), UpRatingPointText(o.UpRatingPointText), _BattleRecord(o._BattleRecord),
      _IsSwappedBattleRecord(o._IsSwappedBattleRecord) {}

// The copy constructor and this method belong together: the first copies UpRatingPointText, the
// second points it at the clone's own text. A new widget reference needs both.
void BattleRecordSingleObject::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    RemapParts(map);
    map.Remap(UpRatingPointText);
}

// The order matters: BuildParts makes the blocks that BindButtons attaches clicks to, and
// LayOutItem finds parts by name, so it must come after every part has been created.
void BattleRecordSingleObject::Build() {
    BuildParts(GetGameObject(), 2, true, [this] { ShareButtonOnClick(); });
    UpRatingPointText = &AddText(GetGameObject().GetEngine(), GetGameObject().GetTransform(), "UpRatingPointText");
    BindButtons(
        GetGameObject(), 2, [this] { ShowButtonOnClick(); }, [this](std::int32_t p) { PlayerDetailObjectOpenButtonOnClick(p); },
        [this](std::int32_t p, std::int32_t c) { p == 0 ? FirstPlayerCardDetailButtonOnClick(c) : SecondPlayerCardDetailButtonOnClick(c); });
    LayOutItem(GetGameObject(), 2, true);
}

void BattleRecordSingleObject::SetUI(const JS::BattleRecord& battleRecord) {
    // The item's own record again is a refresh: it stays as it is shown.
    if (&battleRecord != &_BattleRecord) {
        _BattleRecord = battleRecord;
        const auto* local = LocalPlayer();
        // The local player belongs on the left, so a record with them in second place is turned
        // round and the flag remembers it. Doing this again on the item's own turned record would
        // find them first and clear the flag, and the replay would then get the wrong order.
        _IsSwappedBattleRecord = local != nullptr && _BattleRecord.Players.size() == 2 &&
                                 _BattleRecord.Players[1].Player.Id == local->Id;
        if (_IsSwappedBattleRecord) SwapBattleRecord(_BattleRecord);
    }
    Fill();
}

void BattleRecordSingleObject::Fill() const {
    for (std::size_t i = 0; i < playerRecord.size() && i < _BattleRecord.Players.size(); ++i) {
        playerRecord[i].Fill(_BattleRecord.Players[i], true);
    }
    // The vector itself isn't changed, just the widgets its references lead to, so dropping const
    // here does no harm.
    auto& sides = const_cast<std::vector<PlayerRecordWidgets>&>(playerRecord);
    FillTwoPlayerResult(sides, BattlePointBackground, BattlePointBackgroundSprites, _BattleRecord, false);
    SetText(UpRatingPointText, RatingChangeText(_BattleRecord.RatingPoint));
    // Uses the winner after any turning round, so the colour is seen from the local player's side.
    SetColor(UpRatingPointText, LookOf(_BattleRecord.WinnerTeamId).Rating);
    UpdateUI();
}

// Refreshes nothing but the share button, which makes it enough after a share; the record's texts
// need SetUI.
void BattleRecordSingleObject::UpdateUI() const {
    BattleRecordManager* store = Store();
    UpdateShareButton(store != nullptr && store->IsSharingLocalRecord(_BattleRecord.PlayerBattleId));
}

// The replay gets the record in its stored order. The turning is undone on a copy, so the item
// keeps showing the local player on the left.
void BattleRecordSingleObject::ShowButtonOnClick() const {
    JS::BattleRecord stored = _BattleRecord;
    if (_IsSwappedBattleRecord) SwapBattleRecord(stored);
    PlayBattleRecord(Zorvane::Json::JsonMapper::ToJson(stored), BattleRecordServices::LoadScene::BattleRecordSingle);
}

// The shared state is read again at the click, since it may have changed after the button was last
// updated.
void BattleRecordSingleObject::ShareButtonOnClick() const {
    BattleRecordManager* store = Store();
    const std::int32_t id = _BattleRecord.PlayerBattleId;
    ShareCheck(id, store != nullptr && store->IsSharingLocalRecord(id), true);
}

void BattleRecordSingleObject::PlayerDetailObjectOpenButtonOnClick(std::int32_t id) const {
    OpenPlayerDetail(_BattleRecord, id, GetGameObject().GetTransform().Position().y);
}

// ---- own four-player replay -----------------------------------------------------------------------

BattleRecordTagObject::BattleRecordTagObject(const BattleRecordTagObject& o)
    : Cloneable(o), BattleRecordObjectParts(o), LeftBattlePointText(o.LeftBattlePointText),
      RightBattlePointText(o.RightBattlePointText), LeftWinTextObject(o.LeftWinTextObject),
      RightWinTextObject(o.RightWinTextObject), _BattleRecord(o._BattleRecord) {}

void BattleRecordTagObject::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    RemapParts(map);
    map.Remap(LeftBattlePointText);
    map.Remap(RightBattlePointText);
    map.Remap(LeftWinTextObject);
    map.Remap(RightWinTextObject);
}

// The team points are separate texts beside the blocks here, as two players share one score. They
// must exist before LayOutItem, which places them by name.
void BattleRecordTagObject::Build() {
    BuildParts(GetGameObject(), 4, false, [this] { ShareButtonOnClick(); });
    eng::Engine& engine = GetGameObject().GetEngine();
    eng::Transform& t = GetGameObject().GetTransform();
    LeftBattlePointText = &AddText(engine, t, "LeftBattlePointText");
    RightBattlePointText = &AddText(engine, t, "RightBattlePointText");
    LeftWinTextObject = &AddRect(engine, t, "LeftWinText");
    RightWinTextObject = &AddRect(engine, t, "RightWinText");
    BindButtons(
        GetGameObject(), 4, [this] { ShowButtonOnClick(); }, [this](std::int32_t p) { PlayerDetailObjectOpenButtonOnClick(p); },
        [this](std::int32_t p, std::int32_t c) { PlayerCardDetailButtonOnClick(p, c); });
    LayOutItem(GetGameObject(), 4, false);
}

// This record isn't turned round: team 0 stands left even when the local player is in team 1.
// Passing the item's own record skips the copy and refreshes the widgets.
void BattleRecordTagObject::SetUI(const JS::BattleRecord& battleRecord) {
    if (&battleRecord != &_BattleRecord) _BattleRecord = battleRecord;
    for (std::size_t i = 0; i < playerRecord.size() && i < _BattleRecord.Players.size(); ++i) {
        playerRecord[i].Fill(_BattleRecord.Players[i], false);
    }
    const ResultLook look = LookOf(_BattleRecord.WinnerTeamId);
    SetText(LeftBattlePointText, std::to_string(Point(_BattleRecord, 0)));
    SetText(RightBattlePointText, std::to_string(Point(_BattleRecord, 1)));
    SetColor(LeftBattlePointText, look.First);
    SetColor(RightBattlePointText, look.Second);
    SetActive(LeftWinTextObject, _BattleRecord.WinnerTeamId == 0);
    SetActive(RightWinTextObject, _BattleRecord.WinnerTeamId == 1);
    if (eng::Image* image = BattlePointBackground.Get(); image != nullptr && look.Background < BattlePointBackgroundSprites.size()) {
        image->SetSprite(BattlePointBackgroundSprites[look.Background]);
    }
    UpdateUI();
}

void BattleRecordTagObject::UpdateUI() const {
    BattleRecordManager* store = Store();
    UpdateShareButton(store != nullptr && store->IsSharingLocalRecord(_BattleRecord.PlayerBattleId));
}

// The stored copy was never reordered, so it can be written out as it is.
void BattleRecordTagObject::ShowButtonOnClick() const {
    PlayBattleRecord(Zorvane::Json::JsonMapper::ToJson(_BattleRecord), BattleRecordServices::LoadScene::BattleRecordTag);
}

void BattleRecordTagObject::ShareButtonOnClick() const {
    BattleRecordManager* store = Store();
    const std::int32_t id = _BattleRecord.PlayerBattleId;
    ShareCheck(id, store != nullptr && store->IsSharingLocalRecord(id), true);
}

void BattleRecordTagObject::PlayerDetailObjectOpenButtonOnClick(std::int32_t id) const {
    OpenPlayerDetail(_BattleRecord, id, GetGameObject().GetTransform().Position().y);
}

// ---- recommended replay ---------------------------------------------------------------------------

BattleRecordRecommendSingleObject::BattleRecordRecommendSingleObject(const BattleRecordRecommendSingleObject& o)
    : Cloneable(o), BattleRecordObjectParts(o), ViewCountText(o.ViewCountText), _BattleReplay(o._BattleReplay),
      _BattleRecord(o._BattleRecord), _BattleReplayId(o._BattleReplayId), _removed(o._removed) {}

void BattleRecordRecommendSingleObject::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    RemapParts(map);
    map.Remap(ViewCountText);
}

void BattleRecordRecommendSingleObject::Build() {
    BuildParts(GetGameObject(), 2, true, [this] { ShareButtonOnClick(); });
    ViewCountText = &AddText(GetGameObject().GetEngine(), GetGameObject().GetTransform(), "ViewCountText");
    BindButtons(
        GetGameObject(), 2, [this] { ShowButtonOnClick(); }, [this](std::int32_t p) { PlayerDetailObjectOpenButtonOnClick(p); },
        [this](std::int32_t p, std::int32_t c) { p == 0 ? FirstPlayerCardDetailButtonOnClick(c) : SecondPlayerCardDetailButtonOnClick(c); });
    LayOutItem(GetGameObject(), 2, true);
}

// The log is read before anything is stored. If that fails, the item destroys its own game object
// and returns false, and the caller must then drop it from its list.
bool BattleRecordRecommendSingleObject::SetUI(const JS::CommonBattleReplayDefinitionsBattleReplay& replay) {
    auto record = ReadListRecord(replay.BattleLog, RecordType::RecommendSingle);
    if (!record) {
        // Lets ShowButtonOnClick refuse a click on an item that has no readable record.
        _removed = true;
        GetGameObject().GetEngine().Destroy(GetGameObject());
        return false;
    }
    _BattleReplay = replay;
    _BattleRecord = std::move(*record);
    _BattleReplayId = replay.BattleReplayId;
    for (std::size_t i = 0; i < playerRecord.size() && i < _BattleRecord.Players.size(); ++i) {
        playerRecord[i].Fill(_BattleRecord.Players[i], true);
    }
    BattleRecordManager* store = Store();
    // The result stays hidden until the replay has been watched. ShowButtonOnClick records the
    // view without redrawing, so the points appear at the next SetUI.
    const bool watched = store != nullptr && store->IsViewingRecord(replay.BattleReplayId);
    FillTwoPlayerResult(playerRecord, BattlePointBackground, BattlePointBackgroundSprites, _BattleRecord, !watched);
    SetText(ViewCountText, MenuServices::Format("Record_Views", {std::to_string(replay.ViewsCount)}));
    UpdateUI();
    return true;
}

void BattleRecordRecommendSingleObject::UpdateUI() const {
    BattleRecordManager* store = Store();
    // The -1 is for an item that has no replay id yet.
    UpdateShareButton(store != nullptr && store->IsSharingRecommendRecord(_BattleReplayId.value_or(-1)));
}

void BattleRecordRecommendSingleObject::ShowButtonOnClick() const {
    // With a battle field loaded the loader would start no replay, so leaving here also keeps a
    // view from being counted for it.
    if (_removed || IsBattleFieldLoaded()) return;
    PlayBattleRecord(Zorvane::Json::JsonMapper::ToJson(_BattleRecord),
                     BattleRecordServices::LoadScene::BattleRecordRecommendSingle);
    BattleRecordManager* store = Store();
    // Reported and remembered once per replay id: AddViewingRecord makes the next click skip this,
    // so replaying again adds no view.
    if (_BattleReplayId && store != nullptr && !store->IsViewingRecord(*_BattleReplayId)) {
        PlayerUtilities::BattleReplayView(*_BattleReplayId);
        store->AddViewingRecord(*_BattleReplayId);
    }
}

void BattleRecordRecommendSingleObject::ShareButtonOnClick() const {
    BattleRecordManager* store = Store();
    const std::int32_t id = _BattleReplayId.value_or(-1);
    // The last argument is false because this id names a recommended replay and not one of the
    // player's own battles.
    ShareCheck(id, store != nullptr && store->IsSharingRecommendRecord(id), false);
}

void BattleRecordRecommendSingleObject::PlayerDetailObjectOpenButtonOnClick(std::int32_t id) const {
    OpenPlayerDetail(_BattleRecord, id, GetGameObject().GetTransform().Position().y);
}

}  // namespace Modules::Matching
