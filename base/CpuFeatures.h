#pragma once
// Vector forms chosen at run time: the build targets every x86-64, and a loop
// compiled with [[gnu::target("avx2")]] runs only where useAvx2Forms() says
// so, with a plain form beside it for every other CPU. This is the one place
// that chooses.
//
// usePlainFormsOnly() is the process's one switch: from then on the plain
// forms run everywhere, so that a test can check them on a CPU that has AVX2
// too. A test main calls it once at start, before any work; the shipped
// programs never do.

#include <atomic>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLFAX_HAVE_AVX2_PATHS 1
#endif

namespace quillfax {

namespace cpu_detail {
inline std::atomic<bool>& plainFormsOnly()
{
    static std::atomic<bool> only{false};
    return only;
}
}  // namespace cpu_detail

inline void usePlainFormsOnly() { cpu_detail::plainFormsOnly().store(true); }

#if defined(QUILLFAX_HAVE_AVX2_PATHS)
inline bool useAvx2Forms()
{
    static const bool cpuHas = __builtin_cpu_supports("avx2") != 0;
    return cpuHas && !cpu_detail::plainFormsOnly().load(std::memory_order_relaxed);
}
#endif

}  // namespace quillfax
