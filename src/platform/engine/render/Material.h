#pragma once
// Materials: a shader name, a main texture and vector and colour properties keyed by property id
// (a hash of the property's name). A property block holds per-renderer overrides of the same
// properties without copying the material.

#include "platform/engine/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Engine {

class Bitmap;

namespace Shader {
// Stable for a name and computable at compile time.
constexpr int PropertyToID(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return static_cast<int>(h);
}
}  // namespace Shader

// Colours and vectors by property id, in the order first set.
class PropertySet {
public:
    void SetColor(int id, Color c) { Put(_colors, id, c); }
    void SetVector(int id, Vector4 v) { Put(_vectors, id, v); }
    void SetFloat(int id, float f) { Put(_floats, id, f); }
    std::optional<Color> FindColor(int id) const { return Find(_colors, id); }
    std::optional<Vector4> FindVector(int id) const { return Find(_vectors, id); }
    std::optional<float> FindFloat(int id) const { return Find(_floats, id); }
    bool IsEmpty() const { return _colors.empty() && _vectors.empty() && _floats.empty(); }
    void Clear() {
        _colors.clear();
        _vectors.clear();
        _floats.clear();
    }

private:
    template <class T>
    static void Put(std::vector<std::pair<int, T>>& list, int id, T v) {
        for (auto& [k, value] : list) {
            if (k == id) {
                value = v;
                return;
            }
        }
        list.emplace_back(id, v);
    }
    template <class T>
    static std::optional<T> Find(const std::vector<std::pair<int, T>>& list, int id) {
        for (const auto& [k, value] : list) {
            if (k == id) {
                return value;
            }
        }
        return std::nullopt;
    }
    std::vector<std::pair<int, Color>> _colors;
    std::vector<std::pair<int, Vector4>> _vectors;
    std::vector<std::pair<int, float>> _floats;
};

class Material {
public:
    static constexpr int ColorId = Shader::PropertyToID("_Color");
    static constexpr int MainTexStId = Shader::PropertyToID("_MainTex_ST");

    explicit Material(std::string shaderName) : _shaderName(std::move(shaderName)) {}
    const std::string& ShaderName() const { return _shaderName; }
    void SetShaderName(std::string name) { _shaderName = std::move(name); }
    const std::shared_ptr<Bitmap>& MainTexture() const { return _mainTexture; }
    void SetMainTexture(std::shared_ptr<Bitmap> t) { _mainTexture = std::move(t); }

    // "_Color" when unset is white; other colours and vectors read zero when unset.
    Color GetColor(int id) const { return _properties.FindColor(id).value_or(id == ColorId ? Color::White() : Color::Clear()); }
    void SetColor(int id, Color c) { _properties.SetColor(id, c); }
    void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
    Vector4 GetVector(int id) const { return _properties.FindVector(id).value_or(id == MainTexStId ? Vector4{1, 1, 0, 0} : Vector4{}); }
    void SetVector(int id, Vector4 v) { _properties.SetVector(id, v); }
    void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
    float GetFloat(int id) const { return _properties.FindFloat(id).value_or(0); }
    void SetFloat(int id, float f) { _properties.SetFloat(id, f); }
    bool HasColor(int id) const { return _properties.FindColor(id).has_value(); }
    // Textures other than the main one ("_MatCap"); null when unset.
    std::shared_ptr<Bitmap> GetTexture(int id) const {
        for (const auto& [k, t] : _textures) {
            if (k == id) return t;
        }
        return nullptr;
    }
    void SetTexture(int id, std::shared_ptr<Bitmap> t) {
        for (auto& [k, value] : _textures) {
            if (k == id) {
                value = std::move(t);
                return;
            }
        }
        _textures.emplace_back(id, std::move(t));
    }
    const PropertySet& Properties() const { return _properties; }

    // Shared UI materials: greyscale, and disabled (greyscale at half brightness).
    static const std::shared_ptr<Material>& UIGreyscale();
    static const std::shared_ptr<Material>& UIDisabled();

private:
    std::string _shaderName;
    std::shared_ptr<Bitmap> _mainTexture;
    PropertySet _properties;
    std::vector<std::pair<int, std::shared_ptr<Bitmap>>> _textures;
};

class MaterialPropertyBlock;

namespace Shader {
// How a named shader turns its material and a renderer's overrides into the colour painters draw
// with. A shader with none registered draws the overrides' "_Color", else the material's.
using ColorFunction = Color (*)(const Material& material, const MaterialPropertyBlock& overrides);
// Replaces any function registered under the name; main thread, before drawing.
void RegisterColorFunction(std::string_view shaderName, ColorFunction function);
ColorFunction FindColorFunction(std::string_view shaderName);
}  // namespace Shader

class MaterialPropertyBlock {
public:
    void SetColor(int id, Color c) { _set.SetColor(id, c); }
    void SetColor(std::string_view name, Color c) { _set.SetColor(Shader::PropertyToID(name), c); }
    void SetVector(int id, Vector4 v) { _set.SetVector(id, v); }
    void SetVector(std::string_view name, Vector4 v) { _set.SetVector(Shader::PropertyToID(name), v); }
    void SetFloat(int id, float f) { _set.SetFloat(id, f); }
    std::optional<Color> FindColor(int id) const { return _set.FindColor(id); }
    std::optional<Vector4> FindVector(int id) const { return _set.FindVector(id); }
    std::optional<float> FindFloat(int id) const { return _set.FindFloat(id); }
    bool IsEmpty() const { return _set.IsEmpty(); }
    void Clear() { _set.Clear(); }

private:
    PropertySet _set;
};

}  // namespace Platform::Engine
