#pragma once
// The bottom menu bar of the main screens: five buttons (home, deck, shop, guild, replay list),
// the highlight of the screen on view, and badges: the shop's (a new day's card offers), the deck
// count or the deck "new" mark, and one guild badge that shows, by priority, a pending guild
// battle, a possible card request, or the unread guild messages. Every ten seconds on the device
// clock, and at every scene load, it re-checks from the player state whether a guild card request
// is possible again.
//
// Visibility, the highlighted screen and the last menu state are class-wide, so they carry across
// the footer object's destruction and re-creation; SetBadge without a footer does nothing.

#include "foundation/DateTime.h"
#include "frame/ComponentSingleton.h"
#include "frame/menu/OwnConnection.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "playerdata/PlayerDataServices.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Modules {

class Footer : public Platform::Engine::Cloneable<Footer, ComponentSingleton<Footer>> {
public:
    using BadgeTarget = Modules::BadgeTarget;
    enum class FooterElements : std::int32_t { Home = 0, Deck = 1, Shop = 2, Guild = 3, BattleRecord = 4 };

    static constexpr int _ShowID = Platform::Engine::Animator::StringToHash("Show");
    static constexpr int _HideID = Platform::Engine::Animator::StringToHash("Hide");
    // Menu states of the five buttons in button order, then the one that lights none.
    static constexpr std::array<int, 6> _ButtonIDs = {
        Platform::Engine::Animator::StringToHash("Home"),   Platform::Engine::Animator::StringToHash("Character"),
        Platform::Engine::Animator::StringToHash("Shop"),   Platform::Engine::Animator::StringToHash("Guild"),
        Platform::Engine::Animator::StringToHash("Record"), Platform::Engine::Animator::StringToHash("DeactiveAll")};
    static constexpr std::array<std::string_view, 5> ButtonSceneNames = {"Home", "Deck", "Shop", "Guild",
                                                                          "BattleRecord"};
    static constexpr int CheckBadgeInterval = 10;  // seconds between guild request checks
    static constexpr std::string_view _se_button = "Se_UICommon_Button3";

    Platform::Engine::ObjectRef<Platform::Engine::Animator> Animator;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> MenuAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ShopBadge;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DeckBadge;
    Platform::Engine::ObjectRef<Platform::Engine::Text> DeckBadgeText;  // the deck badge's text child
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DeckNewBadge;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> GuildChatBadge;
    Platform::Engine::ObjectRef<Platform::Engine::Text> GuildChatBadgeText;  // the chat badge's text child
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> GuildRequestBadge;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> GuildBattleBadge;

    static inline std::string SelectedSceneName;

    // Device local time of the next guild request check.
    Common::DateTime NextCheckBadgeUpdate;
    bool IsExistsGuildBattle = false;
    bool IsExistsGuildRequest = false;
    std::int32_t GuildMessageNum = 0;

    static void Show();
    static void Hide();
    static bool Visible() { return _Visible; }
    static void SetBadge(BadgeTarget target, bool active, std::int32_t value);
    static std::optional<int> LastAnimationID() { return _lastAnimationID; }
    static void ResetStatics();
    // The player state's way to the badges; it outlives every footer object.
    static PlayerDataHost& BadgeHost();

    void UpdateBadge();
    void UpdateShopBadge();
    void UpdateDeckBadge();
    void UpdateGuildBadge();
    void CheckGuildRequestBadge();
    void SetButtons(const std::string* sceneName);
    void SetButtons(const std::string& sceneName) { SetButtons(&sceneName); }

    void OnOpenHomeScene();
    void OnOpenDeckScene();
    void OnOpenShopScene();
    void OnOpenGuildScene();
    void OnOpenBattleRecordScene();

    bool IsFooterButtonClick() const { return _IsFooterButtonClick; }
    // The player is in a guild (the state always holds a guild record, so its id decides).
    static bool CheckBelongToGuild();

protected:
    void Start() override;
    void Update() override;
    void UserOnDestroy() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void OnSceneLoaded(const std::string& sceneName);
    void PlayMenuAnimation(int state);
    void PlayAnimation(int state);
    void SetShopBadge(bool active);
    void SetDeckBadge(bool active, const std::string* text);
    void SetDeckNewBadge(bool active);
    // Steps 1 to 3 of a button tap; false when the screen is already on view.
    bool BeginOpen(FooterElements button);
    Common::DateTime Now() const;

    static inline bool _Visible = false;
    static inline std::optional<int> _lastAnimationID;
    bool _IsFooterButtonClick = false;
    OwnConnection _sceneLoaded;
};

}  // namespace Modules
