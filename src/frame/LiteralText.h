#pragma once
// Text that another player wrote (a name, a guild name, a share message) is shown as it is: the
// widget's rich text goes off, so markup typed into a name is drawn as typed and cannot recolour
// or restyle the screen around it.

#include "platform/engine/ui/Graphic.h"

#include <string>

namespace Modules {

// Sets the widget's text with rich text off.
void SetLiteralText(Platform::Engine::Text& widget, std::string text);
// The same on a widget that may be gone; nothing then.
void SetLiteralText(Platform::Engine::Text* widget, std::string text);

}  // namespace Modules
