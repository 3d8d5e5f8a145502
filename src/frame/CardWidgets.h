#pragma once
// The shared look of cards, league emblems, chests and shop packs: the setting tables that map game
// values to sprites, texts and colours, the loaders of card sprites and emblem templates, the card
// icon with its per-screen variants and the league emblem. Game data reaches the widgets through
// CardWidgetServices (card rows, level rows, texts, sounds) so the rules run without a data set.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Common {

// The card row a widget shows.
struct CardRow {
    std::int32_t CardId = 0;
    std::string DevelopmentName;
    std::int32_t Cost = 0;
    std::int32_t Rarity = 0;
};

// The player's record of a card as the widgets read it.
struct CardRecord {
    std::int32_t CardId = 0;
    std::int32_t Level = 0;  // of the record's battle definition
    std::int32_t Count = 0;
    std::int32_t NumberToNextLevel = 0;  // 0 at the last level
};

struct CardWidgetServices {
    std::function<std::optional<CardRow>(std::int32_t cardId)> FindCard;
    // Whether the level list has a row for `level` at `rarity`.
    std::function<bool(std::int32_t level, std::int32_t rarity)> HasLevelRow;
    std::function<std::string(const std::string& key)> Text;
    // The text of `key` with its placeholders filled in order.
    std::function<std::string(const std::string& key, const std::vector<std::string>& args)> Format;
    std::function<void(const std::string& id, float volume, float pan)> PlaySe;
    // The player's record of a card, gold, and the gold a level row asks (nullopt: no row).
    std::function<std::optional<CardRecord>(std::int32_t cardId)> FindRecord;
    std::function<std::int64_t()> PlayerGold;
    std::function<std::optional<std::int64_t>(std::int32_t level, std::int32_t rarity)> LevelUpGold;
    static CardWidgetServices& Current();
};

enum class Rarity : std::int32_t { Normal = 1, Rare = 2, SuperRare = 3, UltraRare = 4, Collaboration = 5 };
enum class CardType : std::int32_t { UnitGround = 1, UnitAir = 2, Building = 3, Spell = 4 };
enum class MoveSpeed : std::int32_t { VeryFast = 1, Fast = 2, Normal = 3, Slow = 4, VerySlow = 5 };
enum class AttackTarget : std::int32_t { Building = 1, Ground = 2, Air = 3, GroundAir = 4 };

struct CardSetting {
    enum class CardParameter : std::int32_t {
        HitPoint = 0, ShieldHitPoint = 1, AttackType = 2, Damage = 3, TowerDamage = 4, SortieCount = 5,
        DeathDamage = 6, AttackTurnPerCycle = 7, AttackTarget = 8, MoveSpeed = 9, AttackRange = 10,
        PlacementTurn = 11, GeneratingTurn = 12, RunningTurn = 13, GeneratingUnitLevel = 14,
        DeathTowerDamage = 15, EffectRange = 16,
    };
    static constexpr Platform::Engine::Color GrayLevelColor{0.2f, 0.2f, 0.2f, 0.745f};

    std::vector<std::shared_ptr<Platform::Engine::Sprite>> CardParameterSprites;

    // Null for a parameter without a sprite.
    std::shared_ptr<Platform::Engine::Sprite> GetIconSprite(CardParameter p) const;
    // Text keys; empty for values outside the tables.
    static std::string GetRealityKey(std::int32_t rarityId);
    static std::string GetCardTypeKey(std::int32_t cardType);
    static std::string GetMoveSpeedKey(std::int32_t moveSpeed);
    static std::string GetAttackTargetKey(std::int32_t attackTarget);
    // The texts of those keys (empty text for an empty key).
    static std::string GetRealityString(std::int32_t rarityId);
    static std::string GetCardTypeString(std::int32_t cardType);
    static std::string GetMoveSpeedString(std::int32_t moveSpeed);
    static std::string GetAttackTargetString(std::int32_t attackTarget);
    static Platform::Engine::Color GetCardTypeColor(std::int32_t cardType);
    static Platform::Engine::Color GetLevelColor(std::int32_t rarityId);
};

struct ChestSetting {
    std::vector<std::shared_ptr<Platform::Engine::Sprite>> Sprites;  // chest type 1 first
    // Null for a type without a sprite.
    std::shared_ptr<Platform::Engine::Sprite> GetSprite(std::int32_t type) const;
    static std::string GetNameKey(std::int32_t type) { return "ChestName_ChestType" + std::to_string(type); }
    static std::string GetName(std::int32_t type);
};

// One row of the gem or gold shop list.
struct ShopRow {
    std::int32_t BaseCount = 0;
    std::int32_t BonusCount = 0;
};

struct ShopSetting {
    std::vector<std::shared_ptr<Platform::Engine::Sprite>> GemSprites;
    std::vector<std::shared_ptr<Platform::Engine::Sprite>> GoldSprites;
    // The place, in the stable base-count order, of the first row whose base plus bonus is `amount`;
    // nullopt when no row matches.
    static std::optional<std::size_t> RowIndexFor(const std::vector<ShopRow>& rows, std::int32_t amount);
    std::shared_ptr<Platform::Engine::Sprite> GetGemSprite(const std::vector<ShopRow>& gemRows, std::int32_t gemCount) const;
    std::shared_ptr<Platform::Engine::Sprite> GetGoldSprite(const std::vector<ShopRow>& goldRows, std::int32_t goldCount) const;
};

// Whether a name from the data may become part of a resource path: no separators, no "..".
bool IsSafeResourceName(std::string_view name);

struct CardAssetLoader {
    static constexpr const char* SpriteDir = "CardSprites/";
    enum class SpriteType : std::int32_t { Hand = 0 };
    static const char* SpriteTypeName(SpriteType t) { return t == SpriteType::Hand ? "Hand" : ""; }
    // "CardSprites/<type>/<name>"; empty for a name that is not a safe resource name.
    static std::string SpritePath(std::string_view cardName, SpriteType type);
    // Null when absent, and (with an error logged) for an unsafe name.
    static std::shared_ptr<Platform::Engine::Sprite> LoadSprite(std::string_view cardName, SpriteType type);
};

// A template registered among the resources: the object to clone.
struct PrefabAsset {
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Template;
};

struct EmblemAssetLoader {
    static constexpr const char* EmblemDir = "Emblems/";
    static constexpr const char* EmblemFileName = "Emblem";
    // Null, with an error logged, when the template is absent.
    static std::shared_ptr<PrefabAsset> LoadEmblem(std::int32_t league);
};

struct AudioCommon {
    // "Se_UICharacter_AcqSered0".."3" by rarity; empty for rarity 0 or an unknown card.
    static std::string CardGetSoundId(std::int32_t cardId);
    static void CardGetSound(std::int32_t cardId);
};

// What the copies gauge of an icon shows.
struct CardGauge {
    std::string CountText;
    std::string NeedText;
    std::string Text;
    float Value = 0;
    bool CanLevelUp = false;
};

class CardIcon : public Platform::Engine::Cloneable<CardIcon> {
public:
    // Copies from which the count reads as "99999+".
    static constexpr std::int32_t CountDisplayLimit = 100000;

    // Editor data.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ContentObject;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> CharacterWrapObject;
    Platform::Engine::ObjectRef<Platform::Engine::Image> BackgroundImage;
    std::shared_ptr<Platform::Engine::Sprite> BackgroundSprite;
    std::shared_ptr<Platform::Engine::Sprite> UpgradeBackgroundSprite;
    Platform::Engine::ObjectRef<Platform::Engine::Image> CardImage;
    Platform::Engine::ObjectRef<Platform::Engine::Text> CostText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> LevelText;
    Platform::Engine::ObjectRef<Platform::Engine::Image> LevelImage;
    Platform::Engine::ObjectRef<Platform::Engine::Component> LevelGradientColor;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> UpgradeIconObject;
    Platform::Engine::ObjectRef<Platform::Engine::Button> CardButton;
    Platform::Engine::ObjectRef<Platform::Engine::Slider> LevelSlider;
    Platform::Engine::ObjectRef<Platform::Engine::Image> LevelSliderImage;
    std::shared_ptr<Platform::Engine::Sprite> LevelSliderSprite;
    std::shared_ptr<Platform::Engine::Sprite> LevelSliderFullSprite;
    Platform::Engine::ObjectRef<Platform::Engine::Text> LevelSliderText;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> LevelSliderAnimationObject;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> LevelSliderAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::Button> DetailButton;
    Platform::Engine::ObjectRef<Platform::Engine::Image> DetailButtonImage;
    std::shared_ptr<Platform::Engine::Sprite> DetailButtonSprite;
    std::shared_ptr<Platform::Engine::Sprite> DetailButtonUpgradeSprite;
    Platform::Engine::ObjectRef<Platform::Engine::Button> RequestButton;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> NewIconObject;
    std::shared_ptr<Platform::Engine::Material> GrayScaleMaterial;

    // The gauge of a record, or of no record.
    static CardGauge GaugeOf(const CardRecord* record, std::int32_t rarity);
    static std::string CountText(std::int32_t count);

    void SetUI(std::int32_t cardId, std::optional<std::int32_t> level, bool showBackground, bool showLevel,
               bool showSlider, bool showButton, bool showUpgradeIcon, bool isGray, bool isNew);

    void SetDeckCardUI(const CardRecord& cardInfo, bool isNew);
    void SetDeckMoveCardUI(const CardRecord& cardInfo);
    void SetDeckLockCardUI(std::int32_t cardId);
    void SetDeckSelectCardUI(const CardRecord& cardInfo, bool isNew);
    void SetLeagueCardUI(std::int32_t cardId);
    void SetPlayerDetailCardUI(std::int32_t cardId, std::int32_t level);
    void SetRequestCardUI(const CardRecord& cardInfo);
    void SetRequestSelectCardUI(const CardRecord& cardInfo);
    void SetTimelineDonationCardUI(std::int32_t cardId);
    void SetDonationDialogCardUI(const CardRecord& cardInfo);
    void SetPresentUI(std::int32_t cardId, bool isGray);
    void SetShopUI(std::int32_t cardId, const CardRecord* cardInfo, bool isGray, bool isNew);
    void SetCardDetailUI(const CardRecord& cardInfo);

    std::int32_t CardId() const { return _CardId; }
    const std::optional<CardRecord>& StoredCardInfo() const { return _CardInfo; }

    CardIcon() = default;
    CardIcon(const CardIcon& o) = default;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void Wrap(float scale, Platform::Engine::Vector3 position);
    void StopShine();

    std::int32_t _CardId = 0;
    std::optional<CardRecord> _CardInfo;
};

// The larger card: a resting look and a selected look.
class NormalCard : public Platform::Engine::Cloneable<NormalCard> {
public:
    static constexpr const char* TemplatePath = "Components/NormalCard/NormalCard";

    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DefaultObjects;
    Platform::Engine::ObjectRef<Platform::Engine::Button> DefaultButton;
    Platform::Engine::ObjectRef<Platform::Engine::Image> DefaultImage;
    Platform::Engine::ObjectRef<Platform::Engine::Text> DefaultLevelText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> DefaultCostText;
    Platform::Engine::ObjectRef<Platform::Engine::Slider> DefaultSlider;
    Platform::Engine::ObjectRef<Platform::Engine::Image> DefaultSliderImage;
    std::shared_ptr<Platform::Engine::Sprite> DefaultSliderSprite;
    std::shared_ptr<Platform::Engine::Sprite> DefaultSliderFullSprite;
    Platform::Engine::ObjectRef<Platform::Engine::Text> DefaultSliderText;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> DefaultSliderAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DefaultUpgradeObject;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ActiveObjects;
    Platform::Engine::ObjectRef<Platform::Engine::Button> ActiveButton;
    Platform::Engine::ObjectRef<Platform::Engine::Button> ActiveDetailButton;
    Platform::Engine::ObjectRef<Platform::Engine::Image> ActiveDetailButtonImage;
    std::shared_ptr<Platform::Engine::Sprite> ActiveDetailButtonSprite;
    std::shared_ptr<Platform::Engine::Sprite> ActiveDetailButtonFullSprite;
    Platform::Engine::ObjectRef<Platform::Engine::Image> ActiveImage;
    Platform::Engine::ObjectRef<Platform::Engine::Text> ActiveLevelText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> ActiveCostText;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ActiveUpgradeObject;

    const std::optional<CardRecord>& CardInfo() const { return _cardInfo; }
    void SetCardInfo(std::optional<CardRecord> r) { _cardInfo = std::move(r); }
    void SetCardData(const CardRecord& cardInfo) { _cardInfo = cardInfo; }
    void SetLevelString(const std::string& s);
    void SetCostString(const std::string& s);
    void SetNumberString(const std::string& s);
    void SetNumberRatio(float r);
    void SetSprite(const std::shared_ptr<Platform::Engine::Sprite>& sprite);
    void SetUpgradeObject(bool isUpgrade);
    // Whether the record can level up now: requirement met, a next-level row, and its gold at hand.
    static bool CanLevelUp(const CardRecord& record, std::int32_t rarity);
    // Fills `cardObject` (a clone of the built-in template when null) for an owned card; null when
    // the template or the record is missing.
    static Platform::Engine::GameObject* Factory(std::int32_t card_id, Platform::Engine::GameObject* cardObject);

    NormalCard() = default;
    NormalCard(const NormalCard& o) = default;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    std::optional<CardRecord> _cardInfo;
};

struct NormalCardSettings {
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> CardTemplate;
};

class Emblem : public Platform::Engine::Cloneable<Emblem> {
public:
    static constexpr const char* PrefixAnimationFormat = "Stage_{0}";

    Platform::Engine::ObjectRef<Platform::Engine::Text> LeagueText;  // its parent is the class badge
    Platform::Engine::ObjectRef<Platform::Engine::Animator> EmblemAnimator;

    // The league and class of a rating (the league list's row); set by the binding code.
    static std::function<std::pair<std::int32_t, std::int32_t>(std::int32_t ratingPoint)>& LeagueOfRating();

    void SetUI(std::int32_t ratingPoint, bool isParticle);
    void SetUI(std::int32_t league, std::optional<std::int32_t> classId, bool isParticle);
    static std::string StateName(std::int32_t league) { return "Stage_" + std::to_string(league); }
    std::int32_t League() const { return _League; }
    std::int32_t ClassId() const { return _ClassId; }

    Emblem() = default;
    Emblem(const Emblem& o) : Cloneable(o), LeagueText(o.LeagueText), EmblemAnimator(o.EmblemAnimator) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        map.Remap(LeagueText);
        map.Remap(EmblemAnimator);
    }

protected:
    void OnEnable() override;

private:
    std::int32_t _League = -1;
    std::int32_t _ClassId = -1;
};

}  // namespace Modules::Common
