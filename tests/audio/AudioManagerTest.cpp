/*
 * Checks the path from an animation event to a sound. An event text is a name, optionally followed
 * by a comma and a condition word; AudioManager tests the word against the battle, reward,
 * tutorial and direction facts and runs the play callback only if it holds. The first tests drive
 * the manager directly with their own callback, the later ones go through the components on an
 * engine object and read the recording backend. Reward facts and the battle music counter are
 * static, so tests set the former and read the latter instead of assuming a start value.
 */
#include "AudioTestSupport.h"

#include "audio/AnimationSoundBehaviour.h"

namespace AudioTest {
namespace {

using Modules::AnimationSoundBehaviour;
using Modules::AnimationSoundParameter;
using Modules::AudioLoader;
using Modules::AudioManager;
using Modules::AudioManagerDataContainer;
using Winner = Modules::BattleCore::BattleCoreConstants::Winner;
using BattleType = Modules::BattleCore::BattleCoreConstants::BattleType;

class AudioManagerTest : public AudioFixture {
protected:
    // Plays the text once through a fresh manager; true when the callback ran.
    bool Plays(const std::string& text, float speed, bool isEnemy = false) {
        // A new manager for each call keeps names spent by if_first, and handles of earlier plays,
        // from leaking into the next case.
        AudioManager manager;
        bool played = false;
        manager.Play(text, speed, [&](std::string_view) -> std::optional<Platform::Audio::SoundHandle> {
            played = true;
            return std::nullopt;
        }, isEnemy);
        return played;
    }
    void Battle(Winner winner, BattleType type = BattleType::Rating, int towers = 0) {
        // Has to come first: it replaces all the battle facts with fresh ones and would wipe the
        // fields set below.
        InBattle();
        battle->Winner = winner;
        battle->Type = type;
        battle->TowerDestroyCount = towers;
    }
    void Reward(int chest, bool video, int gold, int bonus) {
        // The container is one shared instance, so these values hold for later calls in the same
        // test until Reward is called again; TearDown clears them.
        auto& r = AudioManagerDataContainer::Instance();
        r.ChestId = chest;
        r.IsVideoChest = video;
        r.Gold = gold;
        r.BonusGold = bonus;
    }
};

TEST_F(AudioManagerTest, ConditionWords) {
    struct Case {
        const char* text;
        Winner winner;
        BattleType type;
        int towers;
        float speed;
        bool plays;
    };
    // These facts hold for the whole table: an ordinary chest, 100 gold and no bonus. That is why
    // the video chest and bonus rows expect silence even though the player has won.
    Reward(5, false, 100, 0);
    // A negative speed means the animation runs backward, which silences texts with a condition,
    // even an unknown one, but not the bare name "Plain". Speed 0 still counts as forward, as the
    // if_destroytower3 row shows. A battle with Winner::None passes if_battlewin, while a draw
    // passes only if_battlewinordraw. The tower words set a minimum: one destroyed tower satisfies
    // if_destroytower1 but not if_destroytower2.
    const Case cases[] = {
        {"Win,if_battlewin", Winner::None, BattleType::Rating, 0, 1, true},
        {"Win,if_battlewin", Winner::Draw, BattleType::Rating, 0, 1, false},
        {"Win,if_battlewin", Winner::PlayerSide, BattleType::Rating, 0, -1, false},
        {"Win,if_battlewinordraw", Winner::Draw, BattleType::Rating, 0, 1, true},
        {"Win,if_battlewinordraw", Winner::EnemySide, BattleType::Rating, 0, 1, false},
        {"Lose,if_battlelose", Winner::EnemySide, BattleType::Rating, 0, 1, true},
        {"Lose,if_battlelose", Winner::EnemySide, BattleType::Rating, 0, -0.5f, false},
        {"T,if_destroytower1", Winner::None, BattleType::Rating, 1, 1, true},
        {"T,if_destroytower2", Winner::None, BattleType::Rating, 1, 1, false},
        {"T,if_destroytower3", Winner::None, BattleType::Rating, 3, 0, true},
        {"Chest,if_rewardchest", Winner::PlayerSide, BattleType::Rating, 0, 1, true},
        {"Chest,if_rewardchest", Winner::PlayerSide, BattleType::Record, 0, 1, false},
        {"Chest,if_rewardchest", Winner::Draw, BattleType::Rating, 0, 1, false},
        {"Chest,if_rewardchest", Winner::PlayerSide, BattleType::Rating, 0, -1, false},
        {"Video,if_videorewardchest", Winner::PlayerSide, BattleType::Rating, 0, 1, false},
        {"Gold,if_rewardgold", Winner::PlayerSide, BattleType::Rating, 0, 1, true},
        {"Gold,if_rewardgold", Winner::PlayerSide, BattleType::Record, 0, 1, false},
        {"Bonus,if_rewardbonus", Winner::PlayerSide, BattleType::Rating, 0, 1, false},
        {"P,if_player", Winner::None, BattleType::Rating, 0, 1, true},
        {"P,if_enemy", Winner::None, BattleType::Rating, 0, 1, false},
        {"B,if_animationbackward", Winner::None, BattleType::Rating, 0, 1, false},
        {"B,if_animationbackward", Winner::None, BattleType::Rating, 0, -1, false},
        {"U,some_other_word", Winner::None, BattleType::Rating, 0, 1, true},
        {"U,some_other_word", Winner::None, BattleType::Rating, 0, -1, false},
        {"Plain", Winner::None, BattleType::Rating, 0, -1, true},
        {"Plain,,extra", Winner::None, BattleType::Rating, 0, 1, true},
        {"", Winner::None, BattleType::Rating, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at speed " + std::to_string(c.speed));
        // Rebuilds the battle for each case, so no winner, type or tower count carries over from
        // the row before.
        Battle(c.winner, c.type, c.towers);
        EXPECT_EQ(Plays(c.text, c.speed), c.plays);
    }
    Battle(Winner::None);
    EXPECT_TRUE(Plays("E,if_enemy", 1, true));
    EXPECT_FALSE(Plays("E,if_player", 1, true));
    // The reverse of the table's reward: a video chest, no gold and a bonus of 30. The same words
    // now give opposite answers.
    Reward(5, true, 0, 30);
    Battle(Winner::PlayerSide, BattleType::Rating);
    EXPECT_TRUE(Plays("Video,if_videorewardchest", 1));
    EXPECT_FALSE(Plays("Chest,if_rewardchest", 1)) << "a video chest";
    EXPECT_FALSE(Plays("Gold,if_rewardgold", 1));
    Battle(Winner::EnemySide, BattleType::Rating);
    EXPECT_TRUE(Plays("Bonus,if_rewardbonus", 1)) << "a bonus needs no win";
    // Without battle facts if_battlewin fails, although it passes for a battle whose winner is
    // still None.
    battle.reset();
    EXPECT_FALSE(Plays("Win,if_battlewin", 1)) << "no battle";
}

TEST_F(AudioManagerTest, RewardChestDuringTheTutorialPlaysAtOnceAtAnySpeedWithoutABattle) {
    // Status 3 stands for a tutorial still under way. With no battle and chest id 0, only the
    // tutorial can let if_rewardchest through; if_rewardgold gets no such exception.
    tutorialStatus = 3;
    battle.reset();
    Reward(0, false, 0, 0);
    EXPECT_TRUE(Plays("Chest,if_rewardchest", -1));
    EXPECT_TRUE(Plays("Chest,if_rewardchest", 1));
    EXPECT_FALSE(Plays("Gold,if_rewardgold", 1));
    tutorialStatus = Modules::AudioServices::TutorialFinished;
    // The same call that played above is refused once the tutorial is finished, since the ordinary
    // rule asks for a won battle.
    EXPECT_FALSE(Plays("Chest,if_rewardchest", 1));
}

TEST_F(AudioManagerTest, FirstPlaysOncePerNameAndIsSpentEvenByABackwardAnimation) {
    // One manager serves the whole test, because the record of names already used by if_first
    // lives in it.
    AudioManager manager;
    int plays = 0;
    const AudioManager::OnPlayAudio play = [&](std::string_view) -> std::optional<Platform::Audio::SoundHandle> {
        ++plays;
        return 7u;
    };
    // The backward call plays nothing but still uses up the name "Open", so the forward call after
    // it is silent as well.
    manager.Play("Open,if_first", -1, play, false);
    manager.Play("Open,if_first", 1, play, false);
    EXPECT_EQ(plays, 0);
    manager.Play("Close,if_first", 1, play, false);
    manager.Play("Close,if_first", 1, play, false);
    EXPECT_EQ(plays, 1);
    // Initialize forgets the spent names, and "Close" may play a second time.
    manager.Initialize();
    manager.Play("Close,if_first", 1, play, false);
    EXPECT_EQ(plays, 2);

    std::vector<Platform::Audio::SoundHandle> stopped;
    manager.Stop("Never", [&](Platform::Audio::SoundHandle h) { stopped.push_back(h); });
    EXPECT_TRUE(stopped.empty());
    manager.Stop("Close", [&](Platform::Audio::SoundHandle h) { stopped.push_back(h); });
    manager.Stop("Close", [&](Platform::Audio::SoundHandle h) { stopped.push_back(h); });
    // Two stops pass on handle 7 only once, because the first stop also drops the handle kept
    // under the name.
    EXPECT_EQ(stopped, (std::vector<Platform::Audio::SoundHandle>{7u}));
}

class AnimationSoundTest : public AudioFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first: it boots the engine and installs the services that the
        // loader and the components below rely on.
        AudioFixture::SetUp();
        std::vector<SoundRow> rows;
        std::vector<std::string> clips;
        for (const char* id : {"Se_UIBook_Open0", "Se_UIBook_Open2", "Se_UICharacter_AcqSered1", "Se_UI_Tap",
                               "Se_Battle_Spark", "Bgm_Battle0", "Bgm_Battle1", "Bgm_Battle2", "Bgm_Battle_League0",
                               "Bgm_Battle_League4", "Bgm_Result"}) {
            rows.push_back({id, id});
            clips.push_back(std::string(id) + "_0");
        }
        LoadSounds(rows);
        AddClips(clips);
        // The two set-ups register only effects. The music ids are added by hand in the loop
        // below, each with an unnamed clip, so the tests don't depend on which battle number or
        // league a music set-up would choose.
        AudioLoader::SetupCommonUiSe();
        AudioLoader::SetupBattleCommonSe();
        for (const char* id : {"Bgm_Battle0", "Bgm_Battle1", "Bgm_Battle2", "Bgm_Battle_League0",
                               "Bgm_Battle_League4", "Bgm_Result"}) {
            Platform::Audio::AudioItem item;
            item.Name = id;
            item.SubItems.push_back({std::make_shared<AudioClip>(), 1.0f});
            backend.AddItem("UiBgm", item);
        }
        auto& object = engine.CreateGameObject("Chest");
        // The parameter sits on a child of the object that carries the behaviour, so the tests
        // also cover finding it further down the hierarchy.
        auto& child = engine.CreateGameObject("Lid", &object.GetTransform());
        parameter = &child.AddComponent<AnimationSoundParameter>();
        sounds = &object.AddComponent<AnimationSoundBehaviour>();
    }
    // Both pointers are borrowed; the components belong to the engine's objects.
    AnimationSoundParameter* parameter = nullptr;
    AnimationSoundBehaviour* sounds = nullptr;
};

TEST_F(AnimationSoundTest, BattleMusicCyclesThroughThreeNumbers) {
    // The counter is static and keeps its value between tests, so the start is read, not assumed
    // to be 0.
    const int start = AnimationSoundBehaviour::BgmCurrent();
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        // With a start of 2 the four events give the numbers 2, 0, 1, 2, and the counter ends at
        // (2 + 4) % 3 = 0, the number for the next battle.
        expected.push_back("Bgm_Battle" + std::to_string((start + i) % 3));
        sounds->AnimationBgmEvent("Battle");
        audio->OnStopBgm();
    }
    EXPECT_EQ(PlayedIds(), expected);
    EXPECT_EQ(AnimationSoundBehaviour::BgmCurrent(), (start + 4) % 3);
    backend.ClearPlayed();
    sounds->AnimationBgmEvent("Battle_League");
    audio->OnStopBgm();
    // League 5 selects Bgm_Battle_League4, one less than the league number; without a league the
    // event above took League0.
    league = 5;
    sounds->AnimationBgmEvent("Battle_League");
    sounds->AnimationBgmEvent("Result");
    EXPECT_EQ(PlayedIds(), (std::vector<std::string>{"Bgm_Battle_League0", "Bgm_Battle_League4", "Bgm_Result"}));
    sounds->AnimationBgmStopEvent();
    EXPECT_EQ(audio->PlayingBgmAudioId(), "");
}

TEST_F(AnimationSoundTest, EffectIdsTakeTheParameterNumberForTheTwoVariantNames) {
    // Param has not been set yet, so its default 0 gives Se_UIBook_Open0.
    sounds->AnimationSoundEvent("UIBook_Open");
    parameter->Param = 2;
    sounds->AnimationSoundEvent("UIBook_Open");
    parameter->Param = 1;
    sounds->AnimationSoundEvent("UICharacter_AcqSered");
    // Param is still 1 here, but the id stays Se_UI_Tap: only the two variant names get a number.
    // The text "null" on the next line plays nothing.
    sounds->AnimationSoundEvent("UI_Tap");
    sounds->AnimationSoundEvent("null");
    EXPECT_EQ(PlayedIds(), (std::vector<std::string>{"Se_UIBook_Open0", "Se_UIBook_Open2", "Se_UICharacter_AcqSered1",
                                                     "Se_UI_Tap"}));
    sounds->AnimationSoundMute(1);
    sounds->AnimationSoundEvent("UI_Tap");
    EXPECT_EQ(backend.Played().size(), 4u);
    sounds->AnimationSoundMute(0);
    sounds->AnimationSoundEvent("UI_Tap");
    EXPECT_EQ(backend.Played().size(), 5u);
}

TEST_F(AnimationSoundTest, ALimitOfThreeLetsThreeEffectsPlayUntilTheParameterIsReset) {
    // Despite its name, LimitTime counts plays, not seconds: no time passes in the loop, and two
    // of the five events are dropped.
    parameter->LimitTime = 3;
    for (int i = 0; i < 5; ++i) sounds->AnimationSoundEvent("UI_Tap");
    EXPECT_EQ(backend.Played().size(), 3u);
    parameter->Initialize();
    sounds->AnimationSoundEvent("UI_Tap");
    EXPECT_EQ(backend.Played().size(), 4u);
}

TEST_F(AnimationSoundTest, StopEventsEndTheSoundStartedUnderTheName) {
    sounds->AnimationSoundStopEvent("UI_Tap");  // never played: nothing happens
    sounds->AnimationSoundEvent("UI_Tap");
    ASSERT_EQ(backend.Played().size(), 1u);
    EXPECT_TRUE(backend.Played()[0].Playing);
    sounds->AnimationSoundStopEvent("UI_Tap");
    EXPECT_FALSE(backend.Played()[0].Playing);
    sounds->AnimationSoundEvent("UIBook_Open");
    sounds->AnimationSoundAllStopEvent();
    // The backend keeps ended sounds in its record, so the book effect is entry 1, after the tap.
    EXPECT_FALSE(backend.Played()[1].Playing);
}

TEST_F(AnimationSoundTest, ABackwardAnimationPlaysOnlyUnconditionedTexts) {
    sounds->AnimatorSpeed = -1.0f;
    // if_player would hold on a forward animation, so the negative speed alone silences this
    // event.
    sounds->AnimationSoundEvent("UI_Tap,if_player");
    EXPECT_TRUE(backend.Played().empty());
    sounds->AnimationSoundEvent("UI_Tap");
    EXPECT_EQ(backend.Played().size(), 1u);
}

class FakeActivator : public eng::Cloneable<FakeActivator>, public Modules::IUnitParticleActivator {
public:
    FakeActivator() = default;
    // Passes on only the base, so a clone starts with an event of its own and without the
    // subscribers of the original.
    FakeActivator(const FakeActivator& other) : Cloneable(other) {}
    Modules::Common::Event<>& OnStartEffect() override { return _started; }

private:
    Modules::Common::Event<> _started;
};

TEST_F(AnimationSoundTest, AParticleEffectStartPlaysTheUnitsBattleEffectDuringABattle) {
    auto& unit = engine.CreateGameObject("Unit");
    auto& activator = unit.AddComponent<FakeActivator>();
    auto& sound = unit.AddComponent<Modules::UnitParticleActivatorSoundBehaviour>();
    sound.AudioId = "Se_Battle_Spark";
    // The sound component subscribes in Start, which needs an engine step. An Invoke before it
    // would reach no one, and the silence checked next would prove nothing.
    engine.Step(0.1f);  // Start subscribes
    activator.OnStartEffect().Invoke();
    EXPECT_TRUE(backend.Played().empty()) << "no battle in play";
    // The subscription stays the same; the battle is looked up when the effect starts, so the
    // second Invoke is heard.
    InBattle();
    activator.OnStartEffect().Invoke();
    EXPECT_EQ(PlayedIds(), (std::vector<std::string>{"Se_Battle_Spark"}));
}

}  // namespace
}  // namespace AudioTest
