#pragma once
// The single shared instance of a plain class, replaced as a whole. Instance() never creates one:
// it is empty until Init(). Derive as `class X : public SimpleSingleton<X>`. Main thread only.

#include <memory>
#include <utility>

namespace Modules::Common {

template <class T>
class SimpleSingleton {
public:
    // The current instance, or nullptr.
    static T* Instance() { return _instance.get(); }
    static void SetInstance(std::unique_ptr<T> instance) { _instance = std::move(instance); }

    // Builds a new T and only then replaces (and destroys) the previous one; a constructor that throws
    // leaves the previous instance in place.
    static void Init() {
        auto instance = std::make_unique<T>();
        _instance = std::move(instance);
    }

    static void Kill() { _instance.reset(); }

protected:
    SimpleSingleton() = default;

private:
    inline static std::unique_ptr<T> _instance;
};

}  // namespace Modules::Common
