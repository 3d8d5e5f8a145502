#pragma once
// A text widget that shows the text of its key in the font of the language. The key "null" sets
// only the font and keeps the text the scene or the screen gave it.

#include <string>
#include <string_view>

#include "localization/ComponentLocalizerBase.h"
#include "localization/Localization.h"

namespace Zorvane::Common {

class LocalizeText : public ComponentLocalizerBase {
public:
    static constexpr std::string_view KeepTextKey = "null";

    // text may be null: the host object's own text widget is taken at creation. strings must
    // outlive the component.
    LocalizeText(ILocalizerHost& host, std::string localizationKey, const Localization& strings,
                 ILocalizedText* text = nullptr, LogSink log = {});

protected:
    void OnAwake() override;
    // Without a text widget: logs and changes nothing. Without a font selector: throws
    // Modules::Common::NullReferenceError before the text is set.
    void SetLocalizedKey(const std::string& localizationKey) override;

private:
    const Localization& _strings;
    ILocalizedText* _text;
    LogSink _log;
};

}  // namespace Zorvane::Common
