#include <cstddef>
#include <cstdint>
#include <string_view>

#include "BattleFuzzBody.h"
#include "foundation/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Odd records make the battle log every refused command: lines are still built, not printed.
    Modules::Common::Log::SetSink([](Modules::Common::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Loaded once: the sample data of the build tree.
    static const Modules::Debug::BattleData battleData(ZV_MASTERDATA_SAMPLES);
    BattleFuzz::RunOne(data, size, battleData);
    return 0;
}
