// The libraries that only a few commands use are not loaded with the program; each
// is opened when one of its functions is first called.

#include "test_support.h"

#include "platform/fs/on_demand_library.h"

#include <dlfcn.h>

#include <cstring>

namespace on_demand_library_test {

// Whether the process has the library loaded (without loading it).
bool Loaded(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace on_demand_library_test

namespace {

using on_demand_library_test::Loaded;

TEST(OnDemandLibrary, TheLibrariesOfAFewCommandsWaitForTheirFirstCall)
{
    for (const char* library : {"libcurl.so.4", "libarchive.so.13", "libxlsxwriter.so.4", "libmecab.so.2"})
        EXPECT_FALSE(Loaded(library)) << library;
    // The first call opens the library and takes the function from it.
    const auto describe = fs::OnDemand<const char* (*)(int)>("libcurl.so.4", "curl_easy_strerror");
    ASSERT_TRUE(describe);
    EXPECT_TRUE(Loaded("libcurl.so.4"));
    EXPECT_STREQ(describe(0), "No error");
    EXPECT_EQ(fs::OnDemand<const char* (*)(int)>("libcurl.so.4", "curl_easy_strerror"), describe);
}

}  // namespace
