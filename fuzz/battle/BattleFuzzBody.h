#pragma once
// One fuzz input as a whole battle: record text that passes the border check is replayed to its
// end on the sample data, with the battle's debug assertions compiled in (the fuzz build keeps
// them). A refused record is fine; a crash, a sanitizer report, a failed assertion, any other
// exception, or a battle that outlives its length is a bug. Computer seats (ids below 1) get the
// random computer, as in `zorvane replay`.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/RecordBattle.h"
#include "battle_interface/BattleInterfaceConstants.h"
#include "battle_interface/IFront.h"
#include "debug/ReplayRun.h"
#include "foundation/Clock.h"
#include "schema/BattleRecordValidation.h"

namespace BattleFuzz {

namespace bc = Modules::BattleCore;

// One engine frame at 60 Hz, played at 100 times real speed: about 166 turns a frame, so a whole
// battle takes some 110 frames.
inline constexpr std::int64_t FrameTicks = 166'667;
inline constexpr float Speed = 100.0f;
// No battle runs past its last turn; twice the frames a whole battle needs is a safe stop.
inline constexpr std::int32_t LastTurn = Modules::BattleInterface::BattleInterfaceConstants::TurnPerBattle;
inline constexpr std::int64_t MaxFrames = 2 * (LastTurn * 100'000LL / static_cast<std::int64_t>(Speed)) / FrameTicks + 2;

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// Shows nothing but reads every message's text, so the messages of odd battles are formatted too.
class ReadingFront final : public Modules::BattleInterface::NullFront {
public:
    void OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr message) override {
        Check(message != nullptr);
        _textBytes += message->ToString().size();
    }

private:
    std::size_t _textBytes = 0;
};

inline std::unique_ptr<bc::Computer> MakeComputer(std::size_t, const bc::BattleManager::BattlePlayer&) {
    return std::make_unique<bc::RandomComputer>();
}

// Replays one record; answers whether the record was accepted (and so played to its end).
inline bool RunOne(const std::uint8_t* data, std::size_t size, const Modules::Debug::BattleData& battleData) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Modules::Common::ManualClock clock;
    bc::BattleEnvironment env = battleData.Environment();
    env.Clock = &clock;
    // Before the battle: the front must outlive the manager that calls it.
    ReadingFront front;
    std::unique_ptr<bc::RecordBattle> battle;
    try {
        battle = std::make_unique<bc::RecordBattle>(text, env, battleData.Ranks, clock, MakeComputer);
    } catch (const Zorvane::JsonSchema::BattleRecordError&) {
        return false;
    }
    bc::BattleManager& manager = battle->Manager();
    manager.SetFront(&front);
    battle->Controller().Start();
    // Starting resets the tick length; the rate applies from here on.
    battle->Controller().OfflineClock().SetSpeedRate(Speed);
    std::int64_t frames = 0;
    while (!manager.IsFinished() && frames < MaxFrames) {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        manager.Update();
        ++frames;
    }
    const bc::BackEnd& backEnd = *manager.GetBackEnd();
    Check(manager.IsFinished());
    Check(backEnd.CurrentTurn() <= LastTurn);
    Check(backEnd.WinnerTeamId() >= 0 && backEnd.WinnerTeamId() <= 2);
    battle->Controller().Exit();
    return true;
}

}  // namespace BattleFuzz
