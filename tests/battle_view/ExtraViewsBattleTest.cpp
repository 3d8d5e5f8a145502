// Whole battles of decks with the beam tower (the increasing-damage building), the bowl roller and
// the hedgehog spell: every spell and item the simulation announces gets its view, the hedgehogs
// drop needles the screen never files, and unloading leaves none of them behind.

#include "BattleSceneFixture.h"
#include "CreationFront.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/items/HedgehogBehaviour.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/LazerBehaviour.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "battle_view/units/UnitFactory.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BattleViewTest {
namespace {

using Modules::BattleView::HedgehogBehaviour;
using Modules::BattleView::ItemBehaviourBase;
using Modules::BattleView::LazerBehaviour;
using Modules::BattleView::NeedleBehaviour;
using Modules::BattleView::SpellBehaviourBase;

// The beam tower 20, the bowl roller 43 and the hedgehog 26, with units that walk into the beam.
const std::vector<std::int32_t> ExtraDeck{20, 43, 26, 2, 3, 9, 15, 25};


std::string KindOf(const std::string& text) { return text.substr(text.find('(')); }

TEST_F(BattleSceneFixture, WholeBattlesOfBeamBowlAndHedgehogDecksShowEveryItemAndLeaveNoViewBehind) {
    std::map<std::string, int> shown;
    std::size_t needlesDropped = 0;
    std::int32_t strongestBeam = -1;
    for (const int seat : {0, 1}) {
        SCOPED_TRACE(seat);
        BattleSetupOptions options;
        options.Seed = 11 + static_cast<std::uint32_t>(seat);
        options.SeatTeam = seat;
        options.Data = &SpellBattleData();
        options.Decks = {ExtraDeck, ExtraDeck};
        const BattleOutcome headless = HeadlessOutcome(options);

        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        CreationFront front(*tee);
        manager->SetFront(&front);
        std::size_t checkedSpells = 0;
        std::size_t checkedItems = 0;
        std::vector<std::string> missing;
        std::vector<eng::ObjectRef<eng::Component>> views;
        // Each hedgehog by summon id, and whether it dropped its needle while it still showed it.
        std::map<std::int32_t, std::pair<eng::ObjectRef<HedgehogBehaviour>, bool>> hedgehogs;
        std::vector<eng::ObjectRef<LazerBehaviour>> beams;
        // Every needle drop: the needle and its drop time.
        std::set<std::pair<const NeedleBehaviour*, double>> needles;
        // The needles by handle: one that has gone is not read again.
        std::vector<eng::ObjectRef<NeedleBehaviour>> needleRefs;
        eng::GameObject* itemParent = screen->unitFactory != nullptr ? screen->unitFactory->itemObjectParent.Get() : nullptr;
        ASSERT_NE(itemParent, nullptr);
        RunToFinish([&] {
            // Each view is filed by the end of the frame its creation reached the screen in.
            for (; checkedSpells < front.Spells.size(); ++checkedSpells) {
                const auto& [id, name] = front.Spells[checkedSpells];
                if (SpellBehaviourBase* view = screen->FindSpellBehaviour(id)) {
                    ++shown[KindOf(view->ToString())];
                    views.emplace_back(view);
                    if (auto* hedgehog = dynamic_cast<HedgehogBehaviour*>(view)) {
                        hedgehogs[id] = {hedgehog, false};
                    }
                } else {
                    missing.push_back(name + " " + std::to_string(id));
                }
            }
            for (; checkedItems < front.Items.size(); ++checkedItems) {
                const auto& [id, name] = front.Items[checkedItems];
                if (ItemBehaviourBase* view = screen->FindItemBehaviour(id)) {
                    ++shown[KindOf(view->ToString())];
                    views.emplace_back(view);
                    if (auto* beam = dynamic_cast<LazerBehaviour*>(view)) {
                        beams.emplace_back(beam);
                    }
                } else {
                    missing.push_back(name + " " + std::to_string(id));
                }
            }
            for (auto& [id, entry] : hedgehogs) {
                const HedgehogBehaviour* hedgehog = entry.first.Get();
                if (hedgehog != nullptr && hedgehog->SummonId() == id && hedgehog->IsNeedleDropped()) {
                    entry.second = true;
                }
            }
            for (const auto& ref : beams) {
                if (const LazerBehaviour* beam = ref.Get(); beam != nullptr && beam->SummonId() != -1) {
                    strongestBeam = std::max(strongestBeam, beam->EffectLevel());
                }
            }
            for (NeedleBehaviour* needle : itemParent->GetComponentsInChildren<NeedleBehaviour>(false)) {
                if (needles.emplace(needle, needle->StartAt()).second) {
                    views.emplace_back(needle);
                    needleRefs.emplace_back(needle);
                }
            }
        });
        EXPECT_EQ(missing, std::vector<std::string>{});
        EXPECT_EQ(Outcome(), headless);
        // One needle for every hedgehog that reached its drop, and none the screen files.
        const auto dropping = static_cast<std::size_t>(
            std::count_if(hedgehogs.begin(), hedgehogs.end(), [](const auto& entry) { return entry.second.second; }));
        EXPECT_EQ(needles.size(), dropping);
        for (const auto& ref : needleRefs) {
            if (const NeedleBehaviour* needle = ref.Get()) {
                EXPECT_EQ(needle->SummonId(), -1);
            }
        }
        needlesDropped += needles.size();

        manager->SetFront(tee.get());
        BattleScene::Unload();
        Frames(2);
        EXPECT_EQ(BattleScene::InstanceNoWarn(), nullptr);
        // Hidden and returned ones too: every view the battle had goes with the sub-scene.
        int left = 0;
        for (const auto& view : views) {
            left += view.Get() != nullptr ? 1 : 0;
        }
        EXPECT_EQ(left, 0);
        EXPECT_EQ(engine.FindObjectOfType<SpellBehaviourBase>(), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<ItemBehaviourBase>(), nullptr);
        tee.reset();
    }
    for (const char* kind : {"(LazerBehaviour)", "(BowlBehaviour)", "(HedgehogBehaviour)"}) {
        EXPECT_GT(shown[kind], 0) << kind;
    }
    EXPECT_GT(needlesDropped, 0u);
    // The tower's hits on one target step its beam up the increasing-damage table.
    EXPECT_GE(strongestBeam, 1);
}

}  // namespace
}  // namespace BattleViewTest
