#pragma once
// An image widget that shows the Japanese picture for the locale "ja" and the English one for
// every other code; its key is not used.

#include <string>

#include "localization/ComponentLocalizerBase.h"
#include "localization/Localization.h"

namespace Zorvane::Common {

class LocalizeImage : public ComponentLocalizerBase {
public:
    // image may be null: the host object's own image widget is taken at creation. locale must
    // outlive the component.
    LocalizeImage(ILocalizerHost& host, std::string localizationKey, ILocaleStore& locale, std::string spriteEn,
                  std::string spriteJa, ILocalizedImage* image = nullptr, LogSink log = {});

protected:
    void OnAwake() override;
    // Without an image widget: logs and changes nothing.
    void SetLocalizedKey(const std::string& localizationKey) override;

private:
    ILocaleStore& _locale;
    std::string _spriteEn;
    std::string _spriteJa;
    ILocalizedImage* _image;
    LogSink _log;
};

}  // namespace Zorvane::Common
