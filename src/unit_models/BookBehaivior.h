#pragma once
// The chest book model of the chest reveal: loads the material of the chest type, plays the
// book's states, keeps its two animated alphas in the materials (pushed only when one changed)
// and plays or stops its particle systems from animation events.

#include "audio/AnimationSoundBehaviour.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"

#include <vector>

namespace Modules::UnitModels {

class BookBehaivior : public Platform::Engine::Cloneable<BookBehaivior>, public Platform::Engine::IAnimationEventReceiver {
public:
    static constexpr int FallHash = Platform::Engine::Animator::StringToHash("Fall");
    static constexpr int OpenHash = Platform::Engine::Animator::StringToHash("Open");
    static constexpr int CloseHash = Platform::Engine::Animator::StringToHash("Close");
    static constexpr int TurnHash = Platform::Engine::Animator::StringToHash("Turn");
    static constexpr int EndHash = Platform::Engine::Animator::StringToHash("End");
    static constexpr int BlendAlphaId = Platform::Engine::Shader::PropertyToID("_BlendAlpha");
    static constexpr int TransparentAlphaId = Platform::Engine::Shader::PropertyToID("_TransparentAlpha");

    // Driven by the book's animations.
    float _ribbonAlpha = 0;
    float _transparentAlpha = 1;

    BookBehaivior() = default;
    BookBehaivior(const BookBehaivior& other)
        : Cloneable(other), _ribbonAlpha(other._ribbonAlpha), _transparentAlpha(other._transparentAlpha) {}

    void Setup(int chestType);
    void SetupMaterial(int chestType);
    void SetAnimationSoundParameter(int value);
    int GetAnimationSoundParameter() const;
    void PlayOpen();
    void PlayClose();
    void PlayTurn();
    void PlayFall();
    void PlayEnd();
    void OnParticlePlay(std::string_view objectName);
    void OnParticleStop(std::string_view objectName);
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

    // How often the block went to the renderers (for tests).
    int PushCount() const { return _pushCount; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Push();
    Platform::Engine::ParticleSystem* FindParticle(std::string_view objectName) const;

    Platform::Engine::ObjectRef<Platform::Engine::Animator> _cachedAnimetor;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Renderer>> _cachedRenderers;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::ParticleSystem>> _cachedParticles;
    Platform::Engine::ObjectRef<AnimationSoundParameter> _animationSoundParameter;
    Platform::Engine::MaterialPropertyBlock _materialPropertyBlock;
    float _lastRibbonAlpha = 0;
    float _lastTransparentAlpha = 1;
    int _pushCount = 0;
};

}  // namespace Modules::UnitModels
