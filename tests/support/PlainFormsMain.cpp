// main() of the suites run a second time with the plain forms only, so that
// those are checked on a CPU with AVX2 as well.

#include <gtest/gtest.h>

#include <cstdio>

#include "base/CpuFeatures.h"

int main(int argc, char** argv)
{
    quillfax::usePlainFormsOnly();
#if defined(QUILLFAX_HAVE_AVX2_PATHS)
    if (quillfax::useAvx2Forms()) {
        std::fputs("the AVX2 forms still run after usePlainFormsOnly()\n", stderr);
        return 1;
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
