#pragma once
// The task graph: tasks wait for their source tasks, a task is ready once it has been started (Run)
// and has no source left, ready tasks queue in the order they became ready, and once per frame only
// the head of the queue is advanced. A task leaves the queue when it finishes, or when Pause or a new
// source makes it not ready; finishing releases the tasks waiting for it, which then join the queue.
//
// Ownership: tasks are made with std::make_shared. A task owns the tasks waiting for it and the queue
// owns the ready ones; a task refers to its sources weakly, so a finished chain frees itself.
// Main thread only. An exception from a task propagates out of the frame step.

#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules {

class TaskManager;

// The user's view of a task.
class ITask {
public:
    virtual ~ITask() = default;
    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual bool IsReady() const = 0;
};

// The graph's own bookkeeping of a task.
class IGraphTask : public virtual ITask {
public:
    // One frame of work at the head of the queue; false once the task has finished.
    virtual bool UpdateTask() = 0;
    virtual void AddSource(const std::shared_ptr<IGraphTask>& task) = 0;
    virtual void RemoveSource(const std::shared_ptr<IGraphTask>& task) = 0;
    virtual void AddDestination(const std::shared_ptr<IGraphTask>& task) = 0;
    virtual void RemoveDestination(const std::shared_ptr<IGraphTask>& task) = 0;
    virtual std::string ToShortString() const = 0;
    virtual std::string ToString() const = 0;
};

// The graph bookkeeping every task shares.
class BaseTask : public virtual IGraphTask, public std::enable_shared_from_this<BaseTask> {
public:
    explicit BaseTask(TaskManager& taskManager) : _taskManager(taskManager) {}

    void Run() override;
    void Pause() override;
    bool IsReady() const override { return _runnable && _sourceTasks.empty(); }

    void AddSource(const std::shared_ptr<IGraphTask>& task) override;
    void RemoveSource(const std::shared_ptr<IGraphTask>& task) override;
    void AddDestination(const std::shared_ptr<IGraphTask>& task) override;
    void RemoveDestination(const std::shared_ptr<IGraphTask>& task) override;
    std::string ToShortString() const override;
    std::string ToString() const override;

    // Makes `task` wait for this one; answers `task`, so chains read left to right.
    template <class T>
    std::shared_ptr<T> And(std::shared_ptr<T> task) {
        AddDestination(task);
        task->AddSource(Self());
        return task;
    }

    TaskManager& GetTaskManager() const { return _taskManager; }
    // Always 0: nothing numbers tasks.
    int SerialNo() const { return _serialNo; }

protected:
    // The class name the text forms start with.
    virtual const char* ClassName() const = 0;
    // Releases the waiting tasks: this one stops being a source of each, in order.
    virtual void Done();
    std::shared_ptr<IGraphTask> Self() { return std::static_pointer_cast<IGraphTask>(shared_from_this()); }
    static std::string JoinShort(const std::vector<std::shared_ptr<IGraphTask>>& tasks);

private:
    int _serialNo = 0;
    TaskManager& _taskManager;
    std::vector<std::weak_ptr<IGraphTask>> _sourceTasks;
    std::vector<std::shared_ptr<IGraphTask>> _destinationTasks;
    bool _runnable = false;
};

// Runs the graph: advances the head of the ready queue once per frame.
class TaskManager : public Platform::Engine::Cloneable<TaskManager> {
public:
    // Graph bookkeeping only (BaseTask).
    void AddQueue(const std::shared_ptr<IGraphTask>& task);
    void RemoveQueue(const IGraphTask& task);
    // One frame of the graph: the head task's UpdateTask; the head leaves when it has finished.
    void Step();
    const std::vector<std::shared_ptr<IGraphTask>>& Queue() const { return _queue; }

protected:
    void Update() override { Step(); }

private:
    std::vector<std::shared_ptr<IGraphTask>> _queue;
};

}  // namespace Modules
