// SPDX-License-Identifier: BSD-3-Clause
// The bounded converter cache under threads: a converter evicted while another thread runs it
// finishes and is destroyed only afterwards; many threads over more conversions than the cache
// holds each get the single-thread results. Under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conversion/ConverterFactory.h"
#include "conversion/PrepareConversion.h"
#include "support/run_threads.h"

namespace {

const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;

// One-shot signal between two threads; gives up after a while so a fault fails instead of hanging.
class Signal {
public:
    void Raise() {
        std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
        condition_.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(20), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool raised_ = false;
};

// Stops inside its conversion until told to go on, then reads and writes its own fields.
class HeldConverter : public CSC::IColorSpaceConverter {
public:
    HeldConverter(Signal& inside, Signal& goOn, std::atomic<bool>& destroyed)
        : inside_(inside), goOn_(goOn), destroyed_(destroyed) {}
    ~HeldConverter() override { destroyed_.store(true); }
    int ConvertBuffers(void*, int, void*, int, int, int, const zel::Guid*) override {
        inside_.Raise();
        if (!goOn_.Wait()) return -1;
        calls_.push_back(calls_.size());
        return destroyed_.load() ? -2 : int(calls_.size());
    }
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>&, const zel::Guid*) override { return 0; }

private:
    Signal& inside_;
    Signal& goOn_;
    std::atomic<bool>& destroyed_;
    std::vector<std::size_t> calls_;
};

class Plain : public CSC::IColorSpaceConverter {
public:
    int ConvertBuffers(void*, int, void*, int, int, int, const zel::Guid*) override { return 0; }
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>&, const zel::Guid*) override { return 0; }
};

TEST(CacheEvictionConcurrency, AConverterEvictedWhileRunningFinishesAndIsDestroyedAfterwards) {
    const zel::ColorSpace source = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    const zel::ColorSpace held = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    Signal inside, goOn;
    std::atomic<bool> destroyed{false};
    CSC::ConverterCache cache(
        [&](const CSC::ConversionRequest& request) -> CSC::ConverterHandle {
            if (request.destination.SameAs(held)) return std::make_shared<HeldConverter>(inside, goOn, destroyed);
            return std::make_shared<Plain>();
        },
        1);

    float in[4] = {}, out[4] = {};
    int result = 0;
    std::thread runner([&] {
        result = CSC::ConvertFrameWithCache(cache, in, out, 1, 1, source, kFloat, 16, held, kFloat, 16,
                                            zel::ColorManagementSettings());
    });
    ASSERT_TRUE(inside.Wait());
    // Two other conversions take the one place; the held converter is out of the cache.
    for (const char* name : {"BT.2100 HLG RGB Full", "BT.2020 RGB Full"}) {
        const zel::ColorSpace other = zel::ZELColorSpaceFromSDKPredefinedColorSpace(name);
        EXPECT_EQ(CSC::ConvertFrameWithCache(cache, in, out, 1, 1, source, kFloat, 16, other, kFloat, 16,
                                             zel::ColorManagementSettings()),
                  0);
    }
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_FALSE(destroyed.load());
    goOn.Raise();
    runner.join();
    EXPECT_EQ(result, 1);
    // The next construction frees what no reading holds any more.
    const zel::ColorSpace last = zel::ZELColorSpaceFromSDKPredefinedColorSpace("sRGB");
    EXPECT_EQ(CSC::ConvertFrameWithCache(cache, in, out, 1, 1, source, kFloat, 16, last, kFloat, 16,
                                         zel::ColorManagementSettings()),
              0);
    EXPECT_TRUE(destroyed.load());
}

// Real converters, more conversions than the cache holds, eight threads: every result is the one
// a thread alone gets, while entries are evicted and rebuilt all the time.
TEST(CacheEvictionConcurrency, ThreadsOverMoreConversionsThanTheCacheHoldsGetTheSingleThreadResults) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    const zel::ColorSpace source = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709 RGB Full");
    std::vector<zel::ColorSpace> destinations;
    for (const char* name : {"BT.2100 PQ RGB Full", "BT.2100 HLG RGB Full", "BT.2020 RGB Full", "Image P3",
                             "BT.2020 Linear RGB Full", "P3D65 PQ Full"})
        destinations.push_back(zel::ZELColorSpaceFromSDKPredefinedColorSpace(name));
    constexpr int kPixels = 64;
    std::vector<float> input(4 * kPixels);
    for (int i = 0; i < 4 * kPixels; ++i) input[i] = float(i % 17) / 16.0f;

    std::vector<std::vector<float>> expected;
    {
        CSC::ConverterCache alone(&CSC::CreateColorSpaceConverter);
        for (const zel::ColorSpace& destination : destinations) {
            std::vector<float> out(4 * kPixels);
            ASSERT_EQ(
                CSC::ConvertFrameWithCache(alone, input.data(), out.data(), kPixels, 1, source, kFloat, 16 * kPixels,
                                           destination, kFloat, 16 * kPixels, zel::ColorManagementSettings()),
                0);
            expected.push_back(out);
        }
    }

    CSC::ConverterCache cache(&CSC::CreateColorSpaceConverter, 2);
    std::atomic<int> mismatches{0};
    RunThreads(kThreads, [&](int t) {
        std::vector<float> out(4 * kPixels);
        for (int round = 0; round < kRounds; ++round) {
            const std::size_t d = std::size_t(t + round) % destinations.size();
            if (CSC::ConvertFrameWithCache(cache, input.data(), out.data(), kPixels, 1, source, kFloat, 16 * kPixels,
                                           destinations[d], kFloat, 16 * kPixels,
                                           zel::ColorManagementSettings()) != 0 ||
                out != expected[d])
                mismatches.fetch_add(1);
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_LE(cache.Size(), 2u);
}

}  // namespace
