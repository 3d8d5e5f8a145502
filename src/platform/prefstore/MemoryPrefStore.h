#pragma once
// A store that keeps everything in memory and counts writes and saves: the stand-in for the engine store
// in tests of the layers above it, and the peer of the file store in benchmarks.

#include "platform/prefstore/IPrefStore.h"
#include "platform/prefstore/PrefValues.h"

namespace Platform::PrefStore {

class MemoryPrefStore final : public IPrefStore {
public:
    bool HasKey(std::string_view key) const override;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void Save() override;

    // The content as of the last Save (what a restart would find).
    const PrefMap& Saved() const { return _saved; }
    const PrefMap& Current() const { return _values; }
    int WriteCount() const { return _writes; }
    int SaveCount() const { return _saves; }
    void ResetCounts() { _writes = _saves = 0; }

private:
    PrefMap _values;
    PrefMap _saved;
    int _writes = 0;
    int _saves = 0;
};

}  // namespace Platform::PrefStore
