/*
 * Hands each libFuzzer input to the shared JSON round-trip body.
 */
#include <cstddef>
#include <cstdint>

#include "JsonFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JsonFuzz::RunOne(data, size);
    return 0;
}
