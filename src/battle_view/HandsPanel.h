#pragma once
// A hand panel of the battle screen. The heads-up displays fill it in; until then it keeps only
// how often it was set up, so the screen's choice of panel and its set-up order can be seen.

#include "platform/engine/Component.h"

namespace Modules::BattleView {

class HandsPanel : public Platform::Engine::Cloneable<HandsPanel> {
public:
    void Setup() { ++SetupCount; }
    void ReSetup() { ++ReSetupCount; }
    int SetupCount = 0;
    int ReSetupCount = 0;
};

class HandsPanelDebug : public Platform::Engine::Cloneable<HandsPanelDebug> {};

}  // namespace Modules::BattleView
