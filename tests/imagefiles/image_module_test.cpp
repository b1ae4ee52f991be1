// SPDX-License-Identifier: BSD-3-Clause
// The OpenImageIO wrapper module: found in the private folder beside the library, loaded once by
// whichever threads first need it, and nothing but a reason where it is not.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"
#include "framelibrary.h"
#include "imagefiles/OpenImageIOModuleLoader.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// A float frame of distinct samples, some beyond [0, 1], that 32-bit OpenEXR keeps bit for bit.
Frame Ramp(int width, int height) {
    Frame frame;
    EXPECT_EQ(
        VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, width, height, {1, 1},
                             CSC::ZELColorSpaceFromColorSpaceString(u"BT.2020 Linear RGB Full", false), false, false),
        0);
    auto* samples = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowFloats = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes() / int(sizeof(float));
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 4 * width; ++i) samples[y * rowFloats + i] = float(y * 4 * width + i) / 7.0f - 1.0f;
    return frame;
}

std::vector<float> Samples(const Frame& frame) {
    const zel::Rect bounds = frame->GetBounds();
    const auto* samples = static_cast<const float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowFloats = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes() / int(sizeof(float));
    std::vector<float> values;
    for (int y = 0; y < bounds.height; ++y)
        values.insert(values.end(), samples + y * rowFloats, samples + y * rowFloats + 4 * bounds.width);
    return values;
}

std::string ModulePath() {
    const std::string library = CSC_LIBRARY_PATH;
    return library.substr(0, library.rfind('/')) + "/" CSC_PRIVATE_FOLDER "/" CSC_OIIO_MODULE_FILE;
}

bool ModuleIsLoaded() {
    void* handle = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// First in this program, before anything loads the module: PNG files are the library's own codec's
// and never bring OpenImageIO in.
TEST(OpenImageIOModule, PNGFilesNeverLoadIt) {
    const Frame frame = Ramp(5, 3);
    CSC::ImageWriteOptions options;
    options.depth = CSC::ImageSampleDepth::k16;
    std::shared_ptr<zel::RecycledMemory> bytes;
    std::string error;
    ASSERT_EQ(CSC::EncodeImageFile("ramp.png", frame, options, bytes, error), 0) << error;
    Frame decoded;
    CSC::ImageFileInfo info;
    ASSERT_EQ(CSC::DecodeImageFile(bytes, "ramp.png", {}, decoded, info, error), 0) << error;
    std::shared_ptr<zel::RecycledMemory> converted;
    CSC::ImageConversion conversion;
    conversion.to = CSC::ZELColorSpaceFromColorSpaceString(u"BT.2100 PQ RGB Full", false);
    ASSERT_EQ(CSC::ConvertImageFile(bytes, "ramp.png", "pq.png", {}, conversion, converted, info, error), 0) << error;
    EXPECT_FALSE(ModuleIsLoaded());
}

// Next, before any other test touches the module: threads that all ask for it at once load it
// once between them. (They meet in the loader only: OpenImageIO's own locks are not instrumented,
// so its calls from several threads at once read as races to ThreadSanitizer.) Then a file goes
// through it both ways.
TEST(OpenImageIOModule, ThreadsThatAskAtOnceShareOneLoad) {
    ASSERT_FALSE(ModuleIsLoaded());
    constexpr int kThreads = 6;
    std::atomic<int> waiting{kThreads};
    std::vector<const CSC::imagefiles::LoadedOpenImageIOModule*> answers(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (--waiting; waiting > 0;) std::this_thread::yield();
            answers[t] = &CSC::imagefiles::OpenImageIOModule();
        });
    for (std::thread& thread : threads) thread.join();
    for (const CSC::imagefiles::LoadedOpenImageIOModule* answer : answers) {
        EXPECT_EQ(answer, answers.front());
        EXPECT_NE(answer->module, nullptr) << answer->failure;
    }
    EXPECT_TRUE(ModuleIsLoaded());

    const Frame frame = Ramp(5, 3);
    CSC::ImageWriteOptions options;
    options.depth = CSC::ImageSampleDepth::k32Float;
    std::shared_ptr<zel::RecycledMemory> bytes;
    std::string error;
    ASSERT_EQ(CSC::EncodeImageFile("ramp.exr", frame, options, bytes, error), 0) << error;
    Frame decoded;
    CSC::ImageFileInfo info;
    ASSERT_EQ(CSC::DecodeImageFile(bytes, "ramp.exr", {}, decoded, info, error), 0) << error;
    const std::vector<float> expected = Samples(frame), read = Samples(decoded);
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_EQ(std::memcmp(read.data(), expected.data(), expected.size() * sizeof(float)), 0);
}

TEST(OpenImageIOModule, IsFoundInThePrivateFolderBesideTheLibrary) {
    const std::string library = CSC_LIBRARY_PATH;
    const CSC::imagefiles::LoadedOpenImageIOModule beside =
        CSC::imagefiles::LoadOpenImageIOModuleBeside(library.c_str());
    ASSERT_NE(beside.module, nullptr) << beside.failure;
    EXPECT_EQ(beside.path, ModulePath());
    // The one the calls use: a second load of the same file is the same module.
    EXPECT_EQ(beside.module, CSC::imagefiles::OpenImageIOModule().module);
    dlclose(beside.handle);  // only drops the reference taken here
}

TEST(OpenImageIOModule, WhereThereIsNoneThereIsAReasonAndNoLoaderErrorLeft) {
    const std::string elsewhere = testing::TempDir() + "no_module_here/libcsc.so";
    const std::string tooLong = "/" + std::string(PATH_MAX, 'a') + "/libcsc.so";
    for (const char* path : {elsewhere.c_str(), "libcsc.so", tooLong.c_str(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path ? std::string(path).substr(0, 80) : std::string("null"));
        testing::internal::CaptureStderr();
        const CSC::imagefiles::LoadedOpenImageIOModule loaded = CSC::imagefiles::LoadOpenImageIOModuleBeside(path);
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_EQ(loaded.module, nullptr);
        EXPECT_EQ(loaded.handle, nullptr);
        EXPECT_FALSE(loaded.failure.empty());
        EXPECT_EQ(nullptr, dlerror());
    }
}

}  // namespace
