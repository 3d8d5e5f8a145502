#pragma once
// A small battle for the field, paint and core tests: a back end with two players from the sample
// master data, a test unit class with its own pool, and a message recorder that copies what the
// paint messages carry while they are delivered.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CardTestData.h"
#include "battle_core/BackEnd.h"
#include "battle_core/CardDef.h"
#include "battle_core/CardStateCore.h"
#include "battle_core/PlayerInfo.h"
#include "battle_core/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"

namespace BattleTest {

namespace bc = Modules::BattleCore;
namespace bi = Modules::BattleInterface;
namespace js = Zorvane::JsonSchema;

class TestUnit final : public bc::UnitStateBase {
public:
    static TestUnit* Create(bi::BattleObjectPools& pools, bc::CardStateCore* core, const bc::CardState* owner) {
        TestUnit* unit = TakeFromPool<TestUnit>(pools);
        unit->Setup(core, owner);
        return unit;
    }
    void SaveToPool() override { SaveToOwnPool(this); }

protected:
    std::string_view ClassName() const override { return "TestUnit"; }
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

inline js::CommonPlayerBattlesDefinitionsBattlePlayer PlayerRecord(const std::string& name) {
    js::CommonPlayerBattlesDefinitionsBattlePlayer record;
    record.Player.Name = name;
    record.Player.Rank = 1;
    for (const auto& [id, level] :
         std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 1}, {5, 1}, {6, 2}, {7, 1}, {8, 2}, {9, 1}}) {
        record.Deck.push_back({id, level});
    }
    return record;
}

class Battle {
public:
    explicit Battle(int playerCount = 2) : _master(CardTest::SampleMaster()) {
        std::vector<std::unique_ptr<bc::PlayerInfo>> players;
        for (int i = 0; i < playerCount; ++i) {
            players.push_back(std::make_unique<bc::PlayerInfo>(*_master->Manager, i, i / (playerCount / 2),
                                                               PlayerRecord("P" + std::to_string(i)), nullptr,
                                                               "Computer"));
        }
        BackEnd = std::make_unique<bc::BackEnd>(Pools, std::move(players), [this](bi::BackEndMessagePtr message) {
            Messages.push_back(Record(*message));
        });
        Pools.CreatePool<TestUnit>(2);
    }

    bc::PlayerInfo& Player(int index) { return BackEnd->Player(index); }
    bc::PaintCells& Paint() { return BackEnd->PaintCells(); }
    bc::FieldCells& Field() { return BackEnd->FieldCells(); }

    // A card definition without a master row, shaped by the caller.
    bc::CardDef& Card(std::int32_t cardId, std::int32_t cellSize, bc::CollisionFlag flags,
                      js::CardType type = js::CardType::UnitGround) {
        bc::CardDef& card = _cards.emplace_back(_master->Def(cardId, 1));
        card.CellSize = cellSize;
        card.CollisionFlags = flags;
        card.Type = type;
        card.DevUnitName = "Unit" + std::to_string(cardId);
        return card;
    }

    bc::CardStateCore* Core(const bc::CardDef& card, int playerIndex, bi::FieldPosition position,
                            bc::BattleCoreConstants::CardGeneratedType kind = bc::BattleCoreConstants::CardGeneratedType::Hand) {
        bc::PlayerInfo* owner = playerIndex >= 0 ? &Player(playerIndex) : nullptr;
        return bc::CardStateCore::Get(&card, kind, BackEnd->CurrentTurn(), BackEnd.get(), -1, -1, owner, -1, false,
                                      position);
    }

    TestUnit* Unit(const bc::CardDef& card, int playerIndex, bi::FieldPosition position) {
        return TestUnit::Create(Pools, Core(card, playerIndex, position), nullptr);
    }

    bc::BattlePools Pools;
    std::unique_ptr<bc::BackEnd> BackEnd;
    std::vector<Said> Messages;

private:
    std::unique_ptr<CardTest::Master> _master;
    std::deque<bc::CardDef> _cards;
};

}  // namespace BattleTest
