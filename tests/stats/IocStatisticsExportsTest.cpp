// The daemon binds the IOC statistics entry points by their plain names.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(IocStatisticsExports, BoundByPlainName)
{
    void *lib = dlopen(QVTJ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_NE(dlsym(lib, "getDynamicIocStatistics"), nullptr);
    EXPECT_NE(dlsym(lib, "resetStatisticsForIoc"), nullptr);
    // The data layer and the walker stay inside the library.
    EXPECT_EQ(dlsym(lib, "hba_getIocStatistics"), nullptr);
    EXPECT_EQ(dlsym(lib, "qvtl_qvt_ioc_drv_stats"), nullptr);
    dlclose(lib);
}

}  // namespace
