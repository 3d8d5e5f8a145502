#pragma once
// Every operator new of the binary it is linked into: count, bytes, and the peak of live bytes.

#include <cstddef>

namespace BenchHeap {

long long Allocations();
long long LiveBytes();
long long PeakLiveBytes();
// Restarts the peak from the bytes live now.
void ResetPeak();

}  // namespace BenchHeap
