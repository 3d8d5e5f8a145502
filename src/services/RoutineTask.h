#pragma once
// Tasks that run a step routine: advanced once per frame while at the head of the queue, finished
// when the routine ends. A task made with a creator function makes its routine on its first turn
// at the head and starts advancing it on the next. Output tasks hand a value to the input tasks
// linked with OutputTo when they finish; such an input task becomes ready only then.

#include "services/StepRoutine.h"
#include "services/TaskManager.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Modules {

template <class T>
class IInputTask : public virtual ITask {};

// The graph's side of an input task.
template <class T>
class ISetInputValueTask : public virtual IInputTask<T>, public virtual IGraphTask {
public:
    virtual void SetInputValue(T value) = 0;
};

template <class T>
class IOutputTask : public virtual ITask {
public:
    virtual void SetOutputValue(T value) = 0;
};

template <class TIn, class TOut>
class IInputOutputTask : public virtual IInputTask<TIn>, public virtual IOutputTask<TOut> {};

class RoutineTaskBase : public BaseTask {
public:
    explicit RoutineTaskBase(TaskManager& taskManager) : BaseTask(taskManager) {}
    RoutineTaskBase(TaskManager& taskManager, StepRoutine routine) : BaseTask(taskManager), _routine(std::move(routine)) {}

    bool UpdateTask() override {
        if (!_routine.Valid()) {
            Kick();
            return true;
        }
        if (!_routine.MoveNext()) {
            Done();
            return false;
        }
        return true;
    }

protected:
    // Makes the routine when the task is ready and has none.
    virtual void Kick() = 0;
    StepRoutine _routine;
};

class RoutineTask : public RoutineTaskBase {
public:
    using Creator = std::function<StepRoutine()>;
    explicit RoutineTask(TaskManager& taskManager) : RoutineTaskBase(taskManager) {}
    RoutineTask(TaskManager& taskManager, StepRoutine routine) : RoutineTaskBase(taskManager, std::move(routine)) {}
    RoutineTask(TaskManager& taskManager, Creator creator)
        : RoutineTaskBase(taskManager), _routineCreatorFunction(std::move(creator)) {}

protected:
    const char* ClassName() const override { return "RoutineTask"; }
    void Kick() override {
        if (IsReady() && !_routine.Valid() && _routineCreatorFunction) {
            _routine = _routineCreatorFunction();
            _routineCreatorFunction = nullptr;
        }
    }

private:
    Creator _routineCreatorFunction;
};

template <class T>
class RoutineOutputTask : public RoutineTask, public virtual IOutputTask<T> {
public:
    using RoutineTask::RoutineTask;

    // As And, but the value set with SetOutputValue is handed to `task` when this one finishes.
    template <class U>
    std::shared_ptr<U> OutputTo(std::shared_ptr<U> task) {
        std::shared_ptr<ISetInputValueTask<T>> input = task;
        _outputTasks.push_back(input);
        input->AddSource(Self());
        return task;
    }
    void SetOutputValue(T value) override { _outputValue = std::move(value); }

    std::string ToString() const override {
        std::string out = RoutineTask::ToString();
        if (!_outputTasks.empty()) {
            std::vector<std::shared_ptr<IGraphTask>> outputs(_outputTasks.begin(), _outputTasks.end());
            out += " Output=[" + JoinShort(outputs) + "]";
        }
        return out;
    }

protected:
    const char* ClassName() const override { return "RoutineOutputTask"; }
    void Done() override {
        RoutineTask::Done();
        const auto self = Self();
        const auto outputs = _outputTasks;
        for (const auto& task : outputs) {
            task->SetInputValue(_outputValue);
            task->RemoveSource(self);
        }
    }

private:
    std::vector<std::shared_ptr<ISetInputValueTask<T>>> _outputTasks;
    T _outputValue{};
};

template <class T>
class RoutineInputTask : public RoutineTaskBase, public virtual ISetInputValueTask<T> {
public:
    using Creator = std::function<StepRoutine(T)>;
    RoutineInputTask(TaskManager& taskManager, Creator creator)
        : RoutineTaskBase(taskManager), _routineCreatorInputFunction(std::move(creator)) {}

    void SetInputValue(T value) override { _inputValue = std::move(value); }

protected:
    const char* ClassName() const override { return "RoutineInputTask"; }
    void Kick() override {
        if (this->IsReady() && !_routine.Valid() && _routineCreatorInputFunction) {
            _routine = _routineCreatorInputFunction(std::move(_inputValue));
            _routineCreatorInputFunction = nullptr;
            _inputValue = T{};
        }
    }

private:
    Creator _routineCreatorInputFunction;
    T _inputValue{};
};

template <class TIn, class TOut>
class RoutineInputOutputTask : public RoutineOutputTask<TOut>,
                               public virtual ISetInputValueTask<TIn>,
                               public virtual IInputOutputTask<TIn, TOut> {
public:
    using Creator = std::function<StepRoutine(TIn)>;
    RoutineInputOutputTask(TaskManager& taskManager, Creator creator)
        : RoutineOutputTask<TOut>(taskManager), _routineCreatorInputFunction(std::move(creator)) {}

    void SetInputValue(TIn value) override { _inputValue = std::move(value); }

protected:
    const char* ClassName() const override { return "RoutineInputOutputTask"; }
    void Kick() override {
        if (this->IsReady() && !this->_routine.Valid() && _routineCreatorInputFunction) {
            this->_routine = _routineCreatorInputFunction(std::move(_inputValue));
            _routineCreatorInputFunction = nullptr;
            _inputValue = TIn{};
        }
    }

private:
    Creator _routineCreatorInputFunction;
    TIn _inputValue{};
};

}  // namespace Modules
