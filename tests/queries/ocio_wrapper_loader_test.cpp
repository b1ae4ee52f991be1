// SPDX-License-Identifier: BSD-3-Clause
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "conversion/OCIOWrapperModuleLoader.h"
#include "ocioprovider.h"

namespace {

TEST(OCIOWrapperModuleLoader, LoadsTheModuleBesideTheLibraryAtLoadTime) {
    EXPECT_TRUE(CSC::IsOCIOWrapperModuleLoaded());
    EXPECT_TRUE(CreateOCIOAPIProvider());
}

TEST(OCIOWrapperModuleLoader, LoadStepReplacesTheFileNameOfTheLibraryPath) {
    const std::string library = CSC_LIBRARY_PATH;
    void* beside = CSC::LoadOCIOWrapperModuleBeside(library.c_str());
    EXPECT_NE(nullptr, beside);
    if (beside) dlclose(beside);  // only drops the extra reference taken here

    // No module there, no folder at all, or a path too long: nothing, and no error left behind.
    const std::string elsewhere = testing::TempDir() + "no_module_here/libcsc.so";
    const std::string tooLong = "/" + std::string(PATH_MAX, 'a') + "/libcsc.so";
    for (const char* path : {elsewhere.c_str(), "libcsc.so", tooLong.c_str(), static_cast<const char*>(nullptr)}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(nullptr, CSC::LoadOCIOWrapperModuleBeside(path));
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_EQ(nullptr, dlerror());
    }
}

}  // namespace
