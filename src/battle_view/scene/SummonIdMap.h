#pragma once
// Views by summon id: constant-time lookup, iteration in insertion order. The king fall and the
// clearing of all views walk "in the map's order", which a hash map alone would not keep.
// Erasing leaves a hole that iteration skips; holes are squeezed out when they outnumber the
// entries and no walk is running, so a battle's churn keeps the storage bounded.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Modules::BattleView {

template <class T>
class SummonIdMap {
public:
    // False (and nothing changed) when the id is already there.
    bool Add(std::int32_t id, T* value) {
        if (value == nullptr || _index.contains(id)) {
            return false;
        }
        _index.emplace(id, _entries.size());
        _entries.emplace_back(id, value);
        return true;
    }
    T* Find(std::int32_t id) const {
        const auto it = _index.find(id);
        return it == _index.end() ? nullptr : _entries[it->second].second;
    }
    bool Contains(std::int32_t id) const { return _index.contains(id); }
    bool Remove(std::int32_t id) {
        const auto it = _index.find(id);
        if (it == _index.end()) {
            return false;
        }
        _entries[it->second].second = nullptr;
        _index.erase(it);
        ++_holes;
        if (_walking == 0 && _holes > _index.size() + 8) {
            Squeeze();
        }
        return true;
    }
    // The first entry in insertion order, or null.
    T* First() const {
        for (const auto& entry : _entries) {
            if (entry.second != nullptr) {
                return entry.second;
            }
        }
        return nullptr;
    }
    void Clear() {
        _entries.clear();
        _index.clear();
        _holes = 0;
    }
    std::size_t Size() const { return _index.size(); }
    bool Empty() const { return _index.empty(); }

    // Calls f(id, value) in insertion order; f may add (seen in this walk) or remove entries.
    template <class F>
    void ForEach(F&& f) {
        ++_walking;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            auto [id, value] = _entries[i];
            if (value != nullptr) {
                f(id, value);
            }
        }
        --_walking;
        if (_walking == 0 && _holes > _index.size() + 8) {
            Squeeze();
        }
    }

private:
    void Squeeze() {
        std::size_t out = 0;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].second != nullptr) {
                _entries[out] = _entries[i];
                _index[_entries[out].first] = out;
                ++out;
            }
        }
        _entries.resize(out);
        _holes = 0;
    }

    std::vector<std::pair<std::int32_t, T*>> _entries;
    std::unordered_map<std::int32_t, std::size_t> _index;
    std::size_t _holes = 0;
    int _walking = 0;
};

}  // namespace Modules::BattleView
