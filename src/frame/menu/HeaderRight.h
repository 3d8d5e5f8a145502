#pragma once
// The right half of the menu header: the gold and gem counters, the gold explanation, the gem
// detail (paid and free gems) and the ways to the shop's gold and gem sections. Granted gold and
// gems fly in as tokens (CountUpTokens.h) and each arrival adds its share with a sound and a bump.
//
// The displayed values (Cached*) and the still-flying ones (AdditiveAll*) follow the player state
// lazily: a refresh resets them whenever they disagree with the state, an arrival that runs ahead
// of the state is cut back silently. While a league reward is pending the counters leave it out,
// so the league result dialog can count it up. Visibility works as in HeaderLeft.

#include "frame/ComponentSingleton.h"
#include "frame/menu/OwnConnection.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"

#include <cstdint>
#include <string>

namespace Modules {

class PlayerData;

class HeaderRight : public Platform::Engine::Cloneable<HeaderRight, ComponentSingleton<HeaderRight>> {
public:
    enum class HeaderElements : std::int32_t { Gold = 1, Gem = 2 };

    static constexpr std::int32_t VisibleMaxGold = 9999999;
    static constexpr std::int32_t VisibleMaxGem = 9999999;
    const std::string ExcessGoldText = std::to_string(VisibleMaxGold) + "+";
    const std::string ExcessGemText = std::to_string(VisibleMaxGem) + "+";

    static constexpr int ShowID = Platform::Engine::Animator::StringToHash("Show");
    static constexpr int HideID = Platform::Engine::Animator::StringToHash("Hide");
    static constexpr int HeaderRightGetID = Platform::Engine::Animator::StringToHash("HeaderRightGet");
    static constexpr int DescriptionInID = Platform::Engine::Animator::StringToHash("descriptionIn");

    Platform::Engine::ObjectRef<Platform::Engine::Text> GemText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> GoldText;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> GoldDescriptionObject;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> GoldDescriptionAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> GemDescriptionObject;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> GemDescriptionAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::Text> GemDescriptionText;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> GemDescriptionSpinner;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DescriptionBackground;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> Animator;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> GoldAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> OpalAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::CanvasGroup> CanvasGroup;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Header;  // parent of the tokens
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> HomingCoin;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> HomingGem;

    // Where a reward is shown; screens set them before they launch a count-up.
    static inline Platform::Engine::Vector3 GoldStartPosition{};
    static inline Platform::Engine::Vector3 GemStartPosition{};
    static inline bool IsDelayHide = false;

    std::int32_t CachedGold = -1;
    std::int32_t AdditiveAllGold = 0;
    std::int32_t CachedGem = -1;
    std::int32_t AdditiveAllGem = 0;
    std::int32_t AnimationGoldNum = 0;
    std::int32_t AnimationGemNum = 0;

    static void Show();
    static void Hide();
    static bool Visible() { return _Visible; }
    static bool CheckAnimationFinish();
    static void DelayHideCheck();
    static void ResetStatics();

    bool InputEnabled() const { return _InputEnabled; }
    // A change sets the canvas group to block raycasts and be interactable exactly when enabled.
    void SetInputEnabled(bool enabled);

    // Called after the player state holds the new total (first argument) of the amount gained.
    void SetupCountUpAnimation(std::int32_t actualCoin, std::int32_t additionalCoin);
    void SetupCountUpGemAnimation(std::int32_t actualGem, std::int32_t additionalGem);
    void UpdatePlayerInfo();
    void DescriptionOnClick(std::int32_t element);
    void DeactiveDescription();
    void GoldButtonOnClick();
    void GemButtonOnClick();
    // Token arrivals.
    void AddGoldHUD(std::int32_t gold);
    void AddGemHUD(std::int32_t gem);

    // A league reward is waiting for its result dialog.
    static bool IsLeagueRewardPending(const PlayerData& store);

protected:
    void Start() override;
    void UserOnDestroy() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void ShowInternal();
    void HideInternal();
    void SetGoldText(std::int32_t value);
    void SetGemText(std::int32_t value);
    void OpenOrScrollShop(int element);

    static inline bool _Visible = false;
    bool _InputEnabled = false;
    OwnConnection _statusChanged;
};

}  // namespace Modules
