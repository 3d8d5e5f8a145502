#pragma once
// A battle for the field, paint and core tests: the real back end over the sample master data
// (BattleTestSupport.h, towers included), a test unit class with its own pool that the tests
// register on the grids themselves, and a recorder that copies what the paint messages carry while
// they are delivered.

#include <memory>
#include <string>
#include <vector>

#include "BattleTestSupport.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/actions/UnitActions.h"
#include "battle_core/units/UnitStateBase.h"

namespace BattleTest {

namespace bc = Modules::BattleCore;
namespace bi = Modules::BattleInterface;
namespace js = Zorvane::JsonSchema;

// A unit that stands still and does nothing in its turn passes.
class TestUnit final : public bc::UnitStateBase {
public:
    static TestUnit* Create(bc::BattlePools& pools, bc::CardStateCore* core, bc::CardState* owner) {
        if (pools.FindPool<TestUnit>() == nullptr) {
            pools.CreatePool<TestUnit>(2);
        }
        TestUnit* unit = pools.Pool<TestUnit>().Get();
        unit->UnitStateBase::Setup(core, owner, nullptr);
        return unit;
    }
    void SaveToPool() override { Pools()->Pool<TestUnit>().Save(this); }
    bc::UnitAction* CreateStayAction() override { return bc::UnitActions::FixedStay::Create(*this); }
    void UpdateTurnFirstPass() override {}

protected:
    const char* ClassName() const override { return "TestUnit"; }
};

// What one message said, copied while it was delivered.
struct Said {
    std::string Kind;
    std::int32_t Turn = 0;
    std::int32_t SeqId = 0;
    std::int32_t TeamId = -1;
    bi::PaintPosition Position;
    std::int32_t DirX = 0;
    std::int32_t DirY = 0;
    std::int32_t EndTurn = 0;
    std::vector<bi::PaintPosition> Cells;
};

inline Said Record(const bi::BackEndMessage& message) {
    namespace M = bi::BackEndMessages;
    Said said;
    said.Turn = message.Turn();
    said.SeqId = message.SeqId();
    if (const auto* m = dynamic_cast<const M::FieldUnitPaint*>(&message)) {
        said.Kind = "FieldUnitPaint";
        said.TeamId = m->TeamId();
        said.Position = m->Position();
        said.DirX = m->DirX();
        said.DirY = m->DirY();
    } else if (const auto* m = dynamic_cast<const M::FieldAreaPaint*>(&message)) {
        said.Kind = "FieldAreaPaint";
        said.TeamId = m->TeamId();
        said.Cells = m->PaintPositions();
    } else if (const auto* m = dynamic_cast<const M::FieldResetPaint*>(&message)) {
        said.Kind = "FieldResetPaint";
        said.Position = m->Position();
    } else if (const auto* m = dynamic_cast<const M::FieldCoating*>(&message)) {
        said.Kind = "FieldCoating";
        said.Position = m->Position();
        said.EndTurn = m->EndTurn();
    } else {
        said.Kind = message.ToString();
    }
    return said;
}

class FieldBattle : public Battle {
public:
    explicit FieldBattle(std::size_t playerCount = 2) : Battle(BattleOptions(), false, playerCount) {
        // The tests hear the paint grid; the towers' own messages (their creation before this, their
        // status flags in the first turns) are left out.
        Observe = [this](const bi::BackEndMessage& message) {
            Said said = Record(message);
            if (said.Kind.rfind("Field", 0) == 0) {
                Heard.push_back(std::move(said));
            }
        };
    }

    bc::PlayerInfo& Player(std::size_t index) { return BackEnd->Player(index); }
    bc::PaintCells& Paint() { return BackEnd->GetPaintCells(); }
    bc::FieldCells& Field() { return BackEnd->GetFieldCells(); }
    // Runs the back end's turn (idle apart from the towers): the turn number is set, the summon
    // serials start over and the due circles are painted.
    void StartTurn(std::int32_t turn) { BackEnd->TurnUpdate(turn); }

    // A card definition without a master row, shaped by the caller.
    bc::CardDef& Card(std::int32_t cardId, std::int32_t cellSize, bc::CollisionFlag flags,
                      js::CardType type = js::CardType::UnitGround) {
        Made.push_back(std::make_unique<bc::CardDef>(Lists.Cards, Lists.Levels, Lists.Ranks, cardId, 1));
        bc::CardDef& card = *Made.back();
        card.CellSize = cellSize;
        card.CollisionFlags = flags;
        card.Type = type;
        card.DevUnitName = "Unit" + std::to_string(cardId);
        return card;
    }

    // A hand core of the player (none for a negative index) at position.
    bc::CardStateCore* Core(const bc::CardDef& card, int playerIndex, bi::FieldPosition position,
                            bc::BattleCoreConstants::CardGeneratedType kind = bc::BattleCoreConstants::CardGeneratedType::Hand) {
        bc::PlayerInfo* owner = playerIndex >= 0 ? &Player(static_cast<std::size_t>(playerIndex)) : nullptr;
        return bc::CardStateCore::Get(&card, kind, BackEnd->CurrentTurn(), BackEnd.get(), -1, -1, owner, -1, false,
                                      position);
    }

    // A unit that is on no grid and in no list until the test puts it there.
    TestUnit* Unit(const bc::CardDef& card, int playerIndex, bi::FieldPosition position) {
        return TestUnit::Create(Pools, Core(card, playerIndex, position), nullptr);
    }

    std::vector<Said> Heard;
};

}  // namespace BattleTest
