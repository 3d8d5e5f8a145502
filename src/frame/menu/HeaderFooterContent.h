#pragma once
// The menu header and footer as the root shows them, built in code as the scene editor would lay
// them out for a 1334 x 750 screen: a thin strip along the top with the rank and experience on the
// left and the gold and gem counters on the right, the donation notice under it, and the five-tab
// bar along the bottom. The strips are anchored to the screen's edges, so a larger window keeps
// them at its edges at the same pixel size, as the screens keep theirs.
//
// Everything lives under "OverlayLow": its camera draws the header's canvas above the screens and
// below the error dialogs. The footer's tabs are "OverlayLow/HeaderFooterCanvas/FooterRoot/Footer/"
// + Home, Deck, Shop, Guild and BattleRecord; the tutorial points at them by those paths.

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "foundation/Event.h"

#include <vector>

namespace Modules::Menu {

// Owns the taps' subscriptions of the header and footer widgets for the life of their objects.
class HeaderFooterWiring : public Platform::Engine::Cloneable<HeaderFooterWiring> {
public:
    std::vector<Common::Connection> Connections;
    HeaderFooterWiring() = default;
    // A copy listens to nothing: its widgets are other objects.
    HeaderFooterWiring(const HeaderFooterWiring& o) : Cloneable(o) {}
};

struct HeaderFooterLayout {
    float HeaderHeight = 36;     // fits above the screens' top rows at 750 pixels high
    float FooterHeight = 44;     // fits below home's chest slots
    float HeaderLeftWidth = 360;
    float HeaderRightWidth = 430;
    float EdgeMargin = 6;
    int FontSize = 22;
    int SmallFontSize = 18;
};

// Builds the header halves, the notice and the footer with their widgets, animators, badges and
// token templates, and connects every control to its component.
void BuildHeaderFooterContent(Platform::Engine::Engine& engine, const HeaderFooterLayout& layout = {});

}  // namespace Modules::Menu
