#pragma once
// The left half of the menu header: rank, experience inside the rank (fraction and gauge) and the
// rank explanation. A granted amount flies in as tokens (CountUpTokens.h); each arrival adds its
// share to the displayed experience, so the rank number steps up, and the rank-up popup opens
// once, on the first arrival that brings the display to the new rank's threshold.
//
// Visibility lives in class-wide flags, so Show and Hide also work while no header object exists
// and take effect when one starts. A hide asked for while tokens fly waits for the last arrival.

#include "frame/ComponentSingleton.h"
#include "frame/menu/OwnConnection.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <cstdint>

namespace Modules {

class HeaderLeft : public Platform::Engine::Cloneable<HeaderLeft, ComponentSingleton<HeaderLeft>> {
public:
    enum class HeaderElements : std::int32_t { Rank = 1 };

    static constexpr int ShowID = Platform::Engine::Animator::StringToHash("Show");
    static constexpr int HideID = Platform::Engine::Animator::StringToHash("Hide");
    static constexpr int HeaderLeftGetID = Platform::Engine::Animator::StringToHash("HeaderLeftGet");
    static constexpr int DescriptionInID = Platform::Engine::Animator::StringToHash("descriptionIn");

    Platform::Engine::ObjectRef<Platform::Engine::Text> RankText;
    Platform::Engine::ObjectRef<Platform::Engine::Slider> ExpSlider;
    Platform::Engine::ObjectRef<Platform::Engine::Text> ExpText;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> RankDescriptionObject;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> RankDescriptionAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DescriptionBackground;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> Animator;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> ExpAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> Header;     // parent of the tokens
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> HomingExp;  // token template

    static inline bool IsDelayHide = false;
    static inline Platform::Engine::Vector3 ExpStartPosition{};

    std::int32_t CachedExp = -1;       // displayed experience
    std::int32_t AdditiveAllExp = -1;  // experience still flying
    std::int32_t AnimationExpNum = 0;  // tokens in flight
    bool IsRankUp = false;             // the rank-up popup is due on arrival
    bool IsRankUpLimit = false;        // the player is at the top rank

    static void Show();
    static void Hide();
    static bool Visible() { return _Visible; }
    // True without an instance; else no token is in flight.
    static bool CheckAnimationFinish();
    static void DelayHideCheck();
    // The flags of a new run (tests start each case from them).
    static void ResetStatics();

    // Called after the player state holds the new total: actualExp is that total, additionalExp
    // the amount gained.
    void SetupCountUpAnimation(std::int32_t actualExp, std::int32_t additionalExp);
    void UpdatePlayerInfo();
    void DescriptionOnClick(std::int32_t element);
    void DeactiveDescription();
    // A token's arrival.
    void AddExpHUD(std::int32_t exp);

protected:
    void Start() override;
    void UserOnDestroy() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void ShowInternal();
    void HideInternal();
    void ShowRankBelow(std::int32_t rank, std::int32_t cached, std::int32_t below, std::int32_t quantity);

    static inline bool _Visible = false;
    OwnConnection _statusChanged;
};

}  // namespace Modules
