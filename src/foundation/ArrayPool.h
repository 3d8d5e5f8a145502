#pragma once
// Reusable fixed-length arrays sorted by exact length; a reused array is reset to zero values.
// Arrays move in and out by value as std::vector<T> whose size is the array length; callers must not
// resize them (a resized array is simply filed under its new length).

#include <algorithm>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Modules::Common {

template <class T>
class ArrayPool {
public:
    // The free arrays of a length, created empty on first use.
    std::vector<std::vector<T>>& GetPoolList(int num) { return _poolDict[num]; }

    // The last saved array of exactly num elements with every element reset to T{}, else a new one.
    std::vector<T> Get(int num) {
        if (num < 0) {
            throw std::invalid_argument("array length must not be negative");
        }
        std::vector<std::vector<T>>& free = GetPoolList(num);
        if (!free.empty()) {
            std::vector<T> array = std::move(free.back());
            free.pop_back();
            std::fill(array.begin(), array.end(), T{});
            return array;
        }
        return std::vector<T>(static_cast<std::size_t>(num));
    }

    void Save(std::vector<T>&& array) {
        int length = static_cast<int>(array.size());
        GetPoolList(length).push_back(std::move(array));
    }

private:
    std::map<int, std::vector<std::vector<T>>> _poolDict;
};

}  // namespace Modules::Common
