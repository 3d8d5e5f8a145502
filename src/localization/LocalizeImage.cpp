/*
 * Puts one of two sprites on an image widget, chosen from the locale code whenever the key is
 * applied. The widget comes from the constructor or the host, and once found it is kept for later
 * calls.
 */
#include "localization/LocalizeImage.h"

#include "localization/LocalizeList.h"

namespace Zorvane::Common {

LocalizeImage::LocalizeImage(ILocalizerHost& host, std::string localizationKey, ILocaleStore& locale,
                             std::string spriteEn, std::string spriteJa, ILocalizedImage* image, LogSink log)
    : ComponentLocalizerBase(host, std::move(localizationKey)),
      _locale(locale),
      _spriteEn(std::move(spriteEn)),
      _spriteJa(std::move(spriteJa)),
      _image(image),
      _log(log ? std::move(log) : DefaultLog()) {}

void LocalizeImage::OnAwake() {
    if (_image == nullptr) {
        _image = Host().FindImage();
    }
}

void LocalizeImage::SetLocalizedKey(const std::string& /*localizationKey*/) {
    // Looks again if there is still no widget, so one that the host gains after awake is picked up
    // at the next apply.
    if (_image == nullptr) {
        _image = Host().FindImage();
    }
    if (_image == nullptr) {
        _log("LocalizeImage found no Image component @" + Host().NodePath());
        return;
    }
    _image->SetSprite(_locale.Locale() == Modules::MasterDataDefs::LocalizeList::JapaneseLocale ? _spriteJa
                                                                                                 : _spriteEn);
}

}  // namespace Zorvane::Common
