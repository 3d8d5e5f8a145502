#pragma once
// Emote bubbles of the battle screen. Ids 0 to 3 are picture emotes with a voice, 4 to 9 text
// emotes; an id from another player is outside input, so any other id shows an empty text
// balloon without sound instead of indexing the pictures.

#include "battle_view/BattleObject.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::BattleView {

// One bubble; the emote panel's animations land with the heads-up displays, until then it keeps
// what it was last asked to show.
class PlayEmotion : public Platform::Engine::Cloneable<PlayEmotion> {
public:
    void Play(std::string sprite, std::string text, std::string animationName) {
        Sprite = std::move(sprite);
        Text = std::move(text);
        AnimationName = std::move(animationName);
        ++PlayCount;
    }
    std::string Sprite;
    std::string Text;
    std::string AnimationName;
    int PlayCount = 0;
};

class EmotionController : public Platform::Engine::Cloneable<EmotionController, BattleObject> {
public:
    static constexpr std::int32_t PictureCount = 4;
    static constexpr std::int32_t LastTextId = 9;

    // What one emote id shows: a picture (its index, -1 for the text bubble), the text, the
    // bubble's animation state and the voice (empty for none).
    struct Playback {
        std::int32_t Picture = -1;
        std::string TextKey;
        std::string AnimationName;
        std::string SoundId;
    };
    static Playback Describe(std::int32_t emotionId);

    // Content: pictures by emote id 0 to 3, the text bubble's picture and the bubbles, per side.
    std::vector<std::string> PlayerEmotionSprites;
    std::vector<std::string> EnemyEmotionSprites;
    std::string PlayerTextBgSprite;
    std::string EnemyTextBgSprite;
    std::vector<PlayEmotion*> PlayerEmotions;
    std::vector<PlayEmotion*> EnemyEmotions;
    // The viewer wants to see the other side's emotes.
    bool IsShowEnemyEmotion = true;
    // The text of a text key ("Emotion_1".."Emotion_6"); unbound, the key itself.
    std::function<std::string(std::string_view key)> LocalizedText;

    void PlayPlayerEmotion(std::int32_t emotionId, std::int32_t index);
    void PlayEnemyEmotion(std::int32_t emotionId, std::int32_t index);
    std::string GetEmotionText(std::int32_t emotionId) const;
    void PlayEmotionSound(std::int32_t emotionId);

protected:
    void OnSetup() override {}
    void OnReSetup() override {}

private:
    void Play(bool isEnemy, std::int32_t emotionId, std::int32_t index);
};

}  // namespace Modules::BattleView
