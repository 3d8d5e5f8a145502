// Animation sound events of a unit model reach the sound front.

#include "audio/AudioTestSupport.h"
#include "unit_models/UnitAnimator.h"

#include <gtest/gtest.h>

namespace {

using namespace AudioTest;
using Modules::UnitModels::UnitAnimator;

class UnitAnimatorSound : public AudioFixture {};

TEST_F(UnitAnimatorSound, ClipEventsPlayTheUnitsOwnAndTheCommonBattleSoundsAtTheModelsPan) {
    LoadSounds({{"Se_Battle_Hit", "Se_Battle_Hit"}, {"Se_Knight_Attacking", "Se_Knight_Attacking"}});
    AddClips({"Se_Battle_Hit_0", "Se_Knight_Attacking_0"});
    Modules::AudioLoader::SetupBattleCommonSe();
    Modules::AudioLoader::SetupBattleSe(2);
    InBattle(true);

    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorStateData attack;
    attack.name = "Attacking";
    // The two event functions build the sound id differently: AnimationSoundEvent puts the unit's
    // name in, so "Attacking" on "Knight" plays Se_Knight_Attacking, while the common event plays
    // Se_Battle_Hit with no unit name.
    attack.events = {{0.2f, "AnimationSoundEvent", "Attacking"}, {0.3f, "AnimationSoundCommonEvent", "Battle_Hit"}};
    controller->layers.push_back({"Base", {attack}});
    auto& model = engine.CreateGameObject("Knight");
    // This x position is what gives the pan of 0.5 expected at the end.
    model.GetTransform().SetPosition({7.25f, 0, 0});
    auto& animator = model.AddComponent<eng::Animator>();
    animator.SetController(controller);
    // With automatic advance off, the single Advance(0.5f) below is what moves the clip, and it
    // passes both events, at 0.2 and 0.3, in one call.
    animator.SetAutoAdvance(false);
    auto& unit = model.AddComponent<UnitAnimator>();
    auto settings = std::make_shared<Modules::UnitModels::UnitVisualSettings>();
    settings->UnitName = "Knight";
    unit.SetupCopyable(settings, nullptr);
    unit.SetupInstance(settings, false);

    animator.Advance(0.5f);
    // The order matters too: the event at 0.2 sounds before the one at 0.3.
    EXPECT_EQ(PlayedIds(), (std::vector<std::string>{"Se_Knight_Attacking", "Se_Battle_Hit"}));
    for (const auto& sound : backend.Played()) EXPECT_FLOAT_EQ(sound.Pan, 0.5f) << sound.Id;
}

}  // namespace
