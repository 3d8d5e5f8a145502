#pragma once
// The platform the client runs on. A value, not a build switch, so the Android and iPhone paths of the
// service wrappers run (and are tested) on any build machine.

namespace Platform::Device {

enum class RuntimePlatform { Other = 0, Android = 1, IPhone = 2 };

// The platform this build targets.
constexpr RuntimePlatform CurrentRuntimePlatform() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return RuntimePlatform::IPhone;
#else
    return RuntimePlatform::Other;
#endif
}

}  // namespace Platform::Device
