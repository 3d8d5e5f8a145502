#include "platform/engine/render/SoftwareRenderer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Platform::Engine {

namespace {

constexpr const char* GreyscaleShader = "UI/Greyscale";
constexpr const char* DisabledShader = "UI/Disabled";
constexpr float DisabledBrightness = 0.5f;

Color Grey(Color c, float brightness) {
    float l = c.Grayscale() * brightness;
    return {l, l, l, c.a};
}

void BlendPixel(Bitmap& target, int x, int y, Color src) {
    if (src.a >= 1) {
        target.SetPixel(x, y, Color32::From(src));
        return;
    }
    Color dst = target.GetPixel(x, y).ToColor();
    float a = src.a + dst.a * (1 - src.a);
    Color out = a > 0 ? (Color{src.r, src.g, src.b, 0} * src.a + Color{dst.r, dst.g, dst.b, 0} * (dst.a * (1 - src.a))) * (1 / a)
                      : Color::Clear();
    out.a = a;
    target.SetPixel(x, y, Color32::From(out));
}

}  // namespace

const std::shared_ptr<Material>& Material::UIGreyscale() {
    static const auto m = std::make_shared<Material>(GreyscaleShader);
    return m;
}

const std::shared_ptr<Material>& Material::UIDisabled() {
    static const auto m = std::make_shared<Material>(DisabledShader);
    return m;
}

SoftwareRenderer::SoftwareRenderer(Engine& engine) : _engine(&engine) {
    _step = engine.RenderStep().Connect([this] { RenderFrame(); });
    RegisterShader(GreyscaleShader, [](const Material&, int, const Bitmap& src, float u, float v) {
        return Grey(src.SampleBilinear(u, v), 1);
    });
    RegisterShader(DisabledShader, [](const Material&, int, const Bitmap& src, float u, float v) {
        return Grey(src.SampleBilinear(u, v), DisabledBrightness);
    });
    _renderers.reserve(256);
    _graphics.reserve(256);
}

std::shared_ptr<RenderTexture> SoftwareRenderer::GetTemporary(int width, int height, bool depthBuffer) {
    ++_inUse;
    for (std::size_t i = 0; i < _pool.size(); ++i) {
        auto& t = _pool[i];
        if (t->Width() == width && t->Height() == height && t->HasDepthBuffer() == depthBuffer) {
            auto found = std::move(t);
            _pool[i] = std::move(_pool.back());
            _pool.pop_back();
            return found;
        }
    }
    return std::make_shared<RenderTexture>(width, height, depthBuffer);
}

void SoftwareRenderer::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) {
        return;
    }
    if (_inUse > 0) {
        --_inUse;
    }
    if (std::find(_pool.begin(), _pool.end(), texture) == _pool.end()) {
        _pool.push_back(texture);
    }
}

// The same sampling as Bitmap::SampleBilinear, on the bytes: no conversion to colours and back.
void SoftwareRenderer::Blit(const Bitmap& source, Bitmap& destination) {
    const int w = destination.Width();
    const int h = destination.Height();
    const int sw = source.Width();
    const int sh = source.Height();
    if (sw == 0 || sh == 0) {
        destination.Fill(Color32{0, 0, 0, 0});
        return;
    }
    const Color32* src = source.Pixels().data();
    Color32* dst = destination.Pixels().data();
    const float sx = static_cast<float>(sw) / static_cast<float>(w);
    const float sy = static_cast<float>(sh) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(sh - 1));
        int y0 = static_cast<int>(fy);
        int y1 = std::min(y0 + 1, sh - 1);
        float ty = fy - static_cast<float>(y0);
        const Color32* row0 = src + static_cast<std::ptrdiff_t>(y0) * sw;
        const Color32* row1 = src + static_cast<std::ptrdiff_t>(y1) * sw;
        Color32* out = dst + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(sw - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, sw - 1);
            float tx = fx - static_cast<float>(x0);
            float w00 = (1 - tx) * (1 - ty);
            float w10 = tx * (1 - ty);
            float w01 = (1 - tx) * ty;
            float w11 = tx * ty;
            auto mix = [&](std::uint8_t Color32::*c) {
                float v = w00 * static_cast<float>(row0[x0].*c) + w10 * static_cast<float>(row0[x1].*c) +
                          w01 * static_cast<float>(row1[x0].*c) + w11 * static_cast<float>(row1[x1].*c);
                return static_cast<std::uint8_t>(std::min(255.0f, v + 0.5f));
            };
            out[x] = Color32{mix(&Color32::r), mix(&Color32::g), mix(&Color32::b), mix(&Color32::a)};
        }
    }
}

void SoftwareRenderer::Blit(const Bitmap& source, Bitmap& destination, const Material& material, int pass) const {
    auto it = _shaders.find(material.ShaderName());
    if (it == _shaders.end()) {
        Blit(source, destination);
        return;
    }
    const int w = destination.Width();
    const int h = destination.Height();
    for (int y = 0; y < h; ++y) {
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            destination.SetPixel(x, y, Color32::From(it->second(material, pass, source, u, v)));
        }
    }
}

void SoftwareRenderer::ReadScreenPixels(Texture2D& destination, Rect source, int x, int y) const {
    const int sx = static_cast<int>(source.x);
    const int sy = static_cast<int>(source.y);
    const int w = static_cast<int>(source.width);
    const int h = static_cast<int>(source.height);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int px = sx + i;
            int py = sy + j;
            int dx = x + i;
            int dy = y + j;
            if (px < 0 || py < 0 || px >= _screen.Width() || py >= _screen.Height() || dx < 0 || dy < 0 ||
                dx >= destination.Width() || dy >= destination.Height()) {
                continue;
            }
            Color32 c = _screen.GetPixel(px, py);
            if (destination.format == TextureFormat::RGB24) {
                c.a = 255;
            }
            destination.SetPixel(dx, dy, c);
        }
    }
}

void SoftwareRenderer::FillRect(Bitmap& target, float x0, float y0, float x1, float y1, Color c, const Bitmap* texture,
                                Rect uv) {
    int ix0 = std::max(0, static_cast<int>(std::ceil(std::min(x0, x1) - 0.5f)));
    int iy0 = std::max(0, static_cast<int>(std::ceil(std::min(y0, y1) - 0.5f)));
    int ix1 = std::min(target.Width(), static_cast<int>(std::ceil(std::max(x0, x1) - 0.5f)));
    int iy1 = std::min(target.Height(), static_cast<int>(std::ceil(std::max(y0, y1) - 0.5f)));
    float w = std::fabs(x1 - x0);
    float h = std::fabs(y1 - y0);
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            Color px = c;
            if (texture != nullptr && w > 0 && h > 0) {
                float u = uv.x + uv.width * ((static_cast<float>(x) + 0.5f - std::min(x0, x1)) / w);
                float v = uv.y + uv.height * ((static_cast<float>(y) + 0.5f - std::min(y0, y1)) / h);
                px = texture->SampleBilinear(u, v) * c;
            }
            BlendPixel(target, x, y, px);
        }
    }
}

void SoftwareRenderer::DrawCanvas(const Canvas& canvas, const Camera* camera, Bitmap& target) {
    _graphics.clear();
    canvas.CollectGraphics(_graphics);
    for (Graphic* g : _graphics) {
        RectTransform* rect = g->GetRectTransform();
        if (rect == nullptr) {
            continue;
        }
        auto corners = rect->GetWorldCorners();
        float x0 = 1e30f;
        float y0 = 1e30f;
        float x1 = -1e30f;
        float y1 = -1e30f;
        for (const Vector3& c : corners) {
            Vector3 s = camera != nullptr ? camera->WorldToScreenPoint(c) : c;
            x0 = std::min(x0, s.x);
            y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x);
            y1 = std::max(y1, s.y);
        }
        Color color = g->GetColor();
        color.a = g->EffectiveAlpha();
        if (const auto& m = g->GetMaterial()) {
            if (m->ShaderName() == GreyscaleShader) {
                color = Grey(color, 1);
            } else if (m->ShaderName() == DisabledShader) {
                color = Grey(color, DisabledBrightness);
            }
        }
        const Bitmap* texture = nullptr;
        Rect uv{0, 0, 1, 1};
        if (auto* raw = dynamic_cast<RawImage*>(g)) {
            texture = raw->Texture().get();
            uv = raw->UvRect();
        } else if (auto* image = dynamic_cast<Image*>(g); image != nullptr && image->GetSprite() && image->GetSprite()->texture) {
            const Sprite& sp = *image->GetSprite();
            texture = sp.texture.get();
            float tw = static_cast<float>(texture->Width());
            float th = static_cast<float>(texture->Height());
            uv = {sp.rect.x / tw, sp.rect.y / th, sp.rect.width / tw, sp.rect.height / th};
            if (image->Type() == ImageType::Filled) {
                x1 = x0 + (x1 - x0) * image->FillAmount();  // horizontal fill from the left
                uv.width *= image->FillAmount();
            }
        } else if (auto* plain = dynamic_cast<Image*>(g); plain != nullptr && plain->Type() == ImageType::Filled) {
            x1 = x0 + (x1 - x0) * plain->FillAmount();
        }
        FillRect(target, x0, y0, x1, y1, color, texture, uv);
    }
}

void SoftwareRenderer::DrawScene(Camera& camera, Bitmap& target) {
    _renderers.clear();
    for (Renderer* r : _engine->Extension<RendererRegistry>().Renderers()) {
        if (camera.SeesLayer(r->GetGameObject().Layer())) {
            _renderers.push_back(r);
        }
    }
    // Insertion sort: stable without the buffer a library stable sort allocates, and quick on the
    // nearly sorted lists of a frame.
    for (std::size_t i = 1; i < _renderers.size(); ++i) {
        Renderer* r = _renderers[i];
        std::size_t j = i;
        for (; j > 0 && _renderers[j - 1]->SortingOrder() > r->SortingOrder(); --j) {
            _renderers[j] = _renderers[j - 1];
        }
        _renderers[j] = r;
    }
    for (Renderer* r : _renderers) {
        if (auto* mf = r->GetComponent<MeshFilter>(); mf != nullptr && mf->GetMesh()) {
            mf->GetMesh()->UploadIfDirty();
        }
        Bounds b = r->WorldBounds();
        Vector3 lo = b.Min();
        Vector3 hi = b.Max();
        float x0 = 1e30f;
        float y0 = 1e30f;
        float x1 = -1e30f;
        float y1 = -1e30f;
        for (int i = 0; i < 8; ++i) {
            Vector3 s = camera.WorldToScreenPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
            x0 = std::min(x0, s.x);
            y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x);
            y1 = std::max(y1, s.y);
        }
        Color c = r->EffectiveColor();
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
            c = c * sprite->GetColor();
        }
        FillRect(target, x0, y0, x1, y1, c, nullptr, {});
    }
    for (Canvas* canvas : _engine->Extension<CanvasRegistry>().Canvases()) {
        if (canvas->IsRootCanvas() && canvas->WorldCamera() == &camera && camera.SeesLayer(canvas->GetGameObject().Layer())) {
            DrawCanvas(*canvas, &camera, target);
        }
    }
}

void SoftwareRenderer::RenderCamera(Camera& camera) {
    const Device& d = _engine->GetDevice();
    if (!camera.TargetTexture() && (_screen.Width() != d.ScreenWidth() || _screen.Height() != d.ScreenHeight())) {
        _screen.Resize(d.ScreenWidth(), d.ScreenHeight());
    }
    RenderTexture& target = camera.TargetTexture() ? *camera.TargetTexture() : _screen;
    const Color32 clear = Color32::From(camera.BackgroundColor());
    if (camera.GetPostRender()) {
        auto source = GetTemporary(target.Width(), target.Height(), target.HasDepthBuffer());
        source->Pixels() = target.Pixels();  // what the lower-depth cameras left
        if (camera.ClearFlags() == CameraClearFlags::SolidColor) {
            source->Fill(clear);
        }
        DrawScene(camera, *source);
        camera.GetPostRender()(*source, target);
        ReleaseTemporary(source);
    } else {
        if (camera.ClearFlags() == CameraClearFlags::SolidColor) {
            target.Fill(clear);
        }
        DrawScene(camera, target);
    }
    ++camera._renderCount;
    camera.Rendered().Invoke(camera);
}

void SoftwareRenderer::RenderFrame() {
    const Device& d = _engine->GetDevice();
    if (_screen.Width() != d.ScreenWidth() || _screen.Height() != d.ScreenHeight()) {
        _screen.Resize(d.ScreenWidth(), d.ScreenHeight());
    }
    for (Camera* camera : _engine->Extension<CameraRegistry>().ByDepth()) {
        RenderCamera(*camera);
    }
    for (Canvas* canvas : _engine->Extension<CanvasRegistry>().Canvases()) {
        if (canvas->IsRootCanvas() && canvas->WorldCamera() == nullptr) {
            DrawCanvas(*canvas, nullptr, _screen);
        }
    }
    ++_frames;
}

}  // namespace Platform::Engine
