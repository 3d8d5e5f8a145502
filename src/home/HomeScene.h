#pragma once
// The home screen: the player's name, rating, league emblem and guild, the four chest slots, the
// bonus chest and the battle-point chest, the menu and mission badges, and the battle button.
//
// Set-up runs once with the reward of the battle just fought (or none), in this order: the store
// purchase service, the guild room, the battle rewards (gold into the header after 0.1 s, battle
// points into the gauge after 0.1 s or 1.0 s when gold flew, the chest's arrival in its slot, the
// review check) unless the league rose, the subscriptions, the refreshers, the league-up popup, the
// mission hint and the top-league result popup. Every subscription ends in SceneTerminate; every
// timer is owned by the screen and ends with it, and a server reply that comes back later finds the
// screen through a weak handle.

#include "battle_view/scene/BattleReward.h"
#include "foundation/Event.h"
#include "frame/CardWidgets.h"
#include "frame/CountUpAnimation.h"
#include "frame/CountingTimeText.h"
#include "frame/SceneSingleton.h"
#include "home/ChestSlotObject.h"
#include "home/HomeRules.h"
#include "home/StoreReviewDialog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/GlobalGuild.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Modules::Home {

namespace eng = Platform::Engine;

class HomeScene : public eng::Cloneable<HomeScene, Scene1Arg<HomeScene, std::optional<BattleView::BattleReward>>> {
public:
    static constexpr std::string_view TypeName = "HomeScene";
    static constexpr std::int32_t RewardChestNothing = 99;
    // Both chests' book animations.
    enum class LeftContentsAnimeLayer : int { BookBonus = 0, BookDictionary = 1 };
    static constexpr int BookBonus_Open1 = eng::Animator::StringToHash("BookBonus_Open1");
    static constexpr int BookBonus_Open2 = eng::Animator::StringToHash("BookBonus_Open2");
    static constexpr int BookDictionary_Open = eng::Animator::StringToHash("BookDictionary_Open");
    // Gold flies first; the battle points wait this long after a battle that gave gold.
    static constexpr double GoldCountUpDelay = 0.1;
    static constexpr double BattlePointDelayWithoutGold = 0.1;
    static constexpr double BattlePointDelayAfterGold = 1.0;
    // Flying icons leave one after another, this many animation turns apart.
    static constexpr std::int32_t IconDelayTurns = 3;

    // Scene content.
    eng::ObjectRef<eng::Text> UserNameText;
    eng::ObjectRef<eng::Text> LeaguePointText;
    eng::ObjectRef<eng::Image> GuildIconImage;
    eng::ObjectRef<eng::Text> GuildNameText;
    eng::ObjectRef<eng::GameObject> PresentBadgeObj;
    eng::ObjectRef<eng::GameObject> EmblemParentTransform;
    std::array<eng::ObjectRef<ChestSlotObject>, 4> ChestSlotObjects;
    eng::ObjectRef<eng::Text> MissionBadgeText;
    eng::ObjectRef<eng::GameObject> MissionDescription;
    eng::ObjectRef<eng::GameObject> _DebugButton;
    eng::ObjectRef<eng::Camera> SceneCanvasCamera;
    eng::ObjectRef<eng::RectTransform> Book1_Open;
    eng::ObjectRef<eng::GameObject> BonusChestReadyObject;
    eng::ObjectRef<eng::GameObject> BonusChestOpenObject;
    eng::ObjectRef<eng::GameObject> BonusChestOpenDoubleObject;
    eng::ObjectRef<Common::CountingTimeText> BonusChestCountingText;
    eng::ObjectRef<eng::GameObject> BattlePointChestWaitObject;
    eng::ObjectRef<eng::GameObject> BattlePointChestReadyObject;
    eng::ObjectRef<eng::GameObject> BattlePointChestOpenObject;
    eng::ObjectRef<Common::CountingTimeText> BattlePointChestCountingText;
    eng::ObjectRef<eng::Slider> BattlePointChestSlider;
    eng::ObjectRef<eng::Text> BattlePointChestSliderText;
    eng::ObjectRef<eng::GameObject> BattlePointCurentUpParent;
    eng::ObjectRef<eng::GameObject> BattlePointCountUpObject;
    eng::ObjectRef<eng::Animator> _leftContentsAnimator;
    // The buttons the editor binds to the handlers below.
    eng::ObjectRef<eng::Button> BattleButton;
    eng::ObjectRef<eng::Button> MenuButton;
    eng::ObjectRef<eng::Button> PlayerDetailButton;
    eng::ObjectRef<eng::Button> LeagueDetailButton;
    eng::ObjectRef<eng::Button> MissionButton;
    eng::ObjectRef<eng::Button> OpenBonusChestButton;
    eng::ObjectRef<eng::Button> ReadyBonusChestButton;
    eng::ObjectRef<eng::Button> OpenBattlePointChestButton;
    eng::ObjectRef<eng::Button> WaitBattlePointChestButton;
    eng::ObjectRef<eng::Button> ReadyBattlePointChestButton;

    // State.
    std::int32_t _CurrentLeague = -1;
    std::int32_t CachedBattlePoint = -1;
    std::int32_t RewardAnimeSlotNo = RewardChestNothing;
    eng::ObjectRef<Common::Emblem> _Emblem;

    // The canvas camera of the loaded home screen, or null; the open book of the first slot likewise.
    static eng::Camera* GetHomeSceneCamera();
    static eng::RectTransform* GetBook1OpenRect();

    void SceneSetup(std::optional<BattleView::BattleReward> reward) override;
    // The reward the screen was opened with (none from the footer or a retire).
    const std::optional<BattleView::BattleReward>& GivenReward() const { return _givenReward; }
    void SceneTerminate() override;
    void OnBackKeyPressed() override { QueryExit(); }

    // Refreshers.
    void UpdatePlayerInfo();
    void UpdateGuildInfo(const Zorvane::JsonSchema::GlobalGuild* guild);
    void UpdateChestSlot();
    void UpdateMenuBadge();
    void ShowMisstionBadge();
    void UpdateTimer();
    void OnSceneShowEvent() { UpdateMenuBadge(); }
    void UpdateBonusChest();
    void UpdateBattlePointChest();

    // The battle-point count-up after a battle.
    void SetupCountUpAnimationDelay(float wait, std::int32_t actualPoint, std::int32_t additionalPoint);
    void SetupCountUpAnimation(std::int32_t actualPoint, std::int32_t additionalPoint);
    bool CheckCountUpLeaguePoint();
    void OnCountUpLeaguePoint(std::int32_t addPoint);

    // The review check with the reward of the battle just fought.
    void SetupStoreReviewIfNeeded(const BattleView::BattleReward& battleReward);
    static void OnStoreReviewResult(StoreReviewDialogResultCode code);

    // Button handlers.
    void OnBattleStart();
    void MenuButtonOnClick();
    void PlayerDetailButtonOnClick();
    void LeagueDetailButtonOnClick();
    void MissionButtonOnClick();
    void OnDebugMenu() {}
    void OpenBonusChestButtonOnClick();
    void ReadyBonusChestButtonOnClick();
    void OpenBattlePointChestButtonOnClick();
    void WaitBattlePointChestButtonOnClick();
    void ReadyBattlePointChestButtonOnClick();

    // Registers the scene "Home" (built in code), the review prompt, and binds the footer's home
    // launcher to this screen.
    static void Register(eng::Engine& engine);
    // The footer's home button opens this screen with no reward.
    static void BindHomeLauncher();
    // The tutorial overlay's hooks to this screen's camera and first book, and to the name entry.
    static void BindTutorialAccessors();

    // How many icons are flying now (for tests and the benchmark).
    std::size_t FlyingIconCount() const;

    HomeScene() = default;
    HomeScene(const HomeScene& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    std::optional<BattleView::BattleReward> _givenReward;
    void SetupPurchaser();
    void SetupGuild();
    void BindButtons();
    bool CanCollectBattlePoints(std::optional<Common::DateTime> open) const;

    std::vector<Common::Connection> _subscriptions;
    std::vector<Common::Connection> _buttons;
    std::vector<eng::Subscription> _timers;
    ServerDateReader _bonusReader{"LastTimeOpenBonusChest"};
    ServerDateReader _battlePointReader{"BattleChestOpenDatetime"};
};

// Registers home, its review prompt, and the least forms of the chest, progress and deck screens it
// opens, whose owners are not built yet; binds the footer's home launcher and the tutorial
// overlay's accessors.
void RegisterHomeScenes(eng::Engine& engine);

}  // namespace Modules::Home
