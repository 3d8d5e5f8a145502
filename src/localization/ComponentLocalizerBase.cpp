#include "localization/ComponentLocalizerBase.h"

namespace Zorvane::Common {

ComponentLocalizerBase::ComponentLocalizerBase(ILocalizerHost& host, std::string localizationKey)
    : _host(host), _localizationKey(std::move(localizationKey)) {}

void ComponentLocalizerBase::Awake(LocalizerRegistry& registry) {
    // Registered first: a widget whose first application fails is still in its scene, and the next
    // load of the table tries it again.
    _registration = registry.AddLocalizer(*this);
    OnAwake();
    SetLocalizedKey(_localizationKey);
}

}  // namespace Zorvane::Common
