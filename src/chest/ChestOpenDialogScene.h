#pragma once
// The chest reveal. The caller opens it with the chest type (the book starts falling at once) and
// then asks the server; the reported gems, gold and cards come through SetupAfterChestOpenAPI. The
// reveal shows its first item no earlier than one second after the fall began, then one item per
// tap (gems, gold, each card), then closes the book and pops the summary items in one per
// ShowResultItemInterval; the close button shows from the summary's start.
//
// A report can arrive before the popup has loaded (a refusal answers at once, the scene loads over
// frames): the Request keeps it and hands it over at the set-up. Cards without a master row are left
// out of the sequence with a log line. Timing reads the engine's unscaled time, so stepped frames
// drive it.

#include "audio/AnimationSoundBehaviour.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "unit_models/BookBehaivior.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Modules::Chest {

namespace eng = Platform::Engine;

// One item of the summary list: a gem, gold or card variant.
class ChestOpenResultItem : public eng::Cloneable<ChestOpenResultItem> {
public:
    static constexpr int ItemAppearHash = eng::Animator::StringToHash("ItemAppear");

    eng::ObjectRef<eng::GameObject> _gemGo;
    eng::ObjectRef<eng::GameObject> _goldGo;
    eng::ObjectRef<eng::GameObject> _cardGo;
    eng::ObjectRef<eng::Text> _gemNumText;
    eng::ObjectRef<eng::Text> _goldNumText;
    eng::ObjectRef<eng::Image> _cardIconImage;
    eng::ObjectRef<eng::Text> _cardCostText;
    eng::ObjectRef<eng::GameObject> _cardNewIconObject;
    eng::ObjectRef<eng::GameObject> _cardLevelUpIconObject;
    eng::ObjectRef<eng::Text> _cardNumText;
    eng::ObjectRef<eng::Animator> _chacheAnimator;

    void SetupGem(std::int32_t gemNum);
    void SetupGold(std::int32_t goldNum);
    // A card without a master row shows no variant (logged).
    void SetupCard(std::int32_t cardId, std::int32_t cardNum);
    void Popup();

    ChestOpenResultItem() = default;
    ChestOpenResultItem(const ChestOpenResultItem& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    void ShowOnly(eng::GameObject* variant);
};

class ChestOpenDialogScene : public eng::Cloneable<ChestOpenDialogScene, PopupBase> {
public:
    static constexpr std::string_view TypeName = "ChestOpenDialogScene";
    // Seconds of fall before the first item may show.
    static constexpr double FallSeconds = 1.0;
    static constexpr int MagicOpalOpenHash = eng::Animator::StringToHash("MagicOpalOpen");
    static constexpr int GoldOpenHash = eng::Animator::StringToHash("GoldOpen");
    static constexpr int CharacterOpenHash = eng::Animator::StringToHash("CharacterOpen");
    static constexpr int ItemListHash = eng::Animator::StringToHash("ItemList");
    static constexpr int CountDownHash = eng::Animator::StringToHash("CountDown");

    enum class ItemType : std::int32_t { Gem = 0, Gold = 1, Card = 2 };

    // One opened reveal: the popup request and the contents waiting for its set-up.
    class Request {
    public:
        // Hands the contents to the reveal now when it is set up, else at its set-up. cards may be null.
        void SetupAfterChestOpenAPI(std::int32_t gem, std::int32_t gold, const std::map<std::int32_t, std::int32_t>* cards);
        // The popup's handle while the request for it lives.
        std::shared_ptr<PopupHandler> Handle() const { return _handle.lock(); }

    private:
        friend class ChestOpenDialogScene;
        struct Contents {
            std::int32_t Gem = 0;
            std::int32_t Gold = 0;
            std::map<std::int32_t, std::int32_t> Cards;
        };
        // Weak: the handle's set-up keeps this request alive until the popup has taken the contents.
        std::weak_ptr<PopupHandler> _handle;
        eng::ObjectRef<ChestOpenDialogScene> _popup;
        std::optional<Contents> _pending;
    };

    // Opens the reveal for a chest type; null without a frame controller.
    static std::shared_ptr<Request> Popup(std::int32_t chestType);
    static ChestOpenDialogScene* Instance() { return HeldOrFound(_Instance); }

    // Scene content.
    eng::ObjectRef<eng::GameObject> GemAnimationObject;
    eng::ObjectRef<eng::Text> GemQuantityText;
    eng::ObjectRef<eng::Text> GemTotalText;
    eng::ObjectRef<eng::GameObject> GoldAnimationObject;
    eng::ObjectRef<eng::Text> GoldQuantityText;
    eng::ObjectRef<eng::Text> GoldTotalText;
    eng::ObjectRef<eng::GameObject> CardAnimationObject;
    eng::ObjectRef<eng::Image> CardIconImage;
    eng::ObjectRef<eng::Text> CardCostText;
    eng::ObjectRef<eng::GameObject> NewIconObject;
    eng::ObjectRef<eng::Text> CardQuantityText;
    eng::ObjectRef<eng::Text> CardNameText;
    eng::ObjectRef<eng::Text> CardTypeText;
    eng::ObjectRef<eng::Text> CardRarityText;
    eng::ObjectRef<eng::Text> CardLevelText;
    eng::ObjectRef<eng::Slider> CardSlider;
    eng::ObjectRef<eng::Text> CardSliderText;
    eng::ObjectRef<eng::Image> CardSliderImage;
    std::shared_ptr<eng::Sprite> CardSliderSprite;
    std::shared_ptr<eng::Sprite> CardSliderFullSprite;
    eng::ObjectRef<eng::Animator> CardSliderAnimator;
    // The fill image's width at a full gauge; 0 leaves its size alone.
    float CardSliderFillWidth = 0;
    eng::ObjectRef<eng::GameObject> NextItemButtonObject;
    eng::ObjectRef<eng::Button> NextItemButton;
    eng::ObjectRef<eng::GameObject> CloseButtonObject;
    eng::ObjectRef<eng::Button> _closeButton;
    eng::ObjectRef<eng::GameObject> ModelControl;
    eng::ObjectRef<eng::ParticleSystem> BookOpenParticle;
    eng::ObjectRef<eng::ParticleSystem> BookOpenCardRareParticle;
    eng::ObjectRef<eng::ParticleSystem> BookOpenCardSuperRareParticle;
    eng::ObjectRef<eng::ParticleSystem> BookOpenCardUltraRareParticle;
    float ShowResultItemInterval = 0.15f;
    eng::ObjectRef<eng::GameObject> ResultItem;
    eng::ObjectRef<eng::GameObject> ResultItemContentTransform;
    // The summary's grid: items per row and the step between item centres.
    int ResultItemsPerRow = 7;
    eng::Vector2 ResultItemSpacing{145, 175};
    eng::ObjectRef<eng::Animator> ChestItemCounAnimator;
    eng::ObjectRef<eng::Text> ChestItemCountText;
    eng::ObjectRef<eng::Animator> ChestOpenAnimator;
    eng::ObjectRef<AnimationSoundParameter> _animationSoundParameter;
    // Index rarity - 1; a rarity outside it takes DefaultRarityColor.
    std::vector<eng::Color> RarityNameColors;
    eng::Color DefaultRarityColor = eng::Color::White();

    void PopupSetup(std::int32_t chestType);
    void SetupAfterChestOpenAPI(std::int32_t gemCount, std::int32_t goldCount, const std::map<std::int32_t, std::int32_t>* cards);
    void SetUIAfterChestOpenAPI(std::int32_t gemCount, std::int32_t goldCount, const std::map<std::int32_t, std::int32_t>* cards);
    void ShowNext();
    void CloseButtonOnClick();
    void OnBookOpenParticlePlay();
    void OnBookOpenCardParticlePlay();
    static std::string GetRealityString(std::int32_t rarityId);
    // The colour of a rarity's name: its entry, or the default outside the list (rarity 0 too).
    eng::Color RarityColor(std::int32_t rarityId) const;
    // The animation sound parameter of a revealed card: rarity - 1 within 0..3.
    static std::int32_t SoundParameterOf(std::int32_t rarityId);

    std::string_view PopupTypeName() const override { return TypeName; }
    void PopupSetupDirect() override {}
    void PopupTerminate() override;
    void OnClickBackground() override {}

    // Read by tests and the program's screen opener.
    std::int32_t ChestType() const { return _ChestType; }
    bool HasContents() const { return _hasContents; }
    const std::vector<ItemType>& ItemTypeList() const { return _ItemTypeList; }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& Cards() const { return _Cards; }
    std::int32_t GemCount() const { return _GemCount; }
    std::int32_t GoldCount() const { return _GoldCount; }
    std::int32_t ShowCount() const { return _ShowCount; }
    std::int32_t ShowResultItemCount() const { return _ShowResultItemCount; }
    bool FallAnimeFinished() const { return _fallAnimeFinished; }
    // The engine's unscaled time when the book began to fall.
    double FallAnimeStartTime() const { return _fallAnimeStart; }
    bool InSummary() const { return _inSummary; }
    // Float value of the card gauge last shown (the slider clamps).
    float CardGaugeValue() const { return _cardGaugeValue; }
    eng::ParticleSystem* CurrentBookOpenCardParticle() const { return _CurrentBookOpenCardParticle.Get(); }
    UnitModels::BookBehaivior* Book() const { return _BookBehaivior.Get(); }
    const std::vector<eng::ObjectRef<ChestOpenResultItem>>& ResultItems() const { return _resultItems; }
    // Waiting for the contents or the fall, or summary items still to come: a person would wait.
    bool IsWaiting() const;

    ChestOpenDialogScene() = default;
    ChestOpenDialogScene(const ChestOpenDialogScene& o);

protected:
    void Awake() override { _Instance = this; }
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    void SetUI(std::int32_t chestType);
    void ShowResult();
    void ShowResultStep();
    void ShowCard(std::int32_t cardId, std::int32_t count);
    double Now() const;

    static inline eng::ObjectRef<ChestOpenDialogScene> _Instance;
    std::int32_t _ChestType = 0;
    std::int32_t _GemCount = 0;
    std::int32_t _GoldCount = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> _Cards;
    std::vector<ItemType> _ItemTypeList;
    std::int32_t _CardStartIndex = 0;
    std::int32_t _ShowCount = 0;
    std::int32_t _ShowResultItemCount = 0;
    eng::ObjectRef<UnitModels::BookBehaivior> _BookBehaivior;
    eng::ObjectRef<eng::ParticleSystem> _CurrentBookOpenCardParticle;
    double _fallAnimeStart = 0;
    bool _fallAnimeFinished = false;
    bool _hasContents = false;
    bool _inSummary = false;
    bool _madeBook = false;
    bool _terminated = false;
    float _cardGaugeValue = 0;
    eng::Subscription _fallTimer;
    eng::Subscription _summaryTimer;
    std::vector<eng::ObjectRef<ChestOpenResultItem>> _resultItems;
    Common::Connection _closeClick;
    Common::Connection _nextClick;
};

}  // namespace Modules::Chest
