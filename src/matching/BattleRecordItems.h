#pragma once
// The replay list's items: an own two-player replay (shown with the local player first), an own
// four-player replay, and a recommended two-player replay from the server (its result hidden until
// watched). Each shows every player's ranking, name, guild, rating and deck levels and the result,
// and offers watching, sharing, one card-detail button per player and a tap on a name.
//
// Every record comes from outside (a list file, a server's log, another player): it is read and
// checked against the loaded cards and ranks, and must hold the players its tab shows, before an
// item uses it, since its player, point and deck entries are indexed by position.

#include "foundation/Event.h"
#include "frame/CardWidgets.h"
#include "frame/menu/MenuServices.h"
#include "matching/BattleRecordServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "schema/BattleRecord.h"
#include "schema/CommonBattleReplayDefinitionsBattleReplay.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Matching {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;

// The players a tab's records hold: 4 for own four-player replays, 2 otherwise.
std::size_t TabPlayerCount(RecordType tab);
// The record of `text` when it reads, passes the checks against the loaded master data and holds
// the players of `tab`; none otherwise.
std::optional<JS::BattleRecord> ReadListRecord(std::string_view text, RecordType tab);
// Players reversed, points exchanged, a win of one side made a win of the other; a draw stays.
void SwapBattleRecord(JS::BattleRecord& record);
// "+12", "0", "-7".
std::string RatingChangeText(std::int32_t ratingPoint);

struct ResultColors {
    static constexpr eng::Color White{1, 1, 1, 1};
    static constexpr eng::Color Grey{0.5f, 0.5f, 0.5f, 1};
    static constexpr eng::Color Red{0.77f, 0.32f, 0.32f, 1};
    static constexpr eng::Color Blue{0.32f, 0.53f, 0.77f, 1};
};
// Background index (0 first side won, 1 second side won, 2 draw or hidden) and the colours of the
// first side's points, the second side's and the rating change.
struct ResultLook {
    std::size_t Background = 2;
    eng::Color First = ResultColors::Grey;
    eng::Color Second = ResultColors::Grey;
    eng::Color Rating = ResultColors::Grey;
};
ResultLook LookOf(std::int32_t winnerTeamId);

// One player's block of an item, built in code under the item.
struct PlayerRecordWidgets {
    eng::ObjectRef<eng::Text> RankingText;
    eng::ObjectRef<eng::Text> UserNameText;
    eng::ObjectRef<eng::Text> GuildNameText;
    eng::ObjectRef<eng::Image> GuildIconSprite;
    eng::ObjectRef<eng::Text> RatingPointText;  // two-player items only
    eng::ObjectRef<eng::GameObject> WinTextObject;
    eng::ObjectRef<eng::Text> BattlePointText;  // two-player items only
    std::vector<eng::ObjectRef<eng::Image>> CardIconImages;
    std::vector<eng::ObjectRef<eng::Text>> CardLevelTexts;
    std::vector<eng::ObjectRef<eng::Image>> CardLevelImages;
    std::vector<eng::ObjectRef<eng::GameObject>> CardLevelGradientColors;

    static PlayerRecordWidgets Build(eng::Engine& engine, eng::Transform& parent, const std::string& name, bool twoPlayer);
    void RemapReferences(const eng::ReferenceMap& map);
    // Ranking, name, guild, rating (two-player) and deck; names and guild names shown literally.
    void Fill(const JS::CommonPlayerBattlesDefinitionsBattlePlayer& player, bool twoPlayer) const;
};

// What the three items share: the share button, the card detail and the name tap.
class BattleRecordObjectParts {
public:
    BattleRecordObjectParts() = default;
    // A copy keeps the widgets, not the share button's listener.
    BattleRecordObjectParts(const BattleRecordObjectParts& o)
        : playerRecord(o.playerRecord), BattlePointBackground(o.BattlePointBackground),
          BattlePointBackgroundSprites(o.BattlePointBackgroundSprites), ShareButton(o.ShareButton) {}
    BattleRecordObjectParts& operator=(const BattleRecordObjectParts&) = delete;

    // A list item's rectangle.
    static constexpr eng::Vector2 ItemSize{1100, 140};

    std::vector<PlayerRecordWidgets> playerRecord;
    eng::ObjectRef<eng::Image> BattlePointBackground;
    std::vector<std::shared_ptr<eng::Sprite>> BattlePointBackgroundSprites;
    eng::ObjectRef<eng::GameObject> ShareButton;

    // The share button on exactly while the local player is in a guild and the replay is unshared.
    void UpdateShareButton(bool shared) const;
    // The card detail of player `playerCount`'s deck, opened on card `showListNo`.
    static void ShowCardDetailScene(const JS::BattleRecord& record, std::int32_t playerCount, std::int32_t showListNo);
    // The name panel of player `id` of the record, at `worldY` - 1.2; computers open nothing.
    static void OpenPlayerDetail(const JS::BattleRecord& record, std::int32_t id, float worldY);
    // The share check: guild, shared before, 40 s since the last share; then the dialog.
    void ShareCheck(std::int32_t id, bool shared, bool isLocal) const;

protected:
    // `onShare` runs on a share press before the button's own handling, so the disabled-press
    // message it sets is the one that press shows.
    void BuildParts(eng::GameObject& self, std::size_t players, bool twoPlayer, std::function<void()> onShare);
    void RemapParts(const eng::ReferenceMap& map);
    // The item's watch button, each player's name and each card of the decks as buttons calling
    // the item's handlers.
    void BindButtons(eng::GameObject& self, std::size_t players, std::function<void()> onShow,
                     std::function<void(std::int32_t player)> onName,
                     std::function<void(std::int32_t player, std::int32_t card)> onCard);

private:
    Common::Connection _shareClick;
    std::vector<Common::Connection> _clicks;
};

class BattleRecordSingleObject : public eng::Cloneable<BattleRecordSingleObject>, public BattleRecordObjectParts {
public:
    eng::ObjectRef<eng::Text> UpRatingPointText;

    // Shows the record; a record other than the shown one is taken (flipped when the local player
    // is its second player), the shown one itself (Shown(), a refresh) is only drawn again.
    void SetUI(const JS::BattleRecord& battleRecord);
    void UpdateUI() const;
    void ShowButtonOnClick() const;
    void ShareButtonOnClick() const;
    void FirstPlayerCardDetailButtonOnClick(std::int32_t id) const { ShowCardDetailScene(_BattleRecord, 0, id); }
    void SecondPlayerCardDetailButtonOnClick(std::int32_t id) const { ShowCardDetailScene(_BattleRecord, 1, id); }
    void PlayerDetailObjectOpenButtonOnClick(std::int32_t id) const;

    const JS::BattleRecord& Shown() const { return _BattleRecord; }
    bool IsSwapped() const { return _IsSwappedBattleRecord; }
    // The item's widgets, built in code.
    void Build();

    BattleRecordSingleObject() = default;
    BattleRecordSingleObject(const BattleRecordSingleObject& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    void Fill() const;
    JS::BattleRecord _BattleRecord;
    bool _IsSwappedBattleRecord = false;
};

class BattleRecordTagObject : public eng::Cloneable<BattleRecordTagObject>, public BattleRecordObjectParts {
public:
    eng::ObjectRef<eng::Text> LeftBattlePointText;
    eng::ObjectRef<eng::Text> RightBattlePointText;
    eng::ObjectRef<eng::GameObject> LeftWinTextObject;
    eng::ObjectRef<eng::GameObject> RightWinTextObject;

    void SetUI(const JS::BattleRecord& battleRecord);
    void UpdateUI() const;
    void ShowButtonOnClick() const;
    void ShareButtonOnClick() const;
    void PlayerCardDetailButtonOnClick(std::int32_t player, std::int32_t id) const {
        ShowCardDetailScene(_BattleRecord, player, id);
    }
    void PlayerDetailObjectOpenButtonOnClick(std::int32_t id) const;

    const JS::BattleRecord& Shown() const { return _BattleRecord; }
    void Build();

    BattleRecordTagObject() = default;
    BattleRecordTagObject(const BattleRecordTagObject& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    JS::BattleRecord _BattleRecord;
};

class BattleRecordRecommendSingleObject : public eng::Cloneable<BattleRecordRecommendSingleObject>,
                                          public BattleRecordObjectParts {
public:
    static constexpr std::string_view HiddenPoints = "???";
    eng::ObjectRef<eng::Text> ViewCountText;

    // False when the replay's log is refused: the item has then destroyed itself.
    bool SetUI(const JS::CommonBattleReplayDefinitionsBattleReplay& replay);
    void UpdateUI() const;
    // Watches once while no battle is loaded, reporting the view the first time.
    void ShowButtonOnClick() const;
    void ShareButtonOnClick() const;
    void FirstPlayerCardDetailButtonOnClick(std::int32_t id) const { ShowCardDetailScene(_BattleRecord, 0, id); }
    void SecondPlayerCardDetailButtonOnClick(std::int32_t id) const { ShowCardDetailScene(_BattleRecord, 1, id); }
    void PlayerDetailObjectOpenButtonOnClick(std::int32_t id) const;

    bool Removed() const { return _removed; }
    const JS::CommonBattleReplayDefinitionsBattleReplay& Replay() const { return _BattleReplay; }
    void Build();

    BattleRecordRecommendSingleObject() = default;
    BattleRecordRecommendSingleObject(const BattleRecordRecommendSingleObject& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    JS::CommonBattleReplayDefinitionsBattleReplay _BattleReplay;
    JS::BattleRecord _BattleRecord;
    std::optional<std::int32_t> _BattleReplayId;
    bool _removed = false;
};

// Declared for four-player recommended replays; nothing creates one.
class BattleRecordRecommendTagObject : public eng::Cloneable<BattleRecordRecommendTagObject> {};

}  // namespace Modules::Matching
