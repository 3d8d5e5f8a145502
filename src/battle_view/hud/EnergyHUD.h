#pragma once
// The energy gauges. Once per ready frame a gauge reads its player's meter: the fine gauge shows
// the whole points plus the charge cut to a whole gauge unit, the whole-points gauge follows
// gains and uses through their curves, and the count text changes only with the count (the
// simulation's cached number texts, so no text is formatted per frame). A gain to the maximum
// plays "Full"; every gain and use plays its sound.

#include "battle_view/scene/BattleObject.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/tween/AnimationCurve.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace Platform::Engine {
class Text;
}  // namespace Platform::Engine

namespace Modules::Common {
class MaskSlider;
}  // namespace Modules::Common

namespace Modules::BattleCore {
class Energy;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class EnergyHUD : public Platform::Engine::Cloneable<EnergyHUD, BattleObject> {
public:
    static constexpr std::string_view IdlingState = "Idling";
    static constexpr std::string_view FullState = "Full";
    static constexpr std::string_view GainSoundId = "Se_Battle_MagicPoint1";
    static constexpr std::string_view UseSoundId = "Se_Battle_MagicPoint0";

    Platform::Engine::ObjectRef<Common::MaskSlider> energySliderNonInteger;
    Platform::Engine::ObjectRef<Common::MaskSlider> energySliderInteger;
    Platform::Engine::ObjectRef<Platform::Engine::Text> energyCountText;
    Platform::Engine::AnimationCurve _gainAnimeCurve;
    Platform::Engine::AnimationCurve _useAnimeCurve;

    // The fine gauge's value: the charge part cut towards zero to a whole gauge unit, plus the
    // whole points. The meter's maximum is above 0.
    static float FineGaugeValue(float gaugeMaxValue, std::int32_t current, std::int32_t max, float progress);

    // The meter shown; null for none.
    virtual BattleCore::Energy* MyEnergy() const;

    void GainedEnergy();
    void UsedEnergy();
    void UpdateGainAnime();
    void UpdateUseAnime();

    EnergyHUD() = default;
    EnergyHUD(const EnergyHUD& o);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    // The battle sound at volume 1, pan 0.
    virtual void PlaySound(std::string_view audioId);
    void OnStart() override;
    void OnSetup() override;
    void OnReSetup() override;
    void Update() override;

private:
    void SetWholeGauge(float value);
    void ShowCount(std::int32_t count);

    const int _idlingStateHash = Platform::Engine::Animator::StringToHash(IdlingState);
    const int _fullStateHash = Platform::Engine::Animator::StringToHash(FullState);
    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimator;
    std::int32_t _preEnergy = 0;
    float _animeElapsed = 0;
    float _animeStartEnergy = 0;
    float _gainAmount = 0;
    float _useAmount = 0;
    // The count the text shows, so it is set only on a change.
    std::int32_t _shownCount = std::numeric_limits<std::int32_t>::min();
    // This frame's meter reading, for the gain and use steps.
    std::int32_t _current = 0;
    std::int32_t _max = 0;
};

// The gauge of another player of the battle: the partner or an enemy, -1 for none (then it shows
// nothing and does no per-frame work). The hand container tells it its player at set-up.
class OthersEnergyHUD : public Platform::Engine::Cloneable<OthersEnergyHUD, EnergyHUD>, public IOthersPlayerDisplay {
public:
    std::int32_t PlayerIndex = -1;
    BattleCore::Energy* MyEnergy() const override;
    void SetPlayerIndex(std::int32_t playerIndex) override { PlayerIndex = playerIndex; }
};

}  // namespace Modules::BattleView
