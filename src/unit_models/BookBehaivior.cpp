/*
 * Drives the chest book's look, animation and particles. Awake collects the parts from the model's
 * children, and Setup then applies the chest type to the sound parameter and the material, so it
 * needs those parts to be collected first. Afterwards the animations change the two alphas and
 * Update carries the changes to the renderers through one shared property block.
 */
#include "unit_models/BookBehaivior.h"

#include "platform/engine/GameObject.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>
#include <cmath>

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {
// The tolerance is 1e-6 for values up to 1 and grows with larger ones: at 100 it is 1e-4.
bool Approximately(float a, float b) { return std::abs(a - b) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f); }
}  // namespace

void BookBehaivior::Awake() {
    // What the scene editor would have wired: the model's own parts.
    _cachedAnimetor = GetGameObject().GetComponentInChildren<eng::Animator>(true);
    _animationSoundParameter = GetGameObject().GetComponentInChildren<AnimationSoundParameter>(true);
    // The lists are emptied first so that a repeated call cannot enter a part twice. Copies do not
    // take over these lists and collect their own children.
    _cachedRenderers.clear();
    for (auto* r : GetGameObject().GetComponentsInChildren<eng::MeshRenderer>(true)) _cachedRenderers.emplace_back(r);
    _cachedParticles.clear();
    for (auto* p : GetGameObject().GetComponentsInChildren<eng::ParticleSystem>(true)) _cachedParticles.emplace_back(p);
}

void BookBehaivior::Setup(int chestType) {
    if (auto* parameter = _animationSoundParameter.Get()) {
        parameter->Initialize();
        // Written after Initialize, so the chest type is the value that remains.
        parameter->Param = chestType;
    }
    SetupMaterial(chestType);
}

void BookBehaivior::SetupMaterial(int chestType) {
    // The block is refilled with both current alphas, so the renderers get the right values even
    // when Update sees no change. This path does not count as a push.
    _materialPropertyBlock.Clear();
    _materialPropertyBlock.SetFloat(BlendAlphaId, _ribbonAlpha);
    _materialPropertyBlock.SetFloat(TransparentAlphaId, _transparentAlpha);
    std::shared_ptr<eng::Material> material;
    if (auto* loader = ModelLoader::Instance()) material = loader->LoadBookMaterial(chestType);
    for (auto& ref : _cachedRenderers) {
        if (auto* r = ref.Get()) {
            r->SetSharedMaterial(material);
            r->SetPropertyBlock(_materialPropertyBlock);
        }
    }
}

void BookBehaivior::SetAnimationSoundParameter(int value) {
    if (auto* parameter = _animationSoundParameter.Get()) parameter->Param = value;
}

int BookBehaivior::GetAnimationSoundParameter() const {
    auto* parameter = _animationSoundParameter.Get();
    return parameter != nullptr ? parameter->Param : 0;
}

void BookBehaivior::PlayOpen() {
    if (auto* a = _cachedAnimetor.Get()) a->Play(OpenHash, 0);
}
void BookBehaivior::PlayClose() {
    if (auto* a = _cachedAnimetor.Get()) a->Play(CloseHash, 0);
}
void BookBehaivior::PlayTurn() {
    if (auto* a = _cachedAnimetor.Get()) {
        // Turn runs on both layers, each from time 0, so the two stay in step. Open and Close use
        // layer 0 only, Fall and End layer 1 only.
        a->Play(TurnHash, 0, 0);
        a->Play(TurnHash, 1, 0);
    }
}
void BookBehaivior::PlayFall() {
    if (auto* a = _cachedAnimetor.Get()) a->Play(FallHash, 1);
}
void BookBehaivior::PlayEnd() {
    if (auto* a = _cachedAnimetor.Get()) a->Play(EndHash, 1);
}

eng::ParticleSystem* BookBehaivior::FindParticle(std::string_view objectName) const {
    for (const auto& ref : _cachedParticles) {
        // With several systems of the same name, only the first one collected is found.
        if (auto* p = ref.Get(); p != nullptr && p->GetGameObject().Name() == objectName) return p;
    }
    return nullptr;
}

void BookBehaivior::OnParticlePlay(std::string_view objectName) {
    if (auto* p = FindParticle(objectName)) p->Play();
}

void BookBehaivior::OnParticleStop(std::string_view objectName) {
    if (auto* p = FindParticle(objectName)) p->Stop();
}

bool BookBehaivior::OnAnimationEvent(const eng::AnimationEvent& e) {
    if (e.functionName == "OnParticlePlay") OnParticlePlay(e.stringParameter);
    else if (e.functionName == "OnParticleStop") OnParticleStop(e.stringParameter);
    else return false;
    // The result says that the function name was known, even if no particle system has the given
    // name.
    return true;
}

void BookBehaivior::Push() {
    for (auto& ref : _cachedRenderers) {
        if (auto* r = ref.Get()) r->SetPropertyBlock(_materialPropertyBlock);
    }
    ++_pushCount;
}

void BookBehaivior::Update() {
    bool changed = false;
    // The comparison is with the value last written here, not with the previous frame, so slow
    // changes add up: steps of 4e-7 from 0 are passed on at the third, 1.2e-6.
    if (!Approximately(_ribbonAlpha, _lastRibbonAlpha)) {
        _materialPropertyBlock.SetFloat(BlendAlphaId, _ribbonAlpha);
        _lastRibbonAlpha = _ribbonAlpha;
        changed = true;
    }
    if (!Approximately(_transparentAlpha, _lastTransparentAlpha)) {
        _materialPropertyBlock.SetFloat(TransparentAlphaId, _transparentAlpha);
        _lastTransparentAlpha = _transparentAlpha;
        changed = true;
    }
    // One push covers both alphas when they change in the same frame.
    if (changed) Push();
}

}  // namespace Modules::UnitModels
