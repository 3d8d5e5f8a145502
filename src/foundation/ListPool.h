#pragma once
// Reusable lists sorted into capacity buckets (up to 100, 101..400, 401..1600, and one shared
// bucket -1 for anything larger). Lists move in and out by value: a list handed out belongs to the
// caller until it is saved back. The capacity asked for is a sizing hint only.

#include <map>
#include <utility>
#include <vector>

namespace Modules::Common {

template <class T>
class ListPool {
public:
    static constexpr int GetDictIndex(long long capacity) {
        if (capacity <= 100) {
            return 100;
        }
        if (capacity <= 400) {
            return 400;
        }
        if (capacity <= 1600) {
            return 1600;
        }
        return -1;
    }

    // The free lists of a bucket, created empty on first use.
    std::vector<std::vector<T>>& GetPoolList(int index) { return _poolDict[index]; }

    // The last list saved into the capacity's bucket (already empty), else a new empty list reserved
    // to the bucket's capacity, or to the requested one above 1600.
    std::vector<T> Get(int capacity) {
        int key = GetDictIndex(capacity);
        std::vector<std::vector<T>>& free = GetPoolList(key);
        if (!free.empty()) {
            std::vector<T> list = std::move(free.back());
            free.pop_back();
            return list;
        }
        std::vector<T> list;
        list.reserve(static_cast<std::size_t>(key >= 1 ? key : capacity));
        return list;
    }

    // Clears the list (capacity kept) and files it under the bucket of its current capacity.
    void Save(std::vector<T>&& list) {
        list.clear();
        int key = GetDictIndex(static_cast<long long>(list.capacity()));
        GetPoolList(key).push_back(std::move(list));
    }

private:
    std::map<int, std::vector<std::vector<T>>> _poolDict;
};

}  // namespace Modules::Common
