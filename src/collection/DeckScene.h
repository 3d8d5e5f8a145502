#pragma once
// The deck screen: the active deck's eight cards with the deck-number buttons, the deck's average
// cost and the owned-card count; below them the collection grid (owned, displayable cards not in
// the deck, in the stored sort order) and the locked sections (displayable cards not owned, one
// titled section per league still to reach, section 0 for leagues reached).
//
// A rebuild (SetCards) runs three stepwise routines: the deck row fills one icon a frame; the
// collection creates its icons lazily, one a frame, and refills existing ones in the same frame;
// the locked sections are built once per visit, one icon a frame. Icons are reused across rebuilds
// and never destroyed while the screen lives. Every deck edit changes the player state first and
// is then sent (PlayerDeckSet::Send, merged in the queue); there is no rollback: a refused save
// leaves the local deck until the next login brings the server's.
//
// Input gate: the screen's buttons work only while the drag state is None or Scroll; the drag
// protocol itself lives in DeckDragObjects.h. Main thread only.

#include "collection/DeckRules.h"
#include "foundation/Event.h"
#include "frame/CardWidgets.h"
#include "frame/SceneSingleton.h"
#include "frame/SimpleGrid.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/PlayerDeck.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {
class CardInfo;
}

namespace Modules::Collection {

namespace eng = Platform::Engine;

// What the deck screen reaches above its library: the tutorial overlay's step, the maintenance
// check, the practice battle's matching screen and the card detail. Unbound hooks take their
// defaults: the overlay, the web API's check, the tutorial's matching launcher, the detail dialog.
struct DeckServices {
    std::function<void(std::int32_t step)> NextStatusDetail;
    std::function<bool()> CheckBanBattleForMaintenance;
    std::function<void(std::int32_t comBattleType)> OpenComBattleMatchingScene;

    static DeckServices& Current();
    static void Reset();
};

// Writes the card's name on an icon and gives its picture plate the rarity's colour (dark when
// locked): our icons have no card pictures.
void PaintCardIcon(Common::CardIcon& icon, bool locked);

// The deck-number buttons; each has the children "Default" and "Active".
class DeckSettings : public eng::Cloneable<DeckSettings> {
public:
    eng::ObjectRef<eng::GameObject> CollectionTop;
    eng::ObjectRef<eng::GameObject> DeckTop;
    std::vector<eng::ObjectRef<eng::Button>> DeckNumberButton = std::vector<eng::ObjectRef<eng::Button>>(3);

    static DeckSettings* Instance() { return _instance; }

    DeckSettings() = default;
    DeckSettings(const DeckSettings& o)
        : Cloneable(o), CollectionTop(o.CollectionTop), DeckTop(o.DeckTop), DeckNumberButton(o.DeckNumberButton) {}
    void RemapReferences(const eng::ReferenceMap& map) override;

protected:
    void Awake() override { _instance = this; }
    void OnDestroy() override {
        if (_instance == this) _instance = nullptr;
    }

private:
    static inline DeckSettings* _instance = nullptr;
};

// Marks the screen's tool row (sort, practice battle); no behaviour.
class DeckToolMenu : public eng::Cloneable<DeckToolMenu> {};

class DeckScene : public eng::Cloneable<DeckScene, Scene0Arg<DeckScene>> {
public:
    static constexpr std::string_view TypeName = "DeckScene";
    enum class DragObjectType : std::int32_t { None = 0, Deck = 1, Collection = 2 };
    enum class DragState : std::int32_t { None = 0, Begin = 1, Drag = 2, Scroll = 3 };
    // The tutorial's card: put in the deck, selected, detailed and levelled up.
    static constexpr std::int32_t ExchangeCardId = 18;

    // Scene content.
    eng::ObjectRef<Common::SimpleGrid> collectionList;
    std::vector<eng::ObjectRef<Common::SimpleGrid>> lockLists;
    std::vector<eng::ObjectRef<eng::Text>> lockListTitleTexts;
    // Each section's root (title and grid) and the panel they hang under.
    std::vector<eng::ObjectRef<eng::GameObject>> lockSectionRoots;
    eng::ObjectRef<eng::RectTransform> lockArea;
    eng::ObjectRef<eng::Text> sortButtonText;
    eng::ObjectRef<eng::Text> collectionCountText;
    eng::ObjectRef<eng::Text> costText;
    eng::ObjectRef<eng::RectTransform> canvasArea;
    eng::ObjectRef<eng::Camera> mainCamera;
    eng::ObjectRef<eng::ScrollRect> cardScrollView;
    eng::ObjectRef<Common::CardIcon> CardIcon;
    std::vector<eng::ObjectRef<Common::CardIcon>> DeckCardIcons;
    eng::ObjectRef<Common::CardIcon> MoveCardIcon;
    eng::ObjectRef<eng::GameObject> collectionScrollView;
    eng::ObjectRef<eng::RectTransform> collectionPanel;
    eng::ObjectRef<eng::Button> sortButton;
    eng::ObjectRef<eng::Button> comBattleButton;

    // Drag protocol (DeckDragObjects.h).
    DragObjectType ObjectType = DragObjectType::None;
    DragState State = DragState::None;
    eng::ObjectRef<Common::CardIcon> SelectCard;

    void SceneSetup() override;
    void SceneTerminate() override;
    void OnBackKeyPressed() override { QueryExit(); }

    void SetCards();
    void SetContentHeight();
    void ActivateCard(std::int32_t cardId);
    void ActivateDeckButton(std::int32_t index);
    void ActivateDeckButtonOnClick(std::int32_t index);
    void CardDetailOnClick(std::int32_t cardId, bool isDeck);
    void CardLockOnClick(std::int32_t cardId);
    void SortButtonOnClick();
    void SortCollectionList();
    static std::string GetSortString(std::int32_t sortId);
    void SwapCollectionAndDeck(Common::CardIcon& targetCard);
    void SwapDeckAndCollection(Common::CardIcon& targetCard);
    void SwapDeckAndDeck(Common::CardIcon& targetCard);
    void ComBattleButtonOnClick();

    const std::vector<eng::ObjectRef<Common::CardIcon>>& _CollectionCards() const { return _collectionCards; }
    const std::map<std::int32_t, std::vector<eng::ObjectRef<Common::CardIcon>>>& _LockCards() const { return _lockCards; }
    bool IsSetCardComplete() const { return _IsSetCardComplete; }
    // The scroll content's height of the last SetContentHeight.
    float ContentHeightForTest() const;

    // Locked sections the scene is built with; 0: enough for every league of the data (and more).
    static std::int32_t& LockSectionCount();
    // Registers the scene "Deck", built in code.
    static void Register(eng::Engine& engine);
    // The footer's deck button opens this screen.
    static void BindDeckLauncher();

    DeckScene() = default;
    DeckScene(const DeckScene& o);
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    struct IconButtons {
        Common::Connection Card;
        Common::Connection Detail;
    };
    eng::Routine SetDeckCards(std::vector<std::optional<std::int32_t>> deckCards);
    eng::Routine SetCollectionCards(std::vector<std::int32_t> collectionCards);
    eng::Routine SetLockCards();
    bool InputOpen() const { return State == DragState::None || State == DragState::Scroll; }
    // The active deck's cards, or null without a player state, decks or a valid active number.
    std::vector<Zorvane::JsonSchema::PlayerDeckCard>* ActiveDeckCards();
    void BindIcon(Common::CardIcon& icon, bool isDeck);
    void BindLockIcon(Common::CardIcon& icon);
    void FillIcon(Common::CardIcon& icon, const CardInfo& info, bool isNew, bool selected);
    void AfterSwap(bool deckAndCollection);
    void SortIcons(std::vector<eng::ObjectRef<Common::CardIcon>>& icons) const;

    std::vector<eng::ObjectRef<Common::CardIcon>> _collectionCards;
    std::map<std::int32_t, std::vector<eng::ObjectRef<Common::CardIcon>>> _lockCards;
    // Unowned displayable cards by league, in master order; built on the first build of a visit.
    std::map<std::int32_t, std::vector<std::int32_t>> _lockCardIds;
    std::map<const void*, IconButtons> _iconButtons;
    // The card each icon's name and plate were last painted for.
    std::map<const void*, std::int32_t> _paintedIds;
    std::vector<Common::Connection> _buttons;
    Common::Connection _levelUp;
    eng::RoutineHandle _deckRoutine;
    eng::RoutineHandle _collectionRoutine;
    std::vector<SortKey> _sortScratch;
    std::vector<eng::ObjectRef<Common::CardIcon>> _iconScratch;
    bool _IsSetCardComplete = false;
    bool _lockStarted = false;
    float _contentHeight = 0;
};

}  // namespace Modules::Collection
