/*
 * Turns an emote id into a bubble's picture, text and animation, and a sound. Describe does the
 * mapping without touching any state; Play picks the side's bubble and art, then gets text and
 * sound through functions that run Describe on the same id again.
 */
#include "battle_view/EmotionController.h"

#include "audio/AudioEvent.h"

#include <array>

namespace Modules::BattleView {

namespace {
// Indexed by picture emote id, so the order here decides which voice an id gets.
constexpr std::array<std::string_view, EmotionController::PictureCount> Voices{"GladVoice0", "SmileVoice0", "AngryVoice0",
                                                                              "CryVoice0"};
constexpr std::int32_t FirstTextId = EmotionController::PictureCount;
}  // namespace

EmotionController::Playback EmotionController::Describe(std::int32_t emotionId) {
    Playback playback;
    if (emotionId >= 0 && emotionId < PictureCount) {
        playback.Picture = emotionId;
        // Ids count from 0 but animation names from 1: id 2 gives ShowEmotionEmoji_3 with
        // Se_Battle_AngryVoice0.
        playback.AnimationName = "ShowEmotionEmoji_" + std::to_string(emotionId + 1);
        playback.SoundId = "Se_Battle_" + std::string(Voices[static_cast<std::size_t>(emotionId)]);
        return playback;
    }
    playback.AnimationName = "ShowEmotionText";
    // Id 4 gives Emotion_1 and id 9 gives Emotion_6; outside that range the key stays empty, and
    // so does the text.
    if (emotionId >= FirstTextId && emotionId <= LastTextId) {
        playback.TextKey = "Emotion_" + std::to_string(emotionId - FirstTextId + 1);
    }
    return playback;
}

std::string EmotionController::GetEmotionText(std::int32_t emotionId) const {
    const Playback playback = Describe(emotionId);
    if (playback.TextKey.empty()) {
        return {};
    }
    return LocalizedText ? LocalizedText(playback.TextKey) : playback.TextKey;
}

void EmotionController::PlayEmotionSound(std::int32_t emotionId) {
    const Playback playback = Describe(emotionId);
    if (playback.SoundId.empty()) {
        return;
    }
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnPlayBattleSe(playback.SoundId, 1, 0);
    }
}

void EmotionController::PlayPlayerEmotion(std::int32_t emotionId, std::int32_t index) { Play(false, emotionId, index); }

void EmotionController::PlayEnemyEmotion(std::int32_t emotionId, std::int32_t index) {
    // Returning before Play mutes the emote as well as hiding it.
    if (!IsShowEnemyEmotion) {
        return;
    }
    Play(true, emotionId, index);
}

void EmotionController::Play(bool isEnemy, std::int32_t emotionId, std::int32_t index) {
    const auto& bubbles = isEnemy ? EnemyEmotions : PlayerEmotions;
    // Checked first, so a bad index or an empty slot neither shows nor sounds.
    if (index < 0 || static_cast<std::size_t>(index) >= bubbles.size() || bubbles[static_cast<std::size_t>(index)] == nullptr) {
        return;
    }
    const Playback playback = Describe(emotionId);
    const auto& pictures = isEnemy ? EnemyEmotionSprites : PlayerEmotionSprites;
    std::string sprite;
    if (playback.Picture >= 0) {
        // With too few pictures the sprite name stays empty, but the bubble still plays.
        if (static_cast<std::size_t>(playback.Picture) < pictures.size()) {
            sprite = pictures[static_cast<std::size_t>(playback.Picture)];
        }
    } else {
        sprite = isEnemy ? EnemyTextBgSprite : PlayerTextBgSprite;
    }
    bubbles[static_cast<std::size_t>(index)]->Play(std::move(sprite), GetEmotionText(emotionId), playback.AnimationName);
    PlayEmotionSound(emotionId);
}

}  // namespace Modules::BattleView
