#pragma once
// Vector forms chosen at run time: the build targets every x86-64, and a loop
// compiled with [[gnu::target("avx2")]] runs only where cpuHasAvx2() says so,
// with a plain form beside it for every other CPU. With QUILLFAX_NO_AVX2 set
// (to anything) the plain forms run everywhere, so that the tests can check
// them on a CPU that has AVX2 too.

#include <cstdlib>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLFAX_HAVE_AVX2_PATHS 1
#endif

namespace quillfax {

#if defined(QUILLFAX_HAVE_AVX2_PATHS)
inline bool cpuHasAvx2()
{
    static const bool has =
        __builtin_cpu_supports("avx2") != 0 && std::getenv("QUILLFAX_NO_AVX2") == nullptr;
    return has;
}
#endif

}  // namespace quillfax
