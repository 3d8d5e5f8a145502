#pragma once
// Renderers put an object into a camera's picture: mesh (through a mesh filter), sprite and
// particle renderers. Each has an enabled flag (the component's), a shared material, a
// per-renderer property block, world bounds and a sorting order (higher draws later). Headless,
// a camera fills each renderer's projected bounds with its colour.

#include "platform/engine/Component.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Texture.h"

#include <memory>
#include <vector>

namespace Platform::Engine {

class Renderer : public Component {
public:
    const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }
    // Copies the block in; an empty block removes the overrides.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
    bool HasPropertyBlock() const { return !_block.IsEmpty(); }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    // The block's "_Color" over the material's, white without either.
    Color EffectiveColor() const;
    // The block's "_MainTex_ST" over the material's: (scale x, scale y, offset x, offset y).
    Vector4 EffectiveMainTexST() const;
    // Local bounds through the object's transform, as an axis-aligned box.
    Bounds WorldBounds() const;
    virtual Bounds LocalBounds() const = 0;

protected:
    Renderer() = default;
    Renderer(const Renderer&) = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> _material;
    MaterialPropertyBlock _block;
    int _sortingOrder = 0;
};

class MeshFilter : public Cloneable<MeshFilter> {
public:
    const std::shared_ptr<Mesh>& GetMesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<Mesh> m) { _mesh = std::move(m); }

private:
    std::shared_ptr<Mesh> _mesh;
};

class MeshRenderer : public Cloneable<MeshRenderer, Renderer> {
public:
    // The mesh filter's mesh bounds; empty without one.
    Bounds LocalBounds() const override;
};

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
public:
    static constexpr float PixelsPerUnit = 100;  // a mature engine's import default

    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    Bounds LocalBounds() const override;

private:
    std::shared_ptr<Sprite> _sprite;
    Color _color = Color::White();
};

class ParticleSystemRenderer : public Cloneable<ParticleSystemRenderer, Renderer> {
public:
    // Set by whoever knows the effect's extent; headless particles have no positions.
    void SetLocalBounds(Bounds b) { _bounds = b; }
    Bounds LocalBounds() const override { return _bounds; }

private:
    Bounds _bounds;
};

// Enabled renderers of one engine (Engine::Extension), in enable order.
class RendererRegistry {
public:
    explicit RendererRegistry(Engine&) {}
    const std::vector<Renderer*>& Renderers() const { return _renderers; }

private:
    friend class Renderer;
    std::vector<Renderer*> _renderers;
};

}  // namespace Platform::Engine
