#pragma once
// The blurred picture of the screen behind a dialog. A capture camera, placed above the cameras
// whose picture it takes (depth 70 for dialogs, -7 for the battle result), runs only while a
// capture is asked for (or realtime blur is on). After it renders, its source is halved down to
// about the sample width, blurred by a two-pass material for a few iterations with growing
// offsets, and handed to each waiting subscriber once, as a new render texture it then owns.
// Without image-effect support or a shader the picture is only downsampled (to width / 8, at
// least 32) and not blurred.

#include "frame/ComponentSingleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Engine {
class SoftwareRenderer;
}

namespace Modules {

class BlurTexture : public Platform::Engine::Cloneable<BlurTexture, ComponentSingleton<BlurTexture>> {
public:
    enum class Mode : int { Normal = 0, Battle = 1 };
    using Callback = std::function<void(std::shared_ptr<Platform::Engine::RenderTexture>)>;

    static constexpr int NormalCameraDepth = 70;
    static constexpr int BattleCameraDepth = -7;
    // The blur pass reads its sample offsets from this vector.
    static constexpr const char* ParameterName = "_Parameter";

    // Per mode: the blur runs on a picture about 100 px wide; 3 / 10 px offsets over 2 iterations
    // smooth the dialog background without losing the screen's shapes.
    int _NormalSampleWidth = 100;
    float _NormalBlurSize = 3;
    int _NormalBlurIterations = 2;
    int _BattleSampleWidth = 100;
    float _BattleBlurSize = 3;
    int _BattleBlurIterations = 2;
    // The two-pass blur shader's name; empty: none.
    std::string _blurShader;
    // The capture camera on this object.
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _camera;

    BlurTexture() = default;
    BlurTexture(const BlurTexture& other);

    // Subscribes once; the picture arrives after the capture camera's next rendering.
    static void CaptureBlur(Callback onCapturedBlur, Mode mode);
    static void SetRealtimeBlur(bool enabled);
    static void SetCameraDepth(float depth);
    bool HaveEventHandler() const { return !_onCapturedBlur.empty(); }
    // The whole screen as an RGB texture, uploaded and no longer readable.
    static std::shared_ptr<Platform::Engine::Texture2D> CaptureTexture();

    // The next working size on the way from (w, h) to the target width: halved while at least
    // twice the target, then the target width with the source's proportions.
    static std::pair<int, int> NextSampleSize(int w, int h, int targetWidth, int sourceWidth, int sourceHeight);

    bool IsSupported() const { return _isSupported; }
    bool ValidMaterial() const { return _validMaterial; }
    const std::shared_ptr<Platform::Engine::Material>& BlurMaterial() const { return _blurMaterial; }

protected:
    void Start() override;
    void Update() override;
    void UserOnDestroy() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_camera); }

private:
    void OnRenderImage(const Platform::Engine::RenderTexture& source, Platform::Engine::RenderTexture& destination);
    // Blurs `source` into `destination`, or into a new render texture when it is null; returns it.
    std::shared_ptr<Platform::Engine::RenderTexture> Blur(const Platform::Engine::RenderTexture& source,
                                                          Platform::Engine::RenderTexture* destination);
    Platform::Engine::SoftwareRenderer& Renderer() const;

    std::shared_ptr<Platform::Engine::Material> _blurMaterial;
    bool _validMaterial = false;
    int _paramsID = Platform::Engine::Shader::PropertyToID(ParameterName);
    std::vector<Callback> _onCapturedBlur;
    bool _realtimeBlur = false;
    bool _isSupported = true;
    Mode _captureMode = Mode::Normal;
};

// Renders one model into a render texture with its own camera on the "Snapshot" layer.
class Snapshooter : public Platform::Engine::Cloneable<Snapshooter> {
public:
    static constexpr const char* LAYER_NAME = "Snapshot";

    // The held instance; else one in the loaded scenes; else a new one kept for the whole run.
    static Snapshooter* Instance();
    // `go` is drawn at `pos` and `rotation` with an orthographic camera of size `orthoSize`, then
    // put back where and on the layer it was.
    void TakeSnapshot(Platform::Engine::GameObject& go, Platform::Engine::Vector3 pos,
                      Platform::Engine::Quaternion rotation, std::shared_ptr<Platform::Engine::RenderTexture> renderTex,
                      float orthoSize);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Platform::Engine::ObjectRef<Platform::Engine::Camera> _cam;
    static inline Platform::Engine::ObjectRef<Snapshooter> _instance;
};

}  // namespace Modules
