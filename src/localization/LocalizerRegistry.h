#pragma once
// The localizers re-applied after every load of the string table.
//
// Self-localizing widgets and the open template dialogs register here while they exist (the
// engine layer registers them when their scene loads and drops them when it unloads). After each
// load the string table re-applies every widget, then every dialog, each list in registration
// order. One failing entry is logged with its node path and does not stop the others.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane::Common {

// Where failures of the string table are reported; one line per failure.
using LogSink = std::function<void(std::string_view message)>;

// A sink that writes to the standard error stream.
LogSink DefaultLog();

class ILocalizer {
public:
    virtual ~ILocalizer() = default;
    // Applies the current texts; may throw, which the registry reports and survives.
    virtual void Localize() = 0;
    // Scene name, then the object names from the root down to this one, joined by "/".
    virtual std::string NodePath() const = 0;
};

class LocalizerRegistry {
    struct State;

public:
    // Keeps an entry registered while it lives; destroying or resetting it removes the entry.
    // Safe to outlive the registry.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

        void Reset();
        bool Active() const;

    private:
        friend class LocalizerRegistry;
        Registration(std::weak_ptr<State> state, int list, std::uint64_t id);

        std::weak_ptr<State> _state;
        int _list = 0;
        std::uint64_t _id = 0;
    };

    LocalizerRegistry();

    // The localizer must stay alive while the registration does.
    [[nodiscard]] Registration AddLocalizer(ILocalizer& localizer);
    [[nodiscard]] Registration AddDialog(ILocalizer& dialog);

    // Re-applies every widget, in registration order. Entries added during the walk wait for the
    // next one; entries removed during it are skipped.
    void RefreshLocalizers(const LogSink& log);
    // Re-applies every template dialog, in registration order, with the same rules.
    void RefreshDialogs(const LogSink& log);

    std::size_t LocalizerCount() const;
    std::size_t DialogCount() const;

private:
    std::shared_ptr<State> _state;
};

}  // namespace Zorvane::Common
