#pragma once
// Drawable UI elements. A graphic has a colour, an optional material, a per-renderer alpha and a
// raycast-target flag; it registers with its canvas's tree by being under it (found by a walk of
// the canvas, in drawing order: depth first, siblings in order, later drawn on top).

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/render/Texture.h"

#include <memory>
#include <string>

namespace Platform::Engine {

class Camera;
class Canvas;
class Material;
class RectTransform;

class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool b) { _raycastTarget = b; }
    // The per-renderer alpha, multiplied into the colour's.
    float GetAlpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = a; }
    // Colour alpha x renderer alpha x the canvas groups above.
    float EffectiveAlpha() const;

    RectTransform* GetRectTransform() const;
    // The nearest canvas above (or on) this object; null outside a canvas.
    Canvas* GetCanvas() const;
    // Whether a tap at `screen` seen through `camera` may hit this graphic once it lies inside the
    // rectangle; overridden by shapes with holes.
    virtual bool IsRaycastLocationValid(Vector2 /*screen*/, const Camera* /*camera*/) const { return true; }

protected:
    Graphic() = default;
    // The rectangle lookup is made again by the copy.
    Graphic(const Graphic& o)
        : Component(o), _color(o._color), _material(o._material), _alpha(o._alpha), _raycastTarget(o._raycastTarget) {}

private:
    Color _color = Color::White();
    std::shared_ptr<Material> _material;
    float _alpha = 1;
    bool _raycastTarget = true;
    mutable ObjectRef<RectTransform> _rect;
};

enum class ImageType : std::uint8_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

class Image : public Cloneable<Image, Graphic> {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
    ImageType Type() const { return _type; }
    void SetType(ImageType t) { _type = t; }
    // 0..1; values outside are clamped.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float f) { _fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }

private:
    std::shared_ptr<Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    float _fillAmount = 1;
};

class RawImage : public Cloneable<RawImage, Graphic> {
public:
    const std::shared_ptr<Bitmap>& Texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Bitmap> t) { _texture = std::move(t); }
    Rect UvRect() const { return _uvRect; }
    void SetUvRect(Rect r) { _uvRect = r; }

private:
    std::shared_ptr<Bitmap> _texture;
    Rect _uvRect{0, 0, 1, 1};
};

// Where a text sits in its rectangle: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor : std::uint8_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Wrap breaks lines at the rectangle's width; Overflow lets them run past it.
enum class HorizontalWrapMode : std::uint8_t { Wrap = 0, Overflow = 1 };

// Data only: a painter that draws glyphs reads the font, alignment, wrapping and rich-text flag.
class Text : public Cloneable<Text, Graphic> {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }
    int FontSize() const { return _fontSize; }
    void SetFontSize(int s) { _fontSize = s; }
    // The font asset's name; empty is the painter's generic font.
    const std::string& FontName() const { return _fontName; }
    void SetFontName(std::string name) { _fontName = std::move(name); }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a) { _alignment = a; }
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { _horizontalOverflow = m; }
    // With rich text on, <color=#RRGGBB> and <color=#RRGGBBAA> runs are drawn in their colour.
    bool SupportRichText() const { return _richText; }
    void SetSupportRichText(bool b) { _richText = b; }

private:
    std::string _text;
    std::string _fontName;
    int _fontSize = 14;  // a mature engine's defaults, these four
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    bool _richText = true;
};

}  // namespace Platform::Engine
