// SPDX-License-Identifier: BSD-3-Clause
// Many threads through the buffer entry point at once, under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CSC/ColorSpaceQueries.h"
#include "conversion/PrepareConversion.h"
#include "conversion/rendezvous.h"

namespace {

// Eight threads send one-pixel conversions for the same requests through ConvertFrameWithCache and
// one shared cache. The fake converters return their id as the result code, so a thread can tell
// which converter served it. The source pointer carries a per-thread flag that makes the first
// conversion wait at a shared Rendezvous. Each thread records its results in its own slots, which
// are compared after the join.
constexpr int kThreads = 8;
constexpr int kRounds = 5;

// Answers with its own id; the first call of each thread waits inside until all threads are
// inside, which only happens when the front end converts outside the cache lock.
class RendezvousConverter : public CSC::IColorSpaceConverter {
public:
    // Only a reference to the rendezvous is kept, so it must outlive the converters; the test
    // declares it before the cache for that reason.
    RendezvousConverter(Rendezvous& rendezvous, int id) : rendezvous_(rendezvous), id_(id) {}
    // The source is a bool, not pixels, so the test relies on the front end handing the pointer on
    // unchanged. Clearing the flag before waiting makes each thread arrive just once.
    int ConvertBuffers(void* source, int, void*, int, int, int, const zel::Guid*) override {
        auto* firstCall = static_cast<bool*>(source);
        if (*firstCall) {
            *firstCall = false;
            // The -1 reaches the thread loop as a result that is not positive and is counted there
            // as a failure.
            if (!rendezvous_.Arrive()) return -1;
        }
        return id_;
    }
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>&, const zel::Guid*) override { return id_; }

private:
    Rendezvous& rendezvous_;
    const int id_;
};

// The varying half of a conversion; destination, its format and the settings are the same for all
// requests.
struct Request {
    zel::ColorSpace source;
    zel::PixelFormat format;
};

TEST(FrontEndConcurrency, EachKeyBuiltOnceEveryThreadGetsItAndConvertsInParallel) {
    const zel::ColorSpace destination = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    std::vector<Request> requests;
    for (const char* name : {"BT.709", "BT.2020 NCL", "BT.2100 HLG", "sRGB", "Image P3", "xvYCC709",
                             "BT.2020 Linear RGB Full", "Sony S-Log3/S-Gamut3", "Panasonic V-Log/V-Gamut"}) {
        for (zel::PixelFormat format : {zel::kPixelFormat_BGRA_4444_32f, zel::kPixelFormat_VUYA_4444_32f}) {
            const zel::ColorSpace source = zel::ZELColorSpaceFromSDKPredefinedColorSpace(name);
            ASSERT_FALSE(source.empty()) << name;
            // Equivalent pairs are left out because the counts below expect one converter for each
            // request. Nine names in two formats give 18 candidates, so at most six may drop out.
            if (CSC::AreColorSpacesEquivalent(source, destination, format, zel::kPixelFormat_BGRA_4444_32f, 15))
                continue;
            requests.push_back({source, format});
        }
    }
    ASSERT_GE(requests.size(), 12u);
    const int keys = static_cast<int>(requests.size());

    Rendezvous rendezvous(kThreads);
    std::mutex buildsMutex;
    std::map<std::string, int> builds;  // source identifier and format -> constructions
    int nextId = 0;
    // The sleep widens the window in which other threads can ask for a key still being built. The
    // mutex guards both builds and nextId; ids start at 1, which leaves 0 free.
    CSC::ConverterCache cache([&](const CSC::ConversionRequest& request) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> lock(buildsMutex);
        ++builds[request.source.identifier + "/" + CSC::FourCharacterCodeText(request.sourceFormat.code)];
        return CSC::ConverterHandle(std::make_shared<RendezvousConverter>(rendezvous, ++nextId));
    });

    const zel::ColorManagementSettings settings;
    // A 0 means that the thread has no result for that request yet. Threads write only to their
    // own elements, so no lock is needed.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(keys, 0));
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            bool firstCall = true;
            float destinationPixel[4];
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < keys; ++i) {
                    // Each round visits every request, from a shifted start: with 18 requests,
                    // thread 2 in round 1 begins at 7. Threads thus meet on some keys and build
                    // others side by side.
                    const int k = (i + t * 3 + round) % keys;
                    const int result = CSC::ConvertFrameWithCache(
                        cache, &firstCall, destinationPixel, 1, 1, requests[k].source, requests[k].format, 16,
                        destination, zel::kPixelFormat_BGRA_4444_32f, 16, settings);
                    if (result <= 0) {
                        ++failures[t];
                        continue;
                    }
                    if (seen[t][k] == 0) seen[t][k] = result;
                    if (seen[t][k] != result) ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(cache.Size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(builds.size(), static_cast<std::size_t>(keys));
    for (const auto& [name, count] : builds) EXPECT_EQ(count, 1) << name;
    // Two zeros would compare equal here, so the failure counts below are needed to expose calls
    // that gave no id.
    for (int k = 0; k < keys; ++k)
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << "thread " << t << " key " << k;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
