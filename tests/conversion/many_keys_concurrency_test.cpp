// SPDX-License-Identifier: BSD-3-Clause
// Many threads converting real frames with many keys at once through the frame entry point, under
// ThreadSanitizer in CI: every thread gets the results a single thread gets, each key is built
// once, and the optimized-path switch changes underneath them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CSC/ColorSpaceQueries.h"
#include "conversion/ConversionKey.h"
#include "conversion/ConverterFactory.h"
#include "conversion/PrepareConversion.h"
#include "framelibrary.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// Every thread walks the whole key list kRounds times, so a run makes 8 * 3 = 24 conversions for
// each key, while the test allows one construction per key.
constexpr int kThreads = 8;
constexpr int kRounds = 3;
// A row has 4 * 19 = 76 samples, enough for the 64 levels that Convert cycles through to appear at
// least once.
constexpr int kWidth = 19;
constexpr const char* kOptimizedSwitch = "Host.ColorConversion.UseOptimizedModelToModelConversion";

struct Key {
    zel::ColorSpace source;
    zel::PixelFormat sourceFormat;
    zel::ColorSpace destination;
    zel::PixelFormat destinationFormat;
    zel::ColorManagementSettings settings;
};

zel::ColorSpace Named(const char* name) { return zel::ZELColorSpaceFromSDKPredefinedColorSpace(name); }

// The loops offer 6 sources * 2 destinations * 3 formats * 2 settings = 72 candidates, less the
// equivalent pairs, and four ICC keys follow. No two entries may derive the same conversion key,
// because the test compares the cache size and the number of builds with keys.size().
std::vector<Key> Keys() {
    std::vector<Key> keys;
    const char* models[] = {"BT.709", "BT.2100 PQ RGB Full", "BT.2100 HLG RGB Full", "BT.2020 RGB Full",
                            "sRGB",   "Sony S-Log3/S-Gamut3"};
    const zel::PixelFormat formats[] = {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_VUYA_4444_32f_709,
                                        zel::kPixelFormat_BGRA_4444_8u};
    const zel::ColorManagementSettings settings[] = {zel::ColorManagementSettings(),
                                                     zel::ColorManagementSettings(zel::GraphicsWhiteLuminance{100})};
    for (const char* from : models)
        for (const char* to : {"BT.709 RGB Full", "BT.2100 PQ RGB Full"})
            for (zel::PixelFormat format : formats)
                for (const auto& s : settings) {
                    const zel::ColorSpace source = Named(from), destination = Named(to);
                    // An equivalent pair gets no converter and ConvertFrameWithCache answers it
                    // with kResultFailure. Left in the list, it would fail the result check in
                    // Convert and make the expected cache size too large.
                    if (CSC::AreColorSpacesEquivalent(source, destination, format, zel::kPixelFormat_BGRA_4444_32f, 15))
                        continue;
                    keys.push_back({source, format, destination, zel::kPixelFormat_BGRA_4444_32f, s});
                }
    // The colour engine's kinds: ICC to ICC, ICC to model and back.
    const zel::ColorSpace icc709 = *CSC::ICCEquivalentColorSpaceForColorSpace(Named("BT.709"));
    const zel::ColorSpace iccP3 = *CSC::ICCEquivalentColorSpaceForColorSpace(Named("Image P3"));
    keys.push_back({icc709, zel::kPixelFormat_BGRA_4444_32f, iccP3, zel::kPixelFormat_BGRA_4444_32f, {}});
    keys.push_back({icc709, zel::kPixelFormat_BGRA_4444_8u, iccP3, zel::kPixelFormat_BGRA_4444_8u, {}});
    keys.push_back(
        {iccP3, zel::kPixelFormat_BGRA_4444_32f, Named("BT.2100 PQ RGB Full"), zel::kPixelFormat_BGRA_4444_32f, {}});
    keys.push_back(
        {Named("BT.2100 HLG RGB Full"), zel::kPixelFormat_BGRA_4444_32f, icc709, zel::kPixelFormat_BGRA_4444_32f, {}});
    return keys;
}

// One row of varied colours in the key's source format, converted; the result's bytes.
std::vector<unsigned char> Convert(CSC::ConverterCache& cache, const Key& key) {
    Frame frame;
    EXPECT_EQ(
        0, VF::CreateVideoFrame(frame, key.sourceFormat, kWidth, 1, zel::PixelAspectRatio(), key.source, false, false));
    auto* base = static_cast<unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    // Both layouts used by the keys have four samples per pixel, so the loop count is the same and
    // only the sample type differs.
    const bool isFloat = zel::pixelprops::Depth(key.sourceFormat.properties) == zel::pixelprops::kDepth32f;
    for (int i = 0; i < 4 * kWidth; ++i) {
        // 29 and 64 share no factor, so 64 consecutive values of i give 64 different levels: i =
        // 0, 1, 2 give 7, 36, 1.
        const int level = (i * 29 + 7) % 64;
        // Float samples run from 0 to 1 in channel 2 and from -0.25 to 0.75 in channels 0 and 1,
        // so negative input is covered, and channel 3 is fixed at 1. Byte samples reach at most 4
        // * 63 = 252 and cannot wrap.
        if (isFloat)
            reinterpret_cast<float*>(base)[i] = i % 4 == 3 ? 1.0f : level / 63.0f - (i % 4 == 2 ? 0.0f : 0.25f);
        else
            base[i] = static_cast<unsigned char>(4 * level);
    }
    const int result = CSC::ConvertFrameWithCache(cache, frame, key.source, key.sourceFormat, key.destination,
                                                  key.destinationFormat, key.settings);
    EXPECT_EQ(0, result);
    EXPECT_EQ(key.destinationFormat, frame->GetPixelType());
    // The address is asked for again because the conversion takes the frame by reference and
    // leaves it in the destination format; base belongs to the frame as it was before the call.
    const auto* out = static_cast<const unsigned char*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    return std::vector<unsigned char>(out, out + zel::UncompressedPixelFormatRowBytes(key.destinationFormat, kWidth));
}

TEST(ManyKeysConcurrency, EveryThreadGetsTheSingleThreadResultsAndEachKeyIsBuiltOnce) {
    const std::vector<Key> keys = Keys();
    // Guards against a list that has shrunk, for instance because more pairs count as equivalent,
    // which would leave the threads little to contend for.
    ASSERT_GE(keys.size(), 40u);
    zel::DebugDatabase& db = zel::DebugDatabase::Instance();

    // What one thread alone gets, with the optimized path on and off.
    std::vector<std::vector<unsigned char>> expected[2];
    for (int path = 0; path < 2; ++path) {
        db.SetEntry(kOptimizedSwitch, path == 0 ? "true" : "false");
        // A new cache for each switch setting keeps a converter built under the first setting from
        // being reused for the second set of expected results.
        CSC::ConverterCache alone(&CSC::CreateColorSpaceConverter);
        for (const Key& key : keys) expected[path].push_back(Convert(alone, key));
    }

    std::mutex buildsMutex;
    std::map<std::string, int> builds;  // conversion key bytes -> constructions
    // The cache may call this from several threads. The converter is built before the lock is
    // taken, so constructions of different keys can overlap and the mutex covers just the
    // counting.
    CSC::ConverterCache cache([&](const CSC::ConversionRequest& request) {
        CSC::ConverterHandle converter = CSC::CreateColorSpaceConverter(request);
        // The key is derived again from the request itself, so the count shows whether two
        // requests with the same key ever reached the factory.
        const zel::Guid key =
            CSC::DeriveConversionKey(request.source, request.destination, request.sourceFormat,
                                     request.destinationFormat, request.scenePreferred, request.settings);
        std::lock_guard<std::mutex> lock(buildsMutex);
        ++builds[std::string(key.bytes.begin(), key.bytes.end())];
        return converter;
    });

    std::atomic<bool> running{true};
    // Starts with "false" and flips the switch without pause until the workers are done.
    std::thread toggler([&] {
        for (int i = 0; running.load(); ++i) db.SetEntry(kOptimizedSwitch, i % 2 ? "true" : "false");
    });
    // Each thread writes to its own inner vector, so the counters need no lock. They are read
    // after the joins.
    std::vector<std::vector<int>> mismatches(kThreads, std::vector<int>(keys.size(), 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    // Threads start 7 keys apart and each round shifts by one more, so thread 3 in
                    // round 1 starts at key 22. Different keys are therefore requested at once,
                    // and the modulo still takes each thread through the full list every round.
                    const std::size_t k = (i + std::size_t(t) * 7 + std::size_t(round)) % keys.size();
                    const std::vector<unsigned char> out = Convert(cache, keys[k]);
                    // The switch can change at any moment, so a result from either path is right.
                    // Bytes that match neither, such as a mixture of the two, count as a mismatch.
                    if (out != expected[0][k] && out != expected[1][k]) ++mismatches[t][k];
                }
        });
    }
    for (auto& thread : threads) thread.join();
    // The toggler is stopped after the workers have joined, so the switch keeps changing for as
    // long as conversions run. Joining it before RemoveEntry keeps it from setting the entry
    // again.
    running.store(false);
    toggler.join();
    db.RemoveEntry(kOptimizedSwitch);

    // The two sizes show that no key was dropped or merged with another; the loop below shows that
    // none was built twice.
    EXPECT_EQ(cache.Size(), keys.size());
    EXPECT_EQ(builds.size(), keys.size());
    for (const auto& built : builds) EXPECT_EQ(built.second, 1);
    for (int t = 0; t < kThreads; ++t)
        for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(mismatches[t][k], 0) << "thread " << t << " key " << k;
}

}  // namespace
