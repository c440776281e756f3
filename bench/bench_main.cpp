// main() of the codec benchmarks. glibc gives memory at the top of the heap
// back to the system after a free of more than 128 KB and faults it in again
// at the next allocation; a loop that opens or saves the same font over and
// over would mostly measure that churn, which a single open or save in the
// editor does not repeat. So the allocator keeps what it was given, for the
// measured codecs and their baselines alike.

#include <malloc.h>

#include "bench/RunBenchmarks.h"

int main(int argc, char** argv)
{
    constexpr int kKeep = 64 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, kKeep);
    mallopt(M_MMAP_THRESHOLD, kKeep);
    return runBenchmarks(argc, argv);
}
