#pragma once
// Whole fixture battles on the battle data set of the test master data: its data, and a front that
// records the spells and items the simulation announces before the screen gets them.

#include "battle_interface/BackEndMessages.h"
#include "battle_interface/IFront.h"
#include "debug/ReplayRun.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace BattleViewTest {

inline const Modules::Debug::BattleData& SpellBattleData() {
    static const Modules::Debug::BattleData data(ZV_SPELL_BATTLE_DATA);
    return data;
}

// Records the spells and items the simulation announces before the screen gets them.
class CreationFront final : public Modules::BattleInterface::IFront {
public:
    explicit CreationFront(Modules::BattleInterface::IFront& next) : _next(&next) {}
    void OnStarted() override { _next->OnStarted(); }
    void OnReStarted() override { _next->OnReStarted(); }
    void OnLeft() override { _next->OnLeft(); }
    void OnError() override { _next->OnError(); }
    void OnReset() override { _next->OnReset(); }
    void OnUseCardRequested(std::int32_t p, std::int32_t c, std::int32_t x, std::int32_t y, std::int32_t r) override {
        _next->OnUseCardRequested(p, c, x, y, r);
    }
    void OnUseCard(std::int32_t p, std::int32_t r) override { _next->OnUseCard(p, r); }
    void OnSelectCard(std::int32_t r, std::int32_t p, std::int32_t h) override { _next->OnSelectCard(r, p, h); }
    void OnShowEmotion(std::int32_t r, std::int32_t p, std::int32_t e) override { _next->OnShowEmotion(r, p, e); }
    void OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr message) override {
        using Modules::BattleInterface::MessageKindId;
        if (message && message->KindId() == MessageKindId::CreateSpell) {
            const auto& m = static_cast<const Modules::BattleInterface::BackEndMessages::CreateSpell&>(*message);
            Spells.emplace_back(m.SummonId(), m.DevUnitName());
        } else if (message && message->KindId() == MessageKindId::CreateItem) {
            const auto& m = static_cast<const Modules::BattleInterface::BackEndMessages::CreateItem&>(*message);
            Items.emplace_back(m.SummonId(), m.Name());
        }
        _next->OnBackEndMessage(std::move(message));
    }
    std::vector<std::pair<std::int32_t, std::string>> Spells;
    std::vector<std::pair<std::int32_t, std::string>> Items;

private:
    Modules::BattleInterface::IFront* _next;
};

}  // namespace BattleViewTest
