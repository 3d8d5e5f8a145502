/*
 * Hands each libFuzzer input to the shared battle-record check body.
 */
#include <cstddef>
#include <cstdint>

#include "RecordsFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordsFuzz::RunOne(data, size);
    return 0;
}
