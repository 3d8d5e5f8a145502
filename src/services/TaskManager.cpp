/*
 * Keeps the links between tasks and the queue of ready ones. Each change to a task's runnable flag
 * or source list compares IsReady before and after, and only a change of that answer adds the task
 * to the queue or removes it. Step advances the head; when a task finishes, Done removes it from
 * the sources of its destinations, which may queue them in turn.
 */
#include "services/TaskManager.h"

#include <algorithm>

namespace Modules {

namespace {

// Compares ownership rather than addresses, so it needs no lock() and still works for a source
// that has expired.
bool SameTask(const std::weak_ptr<IGraphTask>& a, const std::shared_ptr<IGraphTask>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// A task that still has sources is only marked runnable here; the RemoveSource that takes away its
// last source queues it.
void BaseTask::Run() {
    if (_runnable) return;
    const bool wasReady = IsReady();
    _runnable = true;
    if (!wasReady && IsReady()) _taskManager.AddQueue(Self());
}

void BaseTask::Pause() {
    if (!_runnable) return;
    const bool wasReady = IsReady();
    _runnable = false;
    if (wasReady && !IsReady()) _taskManager.RemoveQueue(*this);
}

void BaseTask::AddSource(const std::shared_ptr<IGraphTask>& task) {
    const bool wasReady = IsReady();
    _sourceTasks.push_back(task);
    if (wasReady && !IsReady()) _taskManager.RemoveQueue(*this);
}

// Erases one entry per call. A task linked twice with And has two entries on both sides, and Done
// then calls this twice, so the counts match.
void BaseTask::RemoveSource(const std::shared_ptr<IGraphTask>& task) {
    const bool wasReady = IsReady();
    const auto it = std::find_if(_sourceTasks.begin(), _sourceTasks.end(), [&](const auto& s) { return SameTask(s, task); });
    if (it != _sourceTasks.end()) _sourceTasks.erase(it);
    if (!wasReady && IsReady()) _taskManager.AddQueue(Self());
}

void BaseTask::AddDestination(const std::shared_ptr<IGraphTask>& task) { _destinationTasks.push_back(task); }

// Drops this side of the link only; the other task keeps its source entry until its RemoveSource
// is called.
void BaseTask::RemoveDestination(const std::shared_ptr<IGraphTask>& task) {
    const auto it = std::find(_destinationTasks.begin(), _destinationTasks.end(), task);
    if (it != _destinationTasks.end()) _destinationTasks.erase(it);
}

void BaseTask::Done() {
    const auto self = Self();
    // A copy: releasing a task may run code that changes this task's links.
    const auto destinations = _destinationTasks;
    for (const auto& task : destinations) task->RemoveSource(self);
}

std::string BaseTask::ToShortString() const { return std::string(ClassName()) + ":" + std::to_string(_serialNo); }

std::string BaseTask::JoinShort(const std::vector<std::shared_ptr<IGraphTask>>& tasks) {
    std::string out;
    for (const auto& t : tasks) {
        if (!out.empty()) out += ",";
        out += t->ToShortString();
    }
    return out;
}

// Expired sources are left out of the list, so a task can print "Ready=False" with an empty
// "Src=[]".
std::string BaseTask::ToString() const {
    std::string out = ToShortString() + " Ready=" + (IsReady() ? "True" : "False") + " ";
    if (!_sourceTasks.empty()) {
        std::vector<std::shared_ptr<IGraphTask>> sources;
        for (const auto& s : _sourceTasks) {
            if (auto t = s.lock()) sources.push_back(std::move(t));
        }
        out += " Src=[" + JoinShort(sources) + "]";
    }
    if (!_destinationTasks.empty()) out += " Dst=[" + JoinShort(_destinationTasks) + "]";
    return out;
}

void TaskManager::AddQueue(const std::shared_ptr<IGraphTask>& task) { _queue.push_back(task); }

void TaskManager::RemoveQueue(const IGraphTask& task) {
    const auto it = std::find_if(_queue.begin(), _queue.end(), [&](const auto& t) { return t.get() == &task; });
    if (it != _queue.end()) _queue.erase(it);
}

void TaskManager::Step() {
    if (_queue.empty()) return;
    // Held: finishing may drop the last other reference to the head.
    const auto head = _queue.front();
    // Removed by address, not by position, since UpdateTask may have changed the queue. With A at
    // the head releasing B, the queue goes from [A] to [A, B] to [B], and B gets its first turn in
    // the next Step.
    if (!head->UpdateTask()) RemoveQueue(*head);
}

}  // namespace Modules
