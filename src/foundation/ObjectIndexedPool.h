#pragma once
// One free list per integer index, with an index-aware create function. Same ownership as
// ObjectPool: the pool owns every object it created and hands out raw pointers valid for its life.

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Errors.h"

namespace Modules::Common {

template <class T>
class ObjectIndexedPool {
public:
    using CreateAction = std::function<std::unique_ptr<T>(int index)>;
    using Hook = std::function<void(T* obj)>;

    ObjectIndexedPool(CreateAction createAction, Hook getHook, Hook saveHook)
        : _createAction(std::move(createAction)), _getHook(std::move(getHook)), _saveHook(std::move(saveHook)) {}

    ObjectIndexedPool(ObjectIndexedPool&&) noexcept = default;
    ObjectIndexedPool& operator=(ObjectIndexedPool&&) noexcept = default;

    // The free list of an index, created empty on first use.
    std::vector<T*>& GetPoolList(int index) { return _poolDict[index]; }

    // The last free object of the index, else createAction(index) (NullReferenceError without one);
    // getHook runs on either.
    T* Get(int index) {
        std::vector<T*>& list = GetPoolList(index);
        T* obj = nullptr;
        if (!list.empty()) {
            obj = list.back();
            list.pop_back();
        } else {
            obj = CreateNew(index);
        }
        if (_getHook) {
            _getHook(obj);
        }
        return obj;
    }

    // Files an object taken from this pool under an index. nullptr is ignored.
    void Save(int index, T* obj) {
        if (obj == nullptr) {
            return;
        }
        if (_saveHook) {
            _saveHook(obj);
        }
        GetPoolList(index).push_back(obj);
    }

private:
    T* CreateNew(int index) {
        if (!_createAction) {
            throw NullReferenceError("indexed pool has no create function");
        }
        std::unique_ptr<T> obj = _createAction(index);
        if (!obj) {
            throw NullReferenceError("indexed pool create function returned nothing");
        }
        _owned.push_back(std::move(obj));
        return _owned.back().get();
    }

    CreateAction _createAction;
    Hook _getHook;
    Hook _saveHook;
    std::map<int, std::vector<T*>> _poolDict;
    std::vector<std::unique_ptr<T>> _owned;
};

}  // namespace Modules::Common
