/*
 * Shows emotions in bubbles for both sides and plays their voices. Describe alone maps an id to
 * its picture, text key, animation and sound, and captions, playback and voices all go through it.
 * Play then picks the bubble by side and index, and the bubble hides itself from its own Update
 * once its animation has run. OnSetup loads the enemy-emotion setting, which gates only the
 * enemy's path.
 */
#include "battle_view/hud/EmotionController.h"

#include "audio/AudioEvent.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/scene/BattleSceneUtilities.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <array>

namespace Modules::BattleView {

namespace {
// Indexed by picture id, so the order has to match the picture lists.
constexpr std::array<std::string_view, EmotionController::PictureCount> Voices{"GladVoice0", "SmileVoice0", "AngryVoice0",
                                                                              "CryVoice0"};
// Text ids start right after the picture ids, so changing the number of pictures shifts every text
// id.
constexpr std::int32_t FirstTextId = EmotionController::PictureCount;
}  // namespace

void PlayEmotion::Play(std::string sprite, std::string text, std::string animationName) {
    // An empty sprite name means there is nothing to show, and whatever the bubble is showing
    // stays untouched.
    if (sprite.empty()) {
        return;
    }
    if (Platform::Engine::Image* image = EmotionImage.Get()) {
        auto picture = std::make_shared<Platform::Engine::Sprite>();
        picture->name = sprite;
        // The native size: a picture without pixels keeps the scene's size.
        if (Platform::Engine::RectTransform* rect = image->GetRectTransform(); rect != nullptr && picture->rect.width > 0) {
            rect->SetSizeDelta({picture->rect.width, picture->rect.height});
        }
        image->SetSprite(std::move(picture));
    }
    if (Platform::Engine::Text* label = EmotionText.Get()) {
        label->SetText(text);
    }
    if (Platform::Engine::Animator* animator = EmotionAnimator.Get()) {
        // Starting at time 0 lets a repeated emotion play from its beginning, and gives Update a
        // fresh run to measure.
        animator->Play(animationName, -1, 0);
    }
    Show(true);
    // The strings are moved only now, because the widgets and the animator above still read them.
    Sprite = std::move(sprite);
    Text = std::move(text);
    AnimationName = std::move(animationName);
    ++PlayCount;
}

void PlayEmotion::Show(bool shown) {
    _showing = shown;
    if (Platform::Engine::Image* image = EmotionImage.Get()) {
        image->SetEnabled(shown);
    }
    if (Platform::Engine::Text* label = EmotionText.Get()) {
        label->SetEnabled(shown);
    }
}

void PlayEmotion::Update() {
    const Platform::Engine::Animator* animator = EmotionAnimator.Get();
    // A normalized time of 1 means the state has played through once. Show(false) clears _showing,
    // so the hiding happens once per playback.
    if (_showing && animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1) {
        Show(false);
    }
}

void EmotionController::OnSetup() {
    if (BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance()) {
        if (Platform::Engine::GameObject* button = emotionBotton.Get()) {
            button->SetActive(BattleSceneUtilities::IsShowEmotionButton(*manager));
        }
    }
    // A caption's place in the list decides its id: the first shows the first text emotion. Places
    // past the last text id get an empty caption.
    for (std::size_t i = 0; i < EmotionCaption.size(); ++i) {
        if (Platform::Engine::Text* caption = EmotionCaption[i].Get()) {
            caption->SetText(GetEmotionText(static_cast<std::int32_t>(i) + FirstTextId));
        }
    }
    IsShowEnemyEmotion = BattleHudServices::ShowEnemyEmotionSetting();
    // Cleared before connecting, so that a repeated setup does not pile up connections.
    _toggleConnections.clear();
    for (const auto& ref : ShowEmotionToggle) {
        Platform::Engine::Toggle* toggle = ref.Get();
        if (toggle == nullptr) {
            continue;
        }
        // An inactive toggle is not set to the setting here, but it is still connected below.
        if (toggle->GetGameObject().ActiveInHierarchy()) {
            toggle->SetIsOn(IsShowEnemyEmotion, false);
        }
        _toggleConnections.push_back(toggle->OnValueChanged().Connect([this](bool isOn) { OnValueChanged(isOn); }));
    }
}

// Picture ids get an animation and a voice, text ids a key and the shared text animation. Names
// count from 1 while ids count from 0: id 0 gives "ShowEmotionEmoji_1" with
// "Se_Battle_GladVoice0", and the first text id gives "Emotion_1". An id outside both ranges still
// gets the text animation, but no key.
EmotionController::Playback EmotionController::Describe(std::int32_t emotionId) {
    Playback playback;
    if (emotionId >= 0 && emotionId < PictureCount) {
        playback.Picture = emotionId;
        playback.AnimationName = "ShowEmotionEmoji_" + std::to_string(emotionId + 1);
        playback.SoundId = "Se_Battle_" + std::string(Voices[static_cast<std::size_t>(emotionId)]);
        return playback;
    }
    playback.AnimationName = "ShowEmotionText";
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
    // A LocalizedText function, when set, takes precedence over the HUD service.
    return LocalizedText ? LocalizedText(playback.TextKey) : BattleHudServices::GetText(playback.TextKey);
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
    // With the setting off, neither the bubble nor the voice is played.
    if (!IsShowEnemyEmotion) {
        return;
    }
    Play(true, emotionId, index);
}

void EmotionController::Play(bool isEnemy, std::int32_t emotionId, std::int32_t index) {
    const auto& bubbles = isEnemy ? EnemyEmotions : PlayerEmotions;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<std::size_t>(index) >= bubbles.size() || bubbles[static_cast<std::size_t>(index)] == nullptr) {
        return;
    }
    const Playback playback = Describe(emotionId);
    const auto& pictures = isEnemy ? EnemyEmotionSprites : PlayerEmotionSprites;
    std::string sprite;
    if (playback.Picture >= 0) {
        // A picture missing from the side's list leaves the name empty, and the bubble ignores an
        // empty name.
        if (static_cast<std::size_t>(playback.Picture) < pictures.size()) {
            sprite = pictures[static_cast<std::size_t>(playback.Picture)];
        }
    } else {
        sprite = isEnemy ? EnemyTextBgSprite : PlayerTextBgSprite;
    }
    // For a picture id the text is empty, which clears a label left by an earlier text emotion.
    bubbles[static_cast<std::size_t>(index)]->Play(std::move(sprite), GetEmotionText(emotionId), playback.AnimationName);
    PlayEmotionSound(emotionId);
}

}  // namespace Modules::BattleView
