#pragma once
// The device description of the KPI records (the logins, the player creation and the battle end).

#include "platform/engine/Device.h"
#include "schema/WebApiEnvelope.h"

namespace Modules::DeviceInfo {

// The engine's facts: device name and model, no additional model text, the device type, the
// operating system, and the graphics device's vendor, name and API.
Zorvane::JsonSchema::DeviceInfo Create(const Platform::Engine::Device& device);

}  // namespace Modules::DeviceInfo
