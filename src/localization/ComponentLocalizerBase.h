#pragma once
// Self-localizing widgets: the logic half of the components a screen designer puts beside a text
// or image widget, so the widget shows the current language with no code of the screen.
//
// A widget applies its key once at creation (OnAwake, then SetLocalizedKey with the stored key)
// and registers with the string table's registry, which re-applies it (Localize) after every load
// of the table, inactive widgets included, until the widget is destroyed. Each application reads
// the table and the locale afresh. The engine component owns one of these and implements
// ILocalizerHost over its scene object.

#include <string>
#include <string_view>

#include "localization/LocalizerRegistry.h"

namespace Zorvane::Common {

// A text widget as the engine layer offers it. Fonts are named; the engine resolves the asset.
class ILocalizedText {
public:
    virtual ~ILocalizedText() = default;
    virtual void SetText(std::string_view text) = 0;
    virtual void SetFont(const std::string& font) = 0;
};

// An image widget; pictures are named like fonts.
class ILocalizedImage {
public:
    virtual ~ILocalizedImage() = default;
    virtual void SetSprite(const std::string& sprite) = 0;
};

// The scene object the component sits on.
class ILocalizerHost {
public:
    virtual ~ILocalizerHost() = default;
    // Scene name, then the object names from the root down to this one, joined by "/".
    virtual std::string NodePath() const = 0;
    // The object's own widgets of each kind, or null; valid while the object lives.
    virtual ILocalizedText* FindText() = 0;
    virtual ILocalizedImage* FindImage() = 0;
};

class ComponentLocalizerBase : public ILocalizer {
public:
    // host must outlive the component.
    ComponentLocalizerBase(ILocalizerHost& host, std::string localizationKey);
    ~ComponentLocalizerBase() override = default;
    ComponentLocalizerBase(const ComponentLocalizerBase&) = delete;
    ComponentLocalizerBase& operator=(const ComponentLocalizerBase&) = delete;

    // At the widget's creation: registers for every later load of the table while the component
    // lives, then OnAwake and SetLocalizedKey(key); a failure of that first application is thrown.
    void Awake(LocalizerRegistry& registry);

    // Applies the stored key again.
    void Localize() override { SetLocalizedKey(_localizationKey); }
    std::string NodePath() const override { return _host.NodePath(); }

    const std::string& LocalizationKey() const { return _localizationKey; }

protected:
    virtual void OnAwake() {}
    virtual void SetLocalizedKey(const std::string& localizationKey) = 0;

    ILocalizerHost& Host() const { return _host; }

private:
    ILocalizerHost& _host;
    std::string _localizationKey;
    LocalizerRegistry::Registration _registration;
};

}  // namespace Zorvane::Common
