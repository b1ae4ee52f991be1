#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "conversion/OCIOWrapperModuleLoader.h"
#include "ocioprovider.h"

namespace {

TEST(OCIOWrapperModuleLoader, LoadsTheModuleBesideTheLibrary) {
    EXPECT_TRUE(CSC::IsOCIOWrapperModuleLoaded());
    EXPECT_TRUE(CreateOCIOAPIProvider());
}

// A copy of the library in a folder without the module loads without complaint and finds none.
TEST(OCIOWrapperModuleLoader, ModuleAbsentLeavesItUnloadedAndSilent) {
    const std::string folder = testing::TempDir() + "csc_loader_test";
    const std::string copy = folder + "/libcsc_copy.so";
    std::remove(copy.c_str());
    ASSERT_EQ(0, std::system(("mkdir -p '" + folder + "'").c_str()));
    {
        std::ifstream in(CSC_LIBRARY_PATH, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    testing::internal::CaptureStderr();
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    ASSERT_NE(nullptr, library) << dlerror();
    EXPECT_EQ(nullptr, dlerror());  // the failed module load left no error behind
    auto loaded = reinterpret_cast<bool (*)()>(dlsym(library, "_ZN3CSC25IsOCIOWrapperModuleLoadedEv"));
    ASSERT_NE(nullptr, loaded);
    EXPECT_FALSE(loaded());
    dlclose(library);
    std::remove(copy.c_str());
}

}  // namespace
