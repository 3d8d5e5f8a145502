#pragma once
// The mirror's worker: one thread that runs one work item at a time, and the handle the main thread
// polls once per frame to see whether the item has ended.
//
// Hand-over rule: the main thread touches the data a work item uses only before `post` and after
// `done` answers true. The done event is set with release order after the item's last write and read
// with acquire order, so no lock guards that data.

#include "platform/engine/Routine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Modules {

enum class ResultType {
    Success = 0,
    Canceled = 1,
    ErrorNetwork = 2,
    ErrorIO = 3,
    ErrorManifest = 4,
    ErrorUnknown = 5,
};

const char* ToString(ResultType result);

// A flag that stays set until reset; read without waiting.
class ManualResetEvent {
public:
    void Set() { _set.store(true, std::memory_order_release); }
    void Reset() { _set.store(false, std::memory_order_release); }
    bool IsSet() const { return _set.load(std::memory_order_acquire); }

private:
    std::atomic<bool> _set{false};
};

// A pool of exactly one thread: items run in the order queued. The destructor finishes the item
// in hand, drops the ones not yet started and joins.
class OneThreadPool {
public:
    OneThreadPool();
    ~OneThreadPool();
    OneThreadPool(const OneThreadPool&) = delete;
    OneThreadPool& operator=(const OneThreadPool&) = delete;

    void Queue(std::function<void()> item);

private:
    void Run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _items;
    bool _stopping = false;
    std::thread _thread;
};

class AsyncTask;
using AsyncTaskDelegate = std::function<ResultType(AsyncTask&)>;

// One work item at a time on the pool. Main thread: post, done, result, cancel. Worker: canceled.
class AsyncTask {
public:
    explicit AsyncTask(OneThreadPool& pool) : _pool(pool) {}
    AsyncTask(const AsyncTask&) = delete;
    AsyncTask& operator=(const AsyncTask&) = delete;

    // Must not be called while an item runs (done() false after a post).
    void post(AsyncTaskDelegate func);
    bool done() const { return done_event_.IsSet(); }
    bool canceled() const { return cancel_event_.IsSet(); }
    void cancel() { cancel_event_.Set(); }
    // Valid once done() is true.
    ResultType result() const { return result_; }

    // A routine wait that lasts until the item has ended (at least until the next frame); named
    // before it is awaited, as every WaitUntil.
    auto Wait() const {
        return Platform::Engine::WaitUntil([this] { return done(); });
    }

private:
    void thread_func();

    OneThreadPool& _pool;
    ManualResetEvent done_event_;
    ManualResetEvent cancel_event_;
    AsyncTaskDelegate func_;
    ResultType result_ = ResultType::Success;
};

}  // namespace Modules
