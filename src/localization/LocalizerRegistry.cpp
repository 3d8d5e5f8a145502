#include "localization/LocalizerRegistry.h"

#include "foundation/Log.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace Zorvane::Common {

namespace {
constexpr int LocalizerList = 0;
constexpr int DialogList = 1;
}  // namespace

struct LocalizerRegistry::State {
    struct Entry {
        std::uint64_t Id;
        ILocalizer* Target;  // null once removed during a walk
    };

    std::vector<Entry> Lists[2];
    int Walking[2] = {0, 0};
    std::uint64_t NextId = 1;

    void Remove(int list, std::uint64_t id) {
        auto& entries = Lists[list];
        const auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.Id == id; });
        if (it == entries.end()) {
            return;
        }
        if (Walking[list] > 0) {
            it->Target = nullptr;
        } else {
            entries.erase(it);
        }
    }

    void Walk(int list, const LogSink& log) {
        auto& entries = Lists[list];
        const std::size_t count = entries.size();
        ++Walking[list];
        for (std::size_t i = 0; i < count; ++i) {
            ILocalizer* target = entries[i].Target;
            if (target == nullptr) {
                continue;
            }
            try {
                target->Localize();
            } catch (const std::exception& e) {
                Report(log, *target, e.what());
            } catch (...) {
                Report(log, *target, "unknown error");
            }
        }
        if (--Walking[list] == 0) {
            std::erase_if(entries, [](const Entry& e) { return e.Target == nullptr; });
        }
    }

    static void Report(const LogSink& log, const ILocalizer& target, std::string_view what) {
        if (!log) {
            return;
        }
        std::string path;
        try {
            path = target.NodePath();
        } catch (...) {
            path = "(unknown path)";
        }
        log("Localization: re-applying texts failed @" + path + ": " + std::string(what));
    }
};

LogSink DefaultLog() {
    return [](std::string_view message) { Modules::Common::Log::Error(message); };
}

LocalizerRegistry::Registration::Registration(std::weak_ptr<State> state, int list, std::uint64_t id)
    : _state(std::move(state)), _list(list), _id(id) {}

LocalizerRegistry::Registration::Registration(Registration&& other) noexcept
    : _state(std::move(other._state)), _list(other._list), _id(other._id) {
    other._state.reset();
}

LocalizerRegistry::Registration& LocalizerRegistry::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        Reset();
        _state = std::move(other._state);
        _list = other._list;
        _id = other._id;
        other._state.reset();
    }
    return *this;
}

LocalizerRegistry::Registration::~Registration() { Reset(); }

void LocalizerRegistry::Registration::Reset() {
    if (auto state = _state.lock()) {
        state->Remove(_list, _id);
    }
    _state.reset();
}

bool LocalizerRegistry::Registration::Active() const { return !_state.expired(); }

LocalizerRegistry::LocalizerRegistry() : _state(std::make_shared<State>()) {}

LocalizerRegistry::Registration LocalizerRegistry::AddLocalizer(ILocalizer& localizer) {
    const std::uint64_t id = _state->NextId++;
    _state->Lists[LocalizerList].push_back({id, &localizer});
    return Registration(_state, LocalizerList, id);
}

LocalizerRegistry::Registration LocalizerRegistry::AddDialog(ILocalizer& dialog) {
    const std::uint64_t id = _state->NextId++;
    _state->Lists[DialogList].push_back({id, &dialog});
    return Registration(_state, DialogList, id);
}

void LocalizerRegistry::RefreshLocalizers(const LogSink& log) {
    // Hold the state: a localizer may drop the last owner of this registry while it runs.
    const auto state = _state;
    state->Walk(LocalizerList, log);
}

void LocalizerRegistry::RefreshDialogs(const LogSink& log) {
    const auto state = _state;
    state->Walk(DialogList, log);
}

std::size_t LocalizerRegistry::LocalizerCount() const {
    const auto& entries = _state->Lists[LocalizerList];
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.Target != nullptr; }));
}

std::size_t LocalizerRegistry::DialogCount() const {
    const auto& entries = _state->Lists[DialogList];
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e.Target != nullptr; }));
}

}  // namespace Zorvane::Common
