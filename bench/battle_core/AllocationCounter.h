#pragma once
// Every operator new of the binary it is linked into, counted.

namespace BenchAllocations {

long long Count();

}  // namespace BenchAllocations
