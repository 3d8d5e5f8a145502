#pragma once
// hud/: the displays: the hands and their panels, the next card, the energy gauge, the point meter,
// the remaining-time clock, the name plates and the emotes (their hooks are scene/'s
// BattleHudServices). It may reach scene/, the unit views (the towers' point pop-ups), the card
// placement a hand card starts, and the replay controls its hand panels carry.
//
// The battle screen's status displays and emote panel, built in code under the heads-up canvas:
// the energy gauge, the point meter with its pop-ups, the clock, the name plates and the emote
// panel with its button and switch.

#include "platform/engine/Geometry.h"

namespace Platform::Engine {
class Engine;
class GameObject;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class BattleScene;

struct StatusDisplaysLayout {
    // The energy gauge's inner width in canvas units; its fill is this share of the energy.
    static constexpr float EnergyGaugeWidth = 60;
    static constexpr float EnergyGaugeHeight = 6;
    // The fine gauge counts this many units over the whole meter.
    static constexpr float FineGaugeMaxValue = 1000;
    static constexpr float PointMeterWidth = 60;
    // Pop-ups a side can show at once: every fort and the king.
    static constexpr int TowerPointPopups = 3;
    // The point meter lives in the heads-up header under this name (the tutorial focuses it by
    // its path).
    static constexpr const char* HeaderName = "CanvasHeaderFooter";
    static constexpr const char* BattlePointName = "HeaderBattlePoint";
    // A name plate in canvas units: the name above, guild and league points below. Two stack in
    // the band above the field (an eighth of the screen's height) at its left.
    static constexpr float PlateWidth = 38;
    static constexpr float PlateHeight = 10.5f;
    static constexpr float PlateMargin = 1;
    static constexpr Platform::Engine::Vector2 PlatePosition(int index) {
        return {PlateMargin, -PlateMargin - (PlateHeight + PlateMargin) * static_cast<float>(index)};
    }
    // The screen height the layout is drawn at one to one; a screen of whole multiples of it
    // draws the displays that many times larger.
    static constexpr int ReferenceHeight = 187;
    static constexpr float ScaleFor(int screenHeight) {
        return screenHeight >= 2 * ReferenceHeight ? static_cast<float>(screenHeight / ReferenceHeight) : 1.0f;
    }
};

// Gives `object` an energy gauge of the layout's size (a frame, the charge and whole-points gauges,
// the count and the "Idling" and "Full" states) shown by a Gauge, EnergyHUD or OthersEnergyHUD.
// Placing `object` is the caller's.
template <class Gauge>
Gauge& BuildEnergyGauge(Platform::Engine::Engine& engine, Platform::Engine::GameObject& object);

// Adds the displays to the screen's set-up list and links the screen's point display.
void BuildStatusDisplays(Platform::Engine::Engine& engine, BattleScene& scene, Platform::Engine::GameObject& hud);

}  // namespace Modules::BattleView
