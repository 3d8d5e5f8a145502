#pragma once
// A weapon-trail effect: a ribbon behind a moving node. Headless it keeps only its state; drawing
// the ribbon is the backend's business.

#include "platform/engine/Component.h"

namespace Platform::Engine {

class WeaponTrail : public Cloneable<WeaponTrail> {
public:
    // Prepares the ribbon; the trail is emitting afterwards until deactivated.
    void Initialize() {
        _initialized = true;
        _active = true;
        ++_initializeCount;
    }
    void Activate() { _active = true; }
    void Deactivate() { _active = false; }
    bool IsInitialized() const { return _initialized; }
    bool IsActive() const { return _active; }
    int InitializeCount() const { return _initializeCount; }

private:
    bool _initialized = false;
    bool _active = false;
    int _initializeCount = 0;
};

}  // namespace Platform::Engine
