// SPDX-License-Identifier: BSD-3-Clause
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ocioprovider.h"

namespace {

// Many threads build the same processors for the first time and convert with them at once; every
// thread gets the single-threaded result.
TEST(OCIOProviderConcurrency, ProcessorCacheServesManyThreads) {
    void* module = dlopen(CSC_OCIO_WRAPPER_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, module) << dlerror();
    // The environment is changed before any thread starts, since changing it while other threads
    // read it is a data race.
    unsetenv("OCIO");
    constexpr int kThreads = 8, kPixels = 256;
    const char* targets[] = {"ACES2065-1", "Linear Rec.709 (sRGB)", "sRGB", "BT.1886 BT.709"};
    std::vector<float> pattern(kPixels * 4);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = float(i % 41) / 40.0f;

    std::vector<std::vector<float>> results(kThreads, pattern);
    // The start value -99 stays in place when a thread gets no provider, so the check for 0 below
    // catches that too.
    std::vector<int> codes(kThreads, -99);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while threads run. Each
        // thread writes just its own elements of vectors that are already full size.
        threads.emplace_back([&, i] {
            zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
            if (!provider) return;
            codes[i] = provider->ConvertColorSpace(
                results[i].data(), kPixels * 16, zel::kPixelFormat_BGRA_4444_32f, zel::ColorSpace::OCIO("", "ACEScg"),
                results[i].data(), kPixels * 16, zel::kPixelFormat_BGRA_4444_32f,
                zel::ColorSpace::OCIO("", targets[i % 4]), kPixels, 1, zel::ColorManagementSettings());
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(0, codes[i]);
        // Threads 4 to 7 repeat the targets of threads 0 to 3, and their floats must be equal
        // exactly.
        EXPECT_EQ(results[i % 4], results[i]);
    }
    dlclose(module);
}

}  // namespace
