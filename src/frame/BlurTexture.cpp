/*
 * Produces blurred pictures of what a camera renders, shows a bitmap on an overlay image, and
 * renders single objects into a texture. A blur request queues a callback and enables the camera;
 * the camera's post-render hook then shrinks and blurs the frame, hands the result to the queued
 * callbacks, and a later Update switches the camera off again unless realtime blur is on. Start
 * must have installed that hook before a request can be served. Snapshots are separate: they use
 * their own camera, which is enabled just for the one render.
 */
#include "frame/BlurTexture.h"

#include "frame/CapturedTexture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/SoftwareRenderer.h"

#include <algorithm>

namespace Modules {

namespace eng = Platform::Engine;

// ---- CapturedTexture

void CapturedTexture::SetAlpha(float alpha) {
    if (alpha == _alpha) {
        return;
    }
    _alpha = alpha;
    Refresh();
}

void CapturedTexture::SetTexture(std::shared_ptr<eng::Bitmap> texture) {
    if (texture == _texture) {
        return;
    }
    _texture = std::move(texture);
    Refresh();
}

// Pushes texture and alpha to the overlay together, so the setters may be called in either order.
// Without a texture the overlay is disabled, and an alpha of exactly 0 disables it as well.
void CapturedTexture::Refresh() {
    eng::RawImage* overlay = BackgroundImageOverlay.Get();
    if (overlay == nullptr) {
        return;
    }
    if (!_texture) {
        overlay->SetEnabled(false);
        return;
    }
    overlay->SetTexture(_texture);
    overlay->SetEnabled(_alpha != 0);
    overlay->SetColor(eng::Color{1, 1, 1, _alpha});
}

// ---- BlurTexture

BlurTexture::BlurTexture(const BlurTexture& other)
    : Cloneable(other),
      _NormalSampleWidth(other._NormalSampleWidth),
      _NormalBlurSize(other._NormalBlurSize),
      _NormalBlurIterations(other._NormalBlurIterations),
      _BattleSampleWidth(other._BattleSampleWidth),
      _BattleBlurSize(other._BattleBlurSize),
      _BattleBlurIterations(other._BattleBlurIterations),
      _blurShader(other._blurShader),
      _camera(other._camera) {}

eng::SoftwareRenderer& BlurTexture::Renderer() const { return GetEngine().Extension<eng::SoftwareRenderer>(); }

void BlurTexture::Start() {
    _isSupported = Renderer().SupportsImageEffects();
    if (_isSupported && !_blurShader.empty()) {
        // A restart with the same shader keeps the existing material; a changed shader name builds
        // a new one.
        if (!_blurMaterial || _blurMaterial->ShaderName() != _blurShader) {
            _blurMaterial = std::make_shared<eng::Material>(_blurShader);
        }
    } else {
        // An empty shader name is treated like missing image effect support: Blur then only
        // resamples.
        _isSupported = false;
        _blurMaterial.reset();
    }
    _validMaterial = _isSupported;
    if (eng::Camera* camera = _camera.Get()) {
        // The hook captures this, so UserOnDestroy has to clear it before the object goes away.
        camera->SetPostRender([this](const eng::RenderTexture& source, eng::RenderTexture& destination) {
            OnRenderImage(source, destination);
        });
        camera->SetEnabled(false);
    }
}

void BlurTexture::UserOnDestroy() {
    if (eng::Camera* camera = _camera.Get()) {
        camera->SetPostRender(nullptr);
    }
}

void BlurTexture::Update() {
    eng::Camera* camera = _camera.Get();
    // The camera stays on while a callback is waiting, including one queued from inside another
    // callback during the last render.
    if (camera != nullptr && camera->Enabled() && _onCapturedBlur.empty() && !_realtimeBlur) {
        camera->SetEnabled(false);
    }
}

// Without an instance the callback is dropped and not called. The mode is one shared field, so
// when several requests wait for the same frame, the last caller's mode decides the blur for them
// all.
void BlurTexture::CaptureBlur(Callback onCapturedBlur, Mode mode) {
    BlurTexture* self = Instance();
    if (self == nullptr) {
        return;
    }
    self->_onCapturedBlur.push_back(std::move(onCapturedBlur));
    self->_captureMode = mode;
    if (eng::Camera* camera = self->_camera.Get()) {
        camera->SetEnabled(true);
        camera->SetDepth(mode == Mode::Battle ? BattleCameraDepth : NormalCameraDepth);
    }
}

void BlurTexture::SetRealtimeBlur(bool enabled) {
    BlurTexture* self = Instance();
    if (self == nullptr) {
        return;
    }
    self->_realtimeBlur = enabled;
    if (eng::Camera* camera = self->_camera.Get()) {
        // Switching realtime blur off must not cancel captures still waiting for a frame.
        camera->SetEnabled(enabled || self->HaveEventHandler());
    }
}

void BlurTexture::SetCameraDepth(float depth) {
    BlurTexture* self = Instance();
    if (eng::Camera* camera = self != nullptr ? self->_camera.Get() : nullptr) {
        camera->SetDepth(depth);
    }
}

std::shared_ptr<eng::Texture2D> BlurTexture::CaptureTexture() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    const int w = engine->GetDevice().ScreenWidth();
    const int h = engine->GetDevice().ScreenHeight();
    auto texture = std::make_shared<eng::Texture2D>(w, h, eng::TextureFormat::RGB24);
    engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(
        *texture, eng::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    texture->Apply(true);
    return texture;
}

std::pair<int, int> BlurTexture::NextSampleSize(int w, int h, int targetWidth, int sourceWidth, int sourceHeight) {
    // Halves until another halving would fall below the target, then lands on it exactly. For a
    // 1920x1080 source and target 256 the steps are 960x540, 480x270, and then, as 480 < 512,
    // 256x144. The last height comes from the source's proportions, so rounding from the halvings
    // does not add up. A source narrower than the target is scaled up in one step.
    if (w < targetWidth * 2) {
        return {targetWidth, sourceWidth > 0 ? targetWidth * sourceHeight / sourceWidth : h};
    }
    return {w >> 1, h >> 1};
}

void BlurTexture::OnRenderImage(const eng::RenderTexture& source, eng::RenderTexture& destination) {
    if (!_onCapturedBlur.empty()) {
        // One picture is made and shared by every callback served in this frame.
        std::shared_ptr<eng::RenderTexture> picture = Blur(source, nullptr);
        // Each subscription is served by one capture; one made inside a callback waits for the next.
        std::vector<Callback> served = std::move(_onCapturedBlur);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before
        // callbacks may append to it.
        _onCapturedBlur.clear();
        for (Callback& callback : served) {
            callback(picture);
        }
    }
    if (!_realtimeBlur) {
        eng::SoftwareRenderer::Blit(source, destination);
    } else {
        Blur(source, &destination);
    }
}

std::shared_ptr<eng::RenderTexture> BlurTexture::Blur(const eng::RenderTexture& source, eng::RenderTexture* destination) {
    const bool battle = _captureMode == Mode::Battle;
    const int sampleWidth = battle ? _BattleSampleWidth : _NormalSampleWidth;
    const float blurSize = battle ? _BattleBlurSize : _NormalBlurSize;
    const int iterations = battle ? _BattleBlurIterations : _NormalBlurIterations;
    eng::SoftwareRenderer& renderer = Renderer();

    // Without a usable material the width drops to an eighth, so 512 becomes 64, and the coarser
    // resampling has to stand in for the blur passes. The floor of 32 applies in both cases.
    const int target = std::max(_validMaterial ? sampleWidth : sampleWidth >> 3, 32);
    int w = source.Width();
    int h = source.Height();
    std::shared_ptr<eng::RenderTexture> work;
    // The loop below does not run when the width already matches, so the copy is made here; the
    // later steps need work to be set.
    if (w == target) {
        work = renderer.GetTemporary(target, h);
        eng::SoftwareRenderer::Blit(source, *work);
    }
    while (w != target) {
        const auto [nw, nh] = NextSampleSize(w, h, target, source.Width(), source.Height());
        std::shared_ptr<eng::RenderTexture> next = renderer.GetTemporary(nw, nh);
        // The first step reads the source, later ones the previous temporary, which can be
        // released only after this copy.
        eng::SoftwareRenderer::Blit(work ? static_cast<const eng::Bitmap&>(*work) : source, *next);
        if (work) {
            renderer.ReleaseTemporary(work);
        }
        work = std::move(next);
        w = nw;
        h = nh;
    }
    std::shared_ptr<eng::RenderTexture> made;
    if (destination == nullptr) {
        // The picture given to callbacks is a texture of its own rather than a renderer temporary,
        // so it can outlive this call. With a destination supplied, the function returns null.
        made = std::make_shared<eng::RenderTexture>(w, h, false);
        destination = made.get();
    }
    if (_validMaterial && _blurMaterial) {
        for (int i = 0; i < iterations; ++i) {
            // Each iteration samples one unit further out: a blur size of 3 gives offsets 0.3, 1.3
            // and 2.3.
            const float offset = blurSize / 10.0f + static_cast<float>(i);
            _blurMaterial->SetVector(_paramsID, eng::Vector4{offset, -offset, 0, 0});
            std::shared_ptr<eng::RenderTexture> vertical = renderer.GetTemporary(w, h);
            renderer.Blit(*work, *vertical, *_blurMaterial, 0);
            // Each input is returned once its pass has been drawn, so an iteration holds at most
            // two temporaries.
            renderer.ReleaseTemporary(work);
            std::shared_ptr<eng::RenderTexture> horizontal = renderer.GetTemporary(w, h);
            renderer.Blit(*vertical, *horizontal, *_blurMaterial, 1);
            renderer.ReleaseTemporary(vertical);
            work = std::move(horizontal);
        }
    }
    eng::SoftwareRenderer::Blit(*work, *destination);
    renderer.ReleaseTemporary(work);
    return made;
}

// ---- Snapshooter

Snapshooter* Snapshooter::Instance() {
    // Looks for the held instance first, then for one already in the engine, and creates an object
    // only when both fail. Returns null without an engine.
    if (Snapshooter* held = _instance.Get()) {
        return held;
    }
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    if (Snapshooter* found = engine->FindObjectOfType<Snapshooter>()) {
        _instance = found;
        return found;
    }
    eng::GameObject& object = engine->CreateGameObject("Snapshooter (Not Saved)");
    // The camera goes on first so that Awake finds it instead of adding another.
    object.AddComponent<eng::Camera>();
    _instance = &object.AddComponent<Snapshooter>();
    return _instance.Get();
}

void Snapshooter::Awake() {
    _instance = this;
    eng::Camera* camera = GetComponent<eng::Camera>();
    if (camera == nullptr) {
        camera = &GetGameObject().AddComponent<eng::Camera>();
    }
    _cam = camera;
    const int layer = GetEngine().NameToLayer(LAYER_NAME);
    // An unknown layer gives mask 0, which selects no layer; it also keeps the shift within 32
    // bits. Layer 5 gives 0x20.
    camera->SetCullingMask(layer >= 0 && layer < 32 ? (1u << layer) : 0u);
    camera->SetClearFlags(eng::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(eng::Color{1, 1, 1, 0});
    camera->SetOrthographic(true);
    camera->SetEnabled(false);
}

void Snapshooter::OnDestroy() {
    // Another instance may have taken over the slot in its Awake, so only the current holder
    // clears it.
    if (_instance.Get() == this) {
        _instance = nullptr;
    }
}

namespace {
// Covers the whole subtree, because the snapshot camera's mask admits a single layer.
void SetLayerRecursively(eng::GameObject& object, int layer) {
    object.SetLayer(layer);
    for (eng::Transform* child : object.GetTransform().Children()) {
        SetLayerRecursively(child->GetGameObject(), layer);
    }
}
}  // namespace

// The given position and rotation are applied to the object, not to the camera. The object's own
// placement is read before it is overwritten and put back after the render, which must finish
// before Render returns.
void Snapshooter::TakeSnapshot(eng::GameObject& go, eng::Vector3 pos, eng::Quaternion rotation,
                               std::shared_ptr<eng::RenderTexture> renderTex, float orthoSize) {
    eng::Camera* camera = _cam.Get();
    if (camera == nullptr) {
        return;
    }
    const int layer = go.Layer();
    eng::Transform& t = go.GetTransform();
    const eng::Vector3 position = t.Position();
    const eng::Quaternion turned = t.Rotation();
    SetLayerRecursively(go, GetEngine().NameToLayer(LAYER_NAME));
    t.SetPosition(pos);
    t.SetRotation(rotation);
    camera->SetOrthographicSize(orthoSize);
    camera->SetEnabled(true);
    camera->SetTargetTexture(std::move(renderTex));
    camera->Render();
    // Detaching the target leaves the camera without a reference to the caller's texture.
    camera->SetTargetTexture(nullptr);
    camera->SetEnabled(false);
    SetLayerRecursively(go, layer);
    t.SetPosition(position);
    t.SetRotation(turned);
}

}  // namespace Modules
