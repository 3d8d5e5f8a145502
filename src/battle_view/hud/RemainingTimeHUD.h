#pragma once
// The remaining-time clock: whole seconds of the back end's remaining turns, shown from a table
// of the 181 texts "0:00" .. "3:00" built once for every clock, so no text is formatted per frame.
// The text changes only when the second does; outside the table it reads "--:--".

#include "battle_view/scene/BattleObject.h"
#include "platform/engine/Object.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace Platform::Engine {
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class RemainingTimeHUD : public Platform::Engine::Cloneable<RemainingTimeHUD, BattleObject> {
public:
    static constexpr std::int32_t TableSize = 181;
    static constexpr std::string_view OutOfRangeText = "--:--";

    Platform::Engine::ObjectRef<Platform::Engine::Text> text;

    // The shared table, built on first use.
    static const std::array<std::string, TableSize>& RemainingTimeToString();
    // The text for whole seconds s.
    static const std::string& TextOfSeconds(std::int32_t seconds);
    // Whole seconds of remaining turns, cut towards zero.
    static std::int32_t WholeSeconds(std::int32_t remainingTurn);

    void UpdateHUD(bool force);

    RemainingTimeHUD() = default;
    RemainingTimeHUD(const RemainingTimeHUD& o) : Cloneable(o), text(o.text) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(text); }

protected:
    void OnStart() override { RemainingTimeToString(); }
    void OnSetup() override { UpdateHUD(true); }
    void OnReSetup() override { UpdateHUD(true); }
    void Update() override {
        if (IsReady()) {
            UpdateHUD(false);
        }
    }

private:
    std::int32_t _lastRemainingSeconds = std::numeric_limits<std::int32_t>::min();
};

}  // namespace Modules::BattleView
