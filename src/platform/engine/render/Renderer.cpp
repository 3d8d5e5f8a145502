/*
 * Keeps the engine's list of enabled renderers and works out what a painter needs of each: colour,
 * texture scale and offset, and world box. A colour comes from the shader's registered function if
 * there is one, then from the property block, then from the material. The registered functions are
 * shared by the whole process, while the list belongs to one engine.
 */
#include "platform/engine/render/Renderer.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Engine {

void Renderer::OnEnable() { GetEngine().Extension<RendererRegistry>()._renderers.push_back(this); }

void Renderer::OnDisable() {
    auto& list = GetEngine().Extension<RendererRegistry>()._renderers;
    // Closing the gap keeps the others in enable order, which settles ties between equal sorting
    // orders.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

namespace {
std::vector<std::pair<std::string, Shader::ColorFunction>>& ColorFunctions() {
    // Built at the first call, so registration also works during static initialization.
    static std::vector<std::pair<std::string, Shader::ColorFunction>> functions;
    return functions;
}
}  // namespace

void Shader::RegisterColorFunction(std::string_view shaderName, ColorFunction function) {
    for (auto& [name, f] : ColorFunctions()) {
        if (name == shaderName) {
            f = function;
            return;
        }
    }
    ColorFunctions().emplace_back(std::string(shaderName), function);
}

Shader::ColorFunction Shader::FindColorFunction(std::string_view shaderName) {
    for (const auto& [name, f] : ColorFunctions()) {
        if (name == shaderName) return f;
    }
    return nullptr;
}

Color Renderer::EffectiveColor() const {
    if (_material && !ColorFunctions().empty()) {
        // The function gets the block too, because its answer bypasses the block lookup below.
        if (auto f = Shader::FindColorFunction(_material->ShaderName())) return f(*_material, _block);
    }
    if (auto c = _block.FindColor(Material::ColorId)) {
        return *c;
    }
    return _material ? _material->GetColor(Material::ColorId) : Color::White();
}

Vector4 Renderer::EffectiveMainTexST() const {
    if (auto v = _block.FindVector(Material::MainTexStId)) {
        return *v;
    }
    return _material ? _material->GetVector(Material::MainTexStId) : Vector4{1, 1, 0, 0};
}

Bounds Renderer::WorldBounds() const {
    Bounds local = LocalBounds();
    Vector3 lo = local.Min();
    Vector3 hi = local.Max();
    const Transform& t = GetTransform();
    Vector3 wlo{};
    Vector3 whi{};
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the high x, y and z: i = 5 is (hi.x, lo.y, hi.z).
        Vector3 p = t.TransformPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        // Starting from zero would pull the world origin into the box.
        if (i == 0) {
            wlo = whi = p;
        }
        wlo = {std::min(wlo.x, p.x), std::min(wlo.y, p.y), std::min(wlo.z, p.z)};
        whi = {std::max(whi.x, p.x), std::max(whi.y, p.y), std::max(whi.z, p.z)};
    }
    return Bounds::FromMinMax(wlo, whi);
}

Bounds MeshRenderer::LocalBounds() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter != nullptr && filter->GetMesh() ? filter->GetMesh()->GetBounds() : Bounds{};
}

Bounds SpriteRenderer::LocalBounds() const {
    if (!_sprite) {
        return {};
    }
    return {{0, 0, 0}, {_sprite->rect.width / PixelsPerUnit, _sprite->rect.height / PixelsPerUnit, 0}};
}

}  // namespace Platform::Engine
