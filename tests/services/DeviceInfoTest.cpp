/*
 * Builds a DeviceInfo from an engine device with known facts and compares its whole JSON text, so
 * key names and their order are fixed together.
 */
#include "json/JsonMapper.h"
#include "services/DeviceInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceInfo, CreateTakesTheEnginesFactsAndWritesThemUnderTheirOwnNames) {
    Platform::Engine::Device device;
    device.SetDeviceName("desk-3");
    device.SetModel("Workstation 9");
    device.SetDeviceType("Desktop");
    device.SetOperatingSystem("Debian 12");
    device.SetGraphicsDevice("Mesa", "llvmpipe", "Software");
    const auto info = Modules::DeviceInfo::Create(device);
    // DeviceModelAdditional gets no value here and must still be written, as empty text.
    EXPECT_EQ(Zorvane::Json::JsonMapper::ToJson(info),
              R"({"DeviceName":"desk-3","DeviceModel":"Workstation 9","DeviceModelAdditional":"","DeviceType":"Desktop",)"
              R"("OperatingSystem":"Debian 12","GraphicsDeviceVendor":"Mesa","GraphicsDeviceName":"llvmpipe",)"
              R"("GraphicsDeviceType":"Software"})");
}

}  // namespace
