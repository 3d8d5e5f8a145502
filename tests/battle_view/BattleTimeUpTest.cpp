// How a battle's end looks and sounds by when it comes: a battle that runs out of time stands
// still without music, one decided earlier plays the finish music and its units move on.

#include "BattleFinishFixture.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_view/finish/BattleFinish.h"
#include "battle_view/units/UnitKindViews.h"
#include "platform/engine/anim/Animator.h"
#include "platform/audio/AudioBackend.h"
#include "unit_models/UnitAnimator.h"

#include <memory>

#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace BF = Modules::BattleView::BattleFinish;

// Adds what the test compares after a battle's end: the animators of the units on the field, split
// by whether they may freeze, and a look into the sounds the audio backend has recorded.
class BattleEndByTime : public BattleFinishFlow {
protected:
    // The animators belong to the screen's units, so these pointers hold only until the scene is
    // unloaded; the test gathers them anew for each battle.
    struct Views {
        std::vector<eng::Animator*> Plain;
        std::vector<eng::Animator*> Towers;
    };
    // Views without an animator are left out, so neither list holds a null. Kings and forts are
    // told by their view's class, and whatever else is on the field counts as plain.
    Views UnitAnimators() {
        Views views;
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
            Modules::UnitModels::UnitAnimator* unit = view.GetUnitAnimator();
            eng::Animator* animator = unit != nullptr ? unit->CachedAnimator() : nullptr;
            if (animator == nullptr) {
                return;
            }
            const bool tower = dynamic_cast<Modules::BattleView::KingBehaviour*>(&view) != nullptr ||
                               dynamic_cast<Modules::BattleView::FortBehaviour*>(&view) != nullptr;
            (tower ? views.Towers : views.Plain).push_back(animator);
        });
        return views;
    }
    // Searches all that was played since the last ClearPlayed, not just the latest sound.
    bool Played(std::string_view id) const {
        for (const auto& sound : audioBackend.Played()) {
            if (sound.Id == id) return true;
        }
        return false;
    }
    // The finish music as the battle's music category would hold it.
    void RegisterFinishMusic() {
        // The name has to equal the id that the test later asks Played for. An empty clip will do,
        // as only the id is compared.
        Platform::Audio::AudioItem item;
        item.Name = "Bgm_Battle_Finish";
        item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
        audioBackend.AddItem("BattleBgm", item);
    }
};

TEST_F(BattleEndByTime, ATimeUpFreezesThePlainUnitsInSilenceAndAnEarlierEndPlaysTheFinishMusic) {
    struct Case {
        std::uint32_t seed;
        int players;
        bool timeUp;  // the seeds give one battle of each kind
    };
    // Both battles use seed 1; the number of players alone makes one run out of time and the other
    // end early.
    const Case cases[] = {{1, 2, true}, {1, 4, false}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " players " << c.players);
        // The earlier battle's scene has to go before the next loads. The unload is asynchronous,
        // hence the two frames, and the recorded sounds are cleared so that one case cannot answer
        // for the other.
        if (!first) {
            engine.UnloadAsync("Battle");
            Frames(2);
            screen = nullptr;
            startCalls = 0;
            audioBackend.ClearPlayed();
        }
        first = false;
        BattleSetupOptions setup;
        setup.Seed = c.seed;
        setup.Players = c.players;
        RegisterFinishMusic();
        Load(setup);
        RunToFinish();
        // Guards the table: if a seed no longer gives the kind of end it stands for, the checks
        // below would mean nothing, so the test stops here.
        ASSERT_EQ(manager->GetBackEnd()->CurrentTurn() == BF::TimeUpTurn, c.timeUp);
        const Views views = UnitAnimators();
        ASSERT_FALSE(views.Plain.empty()) << "units are on the field at the end";
        ASSERT_FALSE(views.Towers.empty());
        std::vector<float> times;
        // Taken in the order of views.Plain, so times[i] belongs to the same animator in the loop
        // after the wait.
        for (eng::Animator* animator : views.Plain) {
            times.push_back(animator->GetCurrentAnimatorStateInfo(0).normalizedTime);
        }
        Frames(30);
        // A fallen king freezes the other side's units only; time up freezes every plain unit.
        std::size_t frozen = 0;
        // Still means speed 0 and an unmoved animation: a unit noted at 0.4 that reads 0.4 after
        // the 30 frames is frozen if its speed is 0, while one reading 0.9 is not.
        for (std::size_t i = 0; i < views.Plain.size(); ++i) {
            eng::Animator& animator = *views.Plain[i];
            const bool still = animator.Speed() == 0.0f &&
                               animator.GetCurrentAnimatorStateInfo(0).normalizedTime == times[i];
            frozen += still ? 1 : 0;
            if (c.timeUp) {
                EXPECT_TRUE(still) << "unit " << i << " at speed " << animator.Speed();
            }
        }
        // One moving unit is enough here: of five plain units, four frozen pass and five fail.
        if (!c.timeUp) {
            EXPECT_LT(frozen, views.Plain.size()) << "an earlier end leaves the winners' units moving";
        }
        for (eng::Animator* animator : views.Towers) {
            EXPECT_NE(animator->Speed(), 0.0f) << "kings and forts are not frozen";
        }
        EXPECT_EQ(Played("Bgm_Battle_Finish"), !c.timeUp);
    }
}

}  // namespace
}  // namespace BattleViewTest
