/*
 * Runs queued work on a single thread and reports the end of an item through an event.
 * AsyncTask::post resets its state and queues thread_func, which runs the delegate, stores the
 * result and sets the done event last. The main thread polls that event and may post again only
 * once it is set.
 */
#include "assets/AsyncTask.h"

#include "foundation/Log.h"

#include <filesystem>
#include <ios>
#include <string>
#include <system_error>

namespace Modules {

const char* ToString(ResultType result) {
    switch (result) {
        case ResultType::Success: return "Success";
        case ResultType::Canceled: return "Canceled";
        case ResultType::ErrorNetwork: return "ErrorNetwork";
        case ResultType::ErrorIO: return "ErrorIO";
        case ResultType::ErrorManifest: return "ErrorManifest";
        case ResultType::ErrorUnknown: return "ErrorUnknown";
    }
    return "ErrorUnknown";
}

// _thread is the last member declared, so the mutex, the queue and the flag exist before Run uses
// them.
OneThreadPool::OneThreadPool() : _thread([this] { Run(); }) {}

OneThreadPool::~OneThreadPool() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, so Run cannot miss it between testing its condition and going to
        // sleep.
        _stopping = true;
        _items.clear();
    }
    _wake.notify_all();
    _thread.join();
}

void OneThreadPool::Queue(std::function<void()> item) {
    {
        std::lock_guard lock(_mutex);
        _items.push_back(std::move(item));
    }
    _wake.notify_one();
}

void OneThreadPool::Run() {
    for (;;) {
        std::function<void()> item;
        {
            std::unique_lock lock(_mutex);
            // The condition is tested before sleeping, so an item queued before the thread got
            // here is not missed.
            _wake.wait(lock, [this] { return _stopping || !_items.empty(); });
            if (_stopping) return;
            item = std::move(_items.front());
            _items.pop_front();
        }
        // Runs outside the lock, so Queue does not block while an item works.
        item();
    }
}

void AsyncTask::post(AsyncTaskDelegate func) {
    result_ = ResultType::Success;
    done_event_.Reset();
    // A cancel made before the post is forgotten here, which is why QzSync keeps a flag of its own
    // as well.
    cancel_event_.Reset();
    func_ = std::move(func);
    _pool.Queue([this] { thread_func(); });
}

void AsyncTask::thread_func() {
    ResultType result = ResultType::ErrorUnknown;
    // An exception never leaves the worker: file errors are ErrorIO, anything else ErrorUnknown.
    try {
        result = func_(*this);
    } catch (const std::filesystem::filesystem_error& e) {
        Common::Log::Error(std::string("qzsync: I/O error: ") + e.what());
        result = ResultType::ErrorIO;
    } catch (const std::ios_base::failure& e) {
        Common::Log::Error(std::string("qzsync: I/O error: ") + e.what());
        result = ResultType::ErrorIO;
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("qzsync: work item failed: ") + e.what());
        result = ResultType::ErrorUnknown;
    } catch (...) {
        Common::Log::Error("qzsync: work item failed");
        result = ResultType::ErrorUnknown;
    }
    result_ = result;
    // Frees what the delegate captured before done is signalled; after that the main thread may
    // assign func_ again.
    func_ = nullptr;
    done_event_.Set();
}

}  // namespace Modules
