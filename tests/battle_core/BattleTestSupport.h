#pragma once
// A two-player (or four-player) battle over the sample master data, recording every message it
// emits.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "support/SampleBattleData.h"

namespace BattleTest {

using namespace Modules::BattleCore;

struct RecordedMessage {
    std::int32_t SeqId;
    std::int32_t Turn;
    std::string Text;
};

using MasterLists = TestSupport::SampleLists;

inline std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer> BattlePlayers(std::size_t count) {
    return TestSupport::SamplePlayers(count);
}

class Battle {
public:
    explicit Battle(const BattleOptions& options = BattleOptions(), bool record = true, std::size_t playerCount = 2)
        : Cards(Lists.Cards, Lists.Levels, Lists.Ranks) {
        const auto players = BattlePlayers(playerCount);
        auto onMessage = [this, record](Modules::BattleInterface::BackEndMessagePtr message) {
            if (record) {
                std::string text = message->ToString();
                if (auto* died = dynamic_cast<Modules::BattleInterface::BackEndMessages::Died*>(message.get())) {
                    text += died->IsBonus() ? " bonus" : " plain";
                }
                Messages.push_back({message->SeqId(), message->Turn(), text});
            }
            if (Observe) {
                Observe(*message);
            }
        };
        BackEnd = std::make_unique<Modules::BattleCore::BackEnd>(Pools, Cards, players,
                                                        std::span<const IOverridePlayerParams* const>(), onMessage,
                                                        options);
    }

    // A building card of our own making: sample rows lack the kinds the tests need.
    CardDef& MakeCard(std::int32_t cardId) {
        Made.push_back(std::make_unique<CardDef>(Lists.Cards, Lists.Levels, Lists.Ranks, cardId, 1));
        CardDef& card = *Made.back();
        card.Type = Zorvane::JsonSchema::CardType::Building;
        card.CollisionFlags = CollisionFlag::Ground;
        card.CellSize = 3;
        card.DevCardName = card.DevUnitName = "Test" + std::to_string(cardId);
        return card;
    }

    // Registers a unit of card for team at cell, outside any placement.
    UnitStateBase* Place(const CardDef& card, std::int32_t teamId, Modules::BattleInterface::FieldPosition cell) {
        CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None,
                                                 BackEnd->CurrentTurn(), BackEnd.get(), -1, teamId, nullptr, -1,
                                                 false, cell);
        return BackEnd->CreateUnitState(core, nullptr);
    }

    KingState& King(std::int32_t team) { return *BackEnd->GetField().GetFieldBaseOfTeam(team).KingState; }
    FortState& Fort(std::int32_t team, std::size_t i) {
        return *BackEnd->GetField().GetFieldBaseOfTeam(team).FortState[i];
    }

    // Runs turns next..last.
    void RunTo(std::int32_t last) {
        for (; _next <= last; ++_next) {
            BackEnd->TurnUpdate(_next);
        }
    }
    std::int32_t NextTurn() const { return _next; }

    std::vector<RecordedMessage> MessagesFrom(std::size_t first) const {
        return std::vector<RecordedMessage>(Messages.begin() + static_cast<std::ptrdiff_t>(first), Messages.end());
    }

    MasterLists Lists;
    CardManager Cards;
    BattlePools Pools;
    std::vector<std::unique_ptr<CardDef>> Made;
    std::vector<RecordedMessage> Messages;
    // Sees every message as it is delivered (set it after construction).
    std::function<void(const Modules::BattleInterface::BackEndMessage&)> Observe;
    std::unique_ptr<Modules::BattleCore::BackEnd> BackEnd;

private:
    std::int32_t _next = 0;
};

// The crowd battles of the tests and the turn benchmark: energy refilled each turn, every card
// usable, no time limit.
inline BattleOptions CrowdOptions(bool invincible) {
    BattleOptions options;
    options.TimeLimitDisabled = true;
    options.AllCardUsable = true;
    options.Energish = true;
    options.IsInvincible = invincible;
    return options;
}

// Plays the crowd's card number `request` for player in turn: small melee and bullet units,
// ground and air, sizes 1 and 3, spread over the player's own half away from the river.
inline void PlayCrowdCard(Modules::BattleCore::BackEnd& backEnd, std::int32_t turn, std::int32_t player,
                          std::int32_t request) {
    constexpr std::int32_t cards[] = {3, 11, 5, 2};
    const std::int32_t x = 3 + (request * 7) % 36;
    const std::int32_t y = 2 + (request * 5) % 34;
    backEnd.UseHand(turn + 50, player, cards[request % 4], player == 0 ? x : 91 - x, y, request);
}

}  // namespace BattleTest
