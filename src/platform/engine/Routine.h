#pragma once
// Step routines: C++20 coroutines that the engine resumes once their wait is over.
//
//   Routine Fade(Cover& c) {
//       for (float t = 0; t < 1; t += c.GetEngine().GetTime().DeltaTime()) { c.SetAlpha(t); co_await NextFrame{}; }
//   }
//   component.StartRoutine(Fade(cover));
//
// Waits: NextFrame, WaitSeconds (scaled time), WaitSecondsUnscaled, WaitUntil(predicate),
// EndOfFrame, another Routine (run nested: it starts at once and the caller continues the moment
// it ends), or the RoutineHandle of a routine already running (continues in the first resume
// pass that finds it ended, which is the same pass when that routine resumes earlier in it). Every wait except a nested routine lasts at least until the next resume pass.
// A Routine that is never started or awaited does nothing; destroying it frees its frame.
// Resuming allocates nothing: the frame is allocated once when the coroutine is called.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace Platform::Engine {

class Engine;

enum class WaitKind : std::uint8_t { None, NextFrame, ScaledSeconds, UnscaledSeconds, Until, EndOfFrame, Routine };

class RoutineHandle {
public:
    RoutineHandle() = default;
    // False once the routine has ended, been stopped or its owner destroyed.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class Engine;
    RoutineHandle(Engine* engine, std::uint32_t slot, std::uint32_t generation)
        : _engine(engine), _slot(slot), _generation(generation) {}
    Engine* _engine = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // Set on every routine of a nesting chain; the wait state below is used on the root only.
        promise_type* root = this;
        Handle leaf;          // root: the innermost routine, the one to resume
        Handle continuation;  // nested: the routine awaiting this one
        Engine* engine = nullptr;
        WaitKind wait = WaitKind::None;
        bool waitedInEndPass = false;
        bool failed = false;
        long long waitFrame = 0;
        double waitUntil = 0;
        bool (*predicate)(void*) = nullptr;
        void* predicateContext = nullptr;
        RoutineHandle waitFor;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // Logged; the whole chain ends (an exception never leaves an engine callback).
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        Handle await_suspend(Handle parent) noexcept {
            promise_type& c = child.promise();
            c.root = parent.promise().root;
            c.engine = c.root->engine;
            c.continuation = parent;
            c.root->leaf = child;
            return child;
        }
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return {_handle}; }

private:
    friend class Engine;
    explicit Routine(Handle h) : _handle(h) {}
    Handle Release() { return std::exchange(_handle, {}); }
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

namespace detail {
// Records the wait on the chain's root, stamped with the engine's current frame and time.
void BeginWait(Routine::Handle h, WaitKind kind, double seconds = 0);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Scaled time: frozen while the time scale is 0.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::ScaledSeconds, seconds); }
    void await_resume() const noexcept {}
};

struct WaitSecondsUnscaled {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h, WaitKind::UnscaledSeconds, seconds); }
    void await_resume() const noexcept {}
};

// The predicate is first asked in the next frame's resume pass, then once per frame.
template <class Predicate>
struct WaitUntil {
    Predicate predicate;
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        promise_type_of(h).predicate = [](void* p) -> bool { return static_cast<bool>((*static_cast<Predicate*>(p))()); };
        promise_type_of(h).predicateContext = &predicate;
        detail::BeginWait(h, WaitKind::Until);
    }
    void await_resume() const noexcept {}

private:
    static Routine::promise_type& promise_type_of(Routine::Handle h) { return *h.promise().root; }
};

struct RoutineWait {
    RoutineHandle target;
    bool await_ready() const { return !target.IsRunning(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().root->waitFor = target;
        detail::BeginWait(h, WaitKind::Routine);
    }
    void await_resume() const noexcept {}
};
inline RoutineWait operator co_await(RoutineHandle handle) { return {handle}; }

}  // namespace Platform::Engine
