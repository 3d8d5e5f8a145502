#pragma once
// Step routines: C++20 coroutines that the engine resumes once their wait is over.
//
//   Routine Fade(Cover& c) {
//       for (float t = 0; t < 1; t += c.GetEngine().GetTime().DeltaTime()) { c.SetAlpha(t); co_await NextFrame{}; }
//   }
//   component.StartRoutine(Fade(cover));
//
// Waits (the only things a Routine can await):
// - NextFrame; WaitSeconds (scaled time) and WaitSecondsUnscaled; a named WaitUntil(predicate); EndOfFrame;
// - another Routine, run nested: it starts at once and the caller continues the moment it ends;
// - the RoutineHandle of a running routine: continues in the first resume pass that finds it
//   ended (the same pass when that routine resumes earlier in it).
// Every wait but a nested routine lasts at least until the next frame's resume pass.
// A Routine that is never started or awaited does nothing; destroying it frees its frame.
// Resuming allocates nothing: the frame is allocated once, when the coroutine is called.

#include "platform/engine/FrameTime.h"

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

struct NextFrame {};
struct EndOfFrame {};
// Scaled time: frozen while the time scale is 0.
struct WaitSeconds {
    double seconds;
};
struct WaitSecondsUnscaled {
    double seconds;
};
// The predicate is first asked in the next frame's resume pass, then once per frame.
// Only a named wait can be awaited: auto w = WaitUntil(...); co_await w;. g++ 12 destroys the
// temporaries of a co_await expression twice, so awaiting a temporary (or a moved-from name)
// fails to compile rather than freeing what its predicate captured a second time.
template <class Predicate>
struct WaitUntil {
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    Predicate predicate;
};

// False for every wait: it makes the rvalue overload below fail only when it is chosen.
template <class>
inline constexpr bool NamedWaitOnly = false;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        Handle await_suspend(Handle parent) noexcept {
            promise_type& c = child.promise();
            c.root = parent.promise().root;
            c.engine = c.root->engine;
            c.time = c.root->time;
            c.continuation = parent;
            c.root->leaf = child;
            return child;
        }
        void await_resume() const noexcept {}
    };
    // Suspends, or not when the awaited routine has already ended.
    struct MaybeSuspend {
        bool suspend;
        bool await_ready() const noexcept { return !suspend; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        // Set on every routine of a nesting chain; the wait state below is used on the root only.
        promise_type* root = this;
        Handle leaf;          // root: the innermost routine, the one to resume
        Handle continuation;  // nested: the routine awaiting this one
        Engine* engine = nullptr;
        const FrameTime* time = nullptr;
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
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                promise_type& p = h.promise();
                if (p.continuation && !p.root->failed) {
                    p.root->leaf = p.continuation;
                    return p.continuation;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // Logged; the whole chain ends (an exception never leaves an engine callback).
        void unhandled_exception();

        // The waits are recorded here, before the suspension, so that no awaiter does work in
        // await_suspend: clang 14 crashes splitting coroutines whose branches hold such awaits.
        std::suspend_always await_transform(NextFrame) { return Begin(WaitKind::NextFrame, 0); }
        std::suspend_always await_transform(EndOfFrame) { return Begin(WaitKind::EndOfFrame, 0); }
        std::suspend_always await_transform(WaitSeconds w) { return Begin(WaitKind::ScaledSeconds, w.seconds); }
        std::suspend_always await_transform(WaitSecondsUnscaled w) {
            return Begin(WaitKind::UnscaledSeconds, w.seconds);
        }
        template <class Predicate>
        std::suspend_always await_transform(WaitUntil<Predicate>& w) {
            // The named wait lives in the routine's frame until it resumes, so pointing at it is safe.
            root->predicate = [](void* p) -> bool { return static_cast<bool>((*static_cast<Predicate*>(p))()); };
            root->predicateContext = &w.predicate;
            return Begin(WaitKind::Until, 0);
        }
        template <class Predicate>
        std::suspend_always await_transform(WaitUntil<Predicate>&&) {
            static_assert(NamedWaitOnly<Predicate>,
                          "co_await of an unnamed WaitUntil (a temporary or a std::move): "
                          "name it and await the name (auto w = WaitUntil(...); co_await w;)");
            return {};
        }
        MaybeSuspend await_transform(RoutineHandle h) {
            if (!h.IsRunning()) {
                return {false};
            }
            root->waitFor = h;
            Begin(WaitKind::Routine, 0);
            return {true};
        }
        NestedAwaiter await_transform(Routine&& nested) noexcept { return {nested._handle}; }

    private:
        std::suspend_always Begin(WaitKind kind, double seconds) {
            promise_type& r = *root;
            r.leaf = Handle::from_promise(*this);
            r.wait = kind;
            r.waitFrame = r.time->FrameCount();
            r.waitedInEndPass = r.time->InEndOfFramePass();
            if (kind == WaitKind::ScaledSeconds) {
                r.waitUntil = r.time->TimeSinceStart() + seconds;
            } else if (kind == WaitKind::UnscaledSeconds) {
                r.waitUntil = r.time->UnscaledTimeSinceStart() + seconds;
            }
            return {};
        }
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

}  // namespace Platform::Engine
