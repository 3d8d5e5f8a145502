#pragma once
// A routine advanced by hand, one step per MoveNext: what a task of the task graph runs. Unlike an
// engine Routine nothing schedules it; its owner decides when each step runs.
//
//   StepRoutine Count(int& n) { for (int i = 0; i < 3; ++i) { ++n; co_await StepRoutine::Next{}; } }
//
// The first MoveNext runs up to the first Next; MoveNext answers false once the routine has ended.
// An exception thrown inside leaves through the MoveNext that ran it.

#include <coroutine>
#include <exception>
#include <utility>

namespace Modules {

class [[nodiscard]] StepRoutine {
public:
    // Ends the current step.
    struct Next {};

    struct promise_type {
        std::exception_ptr error;
        StepRoutine get_return_object() { return StepRoutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Recorded through await_transform, so no awaiter does work of its own (clang 14 needs this).
        std::suspend_always await_transform(Next) noexcept { return {}; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    StepRoutine() = default;
    StepRoutine(StepRoutine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    StepRoutine& operator=(StepRoutine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    StepRoutine(const StepRoutine&) = delete;
    StepRoutine& operator=(const StepRoutine&) = delete;
    ~StepRoutine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    // Runs one step; false when the routine has ended (or is empty).
    bool MoveNext() {
        if (!_handle || _handle.done()) return false;
        _handle.resume();
        if (_handle.promise().error) {
            auto error = std::exchange(_handle.promise().error, nullptr);
            std::rethrow_exception(error);
        }
        return !_handle.done();
    }

private:
    explicit StepRoutine(Handle h) : _handle(h) {}
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

}  // namespace Modules
