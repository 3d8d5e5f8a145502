/*
 * Checks how the backend picks a clip for each play, when it refuses a play or a registration, and
 * what it records about the sounds it started. Each test builds its items with Item, registers
 * them under a category and plays them by name. The handle that Play gives back then leads to the
 * sound's record, where the tests read the chosen clip and the current state.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

namespace {

using namespace Platform::Audio;

// Clip names are the item name plus an index, so "seq" with 3 clips holds seq_0, seq_1 and seq_2,
// and a test can read the pick from the name.
AudioItem Item(std::string name, PickMode pick, int clips, float minTime = 0) {
    AudioItem item;
    item.Name = std::move(name);
    item.Pick = pick;
    item.MinTimeBetweenPlays = minTime;
    for (int i = 0; i < clips; ++i) {
        auto clip = std::make_shared<AudioClip>();
        clip->Name = item.Name + "_" + std::to_string(i);
        item.SubItems.push_back({clip, 0.5f});
    }
    return item;
}

TEST(RecordingAudioBackend, PickModesChooseTheSubItem) {
    RecordingAudioBackend backend;
    ASSERT_TRUE(backend.AddItem("BattleSe", Item("seq", PickMode::Sequence, 3)));
    ASSERT_TRUE(backend.AddItem("BattleSe", Item("none", PickMode::None, 3)));
    EXPECT_FALSE(backend.AddItem("BattleSe", Item("seq", PickMode::None, 1))) << "name taken";
    EXPECT_FALSE(backend.AddItem("NoSuchCategory", Item("x", PickMode::None, 1)));
    std::vector<std::string> clips;
    // Four plays of three clips make the sequence wrap back to seq_0.
    for (int i = 0; i < 4; ++i) clips.push_back(backend.Sound(*backend.Play("seq"))->Clip);
    EXPECT_EQ(clips, (std::vector<std::string>{"seq_0", "seq_1", "seq_2", "seq_0"}));
    EXPECT_EQ(backend.Sound(*backend.Play("none"))->Clip, "none_0");
    EXPECT_FALSE(backend.Play("unknown"));
}

TEST(RecordingAudioBackend, RecordsEachSoundWithItsStateAndHonoursTheMinimumTime) {
    RecordingAudioBackend backend;
    double now = 0;
    // The lambda captures now by reference, so assigning to now moves the backend's time without
    // any waiting.
    backend.SetClock([&] { return now; });
    AudioItem loop = Item("Bgm_Home", PickMode::Sequence, 1);
    loop.Loop = true;
    backend.AddItem("UiBgm", loop);
    backend.AddItem("BattleSe", Item("hit", PickMode::Random, 2, 0.05f));
    const auto music = backend.Play("Bgm_Home");
    ASSERT_TRUE(music);
    backend.SetVolume(*music, 0.25f);
    backend.SetPan(*music, -1);
    const PlayedSound& s = *backend.Sound(*music);
    EXPECT_EQ(s.Category, "UiBgm");
    EXPECT_EQ(s.Id, "Bgm_Home");
    EXPECT_TRUE(s.Loop);
    EXPECT_FLOAT_EQ(s.Volume, 0.25f);
    EXPECT_FLOAT_EQ(s.Pan, -1);
    EXPECT_TRUE(backend.Play("hit"));
    now = 0.04;
    EXPECT_FALSE(backend.Play("hit"));
    // The refused play at 0.04 does not restart the interval: 0.06 is counted from the play at 0
    // and exceeds 0.05, though it is just 0.02 after the refusal.
    now = 0.06;
    EXPECT_TRUE(backend.Play("hit"));
    backend.StopCategory("BattleSe");
    EXPECT_TRUE(backend.IsPlaying(*music));
    // Entry 0 is the music and entry 1 the first hit; a stopped sound keeps its record.
    EXPECT_FALSE(backend.Played()[1].Playing);
    EXPECT_TRUE(backend.RemoveItem("hit"));
    EXPECT_FALSE(backend.RemoveItem("hit"));
    EXPECT_EQ(backend.CategoryItems("BattleSe"), std::vector<std::string>{});
}

}  // namespace
