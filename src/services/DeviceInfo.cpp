/*
 * Copies the engine device's facts into a new schema record and returns it by value; nothing is
 * cached, so each call reads the device again.
 */
#include "services/DeviceInfo.h"

namespace Modules::DeviceInfo {

Zorvane::JsonSchema::DeviceInfo Create(const Platform::Engine::Device& device) {
    Zorvane::JsonSchema::DeviceInfo info;
    info.DeviceName = device.DeviceName();
    info.DeviceModel = device.Model();
    info.DeviceModelAdditional = "";
    info.DeviceType = device.DeviceType();
    info.OperatingSystem = device.OperatingSystem();
    info.GraphicsDeviceVendor = device.GraphicsDeviceVendor();
    info.GraphicsDeviceName = device.GraphicsDeviceName();
    info.GraphicsDeviceType = device.GraphicsDeviceType();
    return info;
}

}  // namespace Modules::DeviceInfo
