/*
 * Shows a player's energy on two gauges and a count text, with animation and sound on a change.
 * Update reads the meter, refreshes the fine gauge and the text, advances a running gain or use,
 * and then compares the reading with the last one to start a new run, which therefore first moves
 * on the next ready frame. Gain and use share one start value and one clock, so starting one run
 * sets the other's amount to 0. MyEnergy picks the meter, and OthersEnergyHUD overrides it to take
 * a player by index.
 */
#include "battle_view/hud/EnergyHUD.h"

#include "audio/AudioEvent.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "frame/SmallWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"

#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void EnergyHUD::PlaySound(std::string_view audioId) {
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(audioId, 1, 0);
    }
}

EnergyHUD::EnergyHUD(const EnergyHUD& o)
    : Cloneable(o), energySliderNonInteger(o.energySliderNonInteger), energySliderInteger(o.energySliderInteger),
      energyCountText(o.energyCountText), _gainAnimeCurve(o._gainAnimeCurve), _useAnimeCurve(o._useAnimeCurve) {}

void EnergyHUD::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(energySliderNonInteger);
    map.Remap(energySliderInteger);
    map.Remap(energyCountText);
}

float EnergyHUD::FineGaugeValue(float gaugeMaxValue, std::int32_t current, std::int32_t max, float progress) {
    // The unit is the gauge length of one energy point. With a gauge maximum of 100, a meter
    // maximum of 10, 3 points and a progress of 0.55, the unit is 10, the charge part 5.5 is cut
    // to 5 and the result is 35.
    const float unit = gaugeMaxValue / static_cast<float>(max);
    return std::trunc(progress * unit) + unit * static_cast<float>(current);
}

BattleCore::Energy* EnergyHUD::MyEnergy() const {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    BattleCore::PlayerInfo* player = manager != nullptr ? manager->MyBackEndPlayer() : nullptr;
    return player != nullptr ? &player->Energy : nullptr;
}

BattleCore::Energy* OthersEnergyHUD::MyEnergy() const {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    // The test for a negative index comes before the cast, which would turn -1 into a huge
    // unsigned number.
    if (PlayerIndex < 0 || manager == nullptr || manager->GetBackEnd() == nullptr ||
        static_cast<std::size_t>(PlayerIndex) >= manager->GetBackEnd()->PlayerCount()) {
        return nullptr;
    }
    return &manager->GetBackEnd()->Player(static_cast<std::size_t>(PlayerIndex)).Energy;
}

void EnergyHUD::OnStart() { _cachedAnimator = GetComponent<eng::Animator>(); }

void EnergyHUD::OnSetup() {
    if (BattleCore::Energy* energy = MyEnergy()) {
        SetWholeGauge(static_cast<float>(energy->CurrentEnergy));
    }
}

void EnergyHUD::OnReSetup() { OnSetup(); }

void EnergyHUD::SetWholeGauge(float value) {
    if (Common::MaskSlider* slider = energySliderInteger.Get(); slider != nullptr && slider->Value() != value) {
        slider->SetValue(value);
    }
}

void EnergyHUD::ShowCount(std::int32_t count) {
    // _shownCount starts at the lowest integer, so the first count is written even when it is 0.
    if (count == _shownCount) {
        return;
    }
    _shownCount = count;
    if (eng::Text* text = energyCountText.Get()) {
        text->SetText(BattleCore::BattlePools::IntToString(count));
    }
}

void EnergyHUD::Update() {
    if (!IsReady()) {
        return;
    }
    BattleCore::Energy* energy = MyEnergy();
    if (energy == nullptr) {
        return;
    }
    _current = energy->CurrentEnergy;
    _max = energy->MaxEnergy;
    if (Common::MaskSlider* fine = energySliderNonInteger.Get()) {
        const float value = FineGaugeValue(fine->MaxValue, _current, _max, energy->IncrementationProgress());
        if (fine->Value() != value) {
            fine->SetValue(value);
        }
    }
    ShowCount(_current);
    UpdateGainAnime();
    UpdateUseAnime();
    if (_current > _preEnergy) {
        GainedEnergy();
    } else if (_current < _preEnergy) {
        UsedEnergy();
    }
    _preEnergy = _current;
}

void EnergyHUD::GainedEnergy() {
    if (_gainAnimeCurve.Length() > 0) {
        const Common::MaskSlider* whole = energySliderInteger.Get();
        // The run starts from what the gauge shows, not from the previous count, so a gain during
        // a running animation goes on without a jump: a gauge at 3.5 with 5 points now gives an
        // amount of 1.5.
        _animeStartEnergy = whole != nullptr ? whole->Value() : 0;
        _gainAmount = static_cast<float>(_current) - _animeStartEnergy;
        _useAmount = 0;
        _animeElapsed = 0;
    }
    if (_current == _max) {
        if (eng::Animator* animator = _cachedAnimator.Get()) {
            animator->Play(_fullStateHash);
        }
    }
    PlaySound(GainSoundId);
}

void EnergyHUD::UsedEnergy() {
    if (_useAnimeCurve.Length() > 0) {
        const Common::MaskSlider* whole = energySliderInteger.Get();
        _animeStartEnergy = whole != nullptr ? whole->Value() : 0;
        _useAmount = _animeStartEnergy - static_cast<float>(_current);
        _gainAmount = 0;
        _animeElapsed = 0;
    }
    // Idling is played only when another state is on, so repeated uses do not restart it.
    if (eng::Animator* animator = _cachedAnimator.Get();
        animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).shortNameHash != _idlingStateHash) {
        animator->Play(_idlingStateHash);
    }
    PlaySound(UseSoundId);
}

void EnergyHUD::UpdateGainAnime() {
    if (_gainAmount <= 0) {
        return;
    }
    _animeElapsed += GetEngine().GetTime().DeltaTime();
    // Past the last key the gauge is set to the exact count, whatever value the curve ends on, and
    // the amount 0 ends the run.
    if (_animeElapsed > _gainAnimeCurve.LastKeyTime()) {
        SetWholeGauge(static_cast<float>(_current));
        _gainAmount = 0;
        return;
    }
    SetWholeGauge(_animeStartEnergy + _gainAnimeCurve.Evaluate(_animeElapsed) * _gainAmount);
}

void EnergyHUD::UpdateUseAnime() {
    if (_useAmount <= 0) {
        return;
    }
    _animeElapsed += GetEngine().GetTime().DeltaTime();
    if (_animeElapsed > _useAnimeCurve.LastKeyTime()) {
        SetWholeGauge(static_cast<float>(_current));
        _useAmount = 0;
        return;
    }
    // Going from 5 points to 2 the amount is 3, so a curve value of 0.5 puts the gauge at 3.5.
    SetWholeGauge(_animeStartEnergy - _useAnimeCurve.Evaluate(_animeElapsed) * _useAmount);
}

}  // namespace Modules::BattleView
