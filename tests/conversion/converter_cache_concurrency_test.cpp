// SPDX-License-Identifier: BSD-3-Clause
// Many threads converting at once through one cache, under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "conversion/ConverterCache.h"
#include "conversion/rendezvous.h"

namespace {

constexpr int kThreads = 8;
constexpr int kKeys = 24;
constexpr int kRounds = 6;

// The first conversion of every thread meets all the others inside ConvertBuffers, which is
// possible only when no thread holds the cache lock while it converts.
class RendezvousConverter : public CSC::IColorSpaceConverter {
public:
    RendezvousConverter(Rendezvous& rendezvous, int id) : rendezvous_(rendezvous), id_(id) {}
    int ConvertBuffers(void* source, int, void*, int, int, int, const zel::Guid*) override {
        auto* firstCall = static_cast<bool*>(source);
        if (*firstCall) {
            *firstCall = false;
            return rendezvous_.Arrive() ? id_ : -1;
        }
        return id_;
    }
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>&, const zel::Guid*) override { return id_; }

private:
    Rendezvous& rendezvous_;
    const int id_;
};

zel::Guid KeyOf(int index) {
    zel::Guid key;
    key.bytes[0] = static_cast<std::uint8_t>(index);
    key.bytes[15] = static_cast<std::uint8_t>(0xA5 ^ index);
    return key;
}

TEST(ConverterCacheConcurrency, EachKeyBuiltOnceAndConversionsRunInParallel) {
    Rendezvous rendezvous(kThreads);
    std::mutex buildsMutex;
    std::map<int, int> builds;  // key index -> constructions
    int nextId = 0;

    CSC::ConverterCache cache([&](const CSC::ConversionRequest& request) {
        // Slow construction widens the window in which a second builder could slip in.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard<std::mutex> lock(buildsMutex);
        ++builds[std::stoi(request.source.identifier)];
        return CSC::ConverterHandle(std::make_shared<RendezvousConverter>(rendezvous, ++nextId));
    });

    const zel::ColorSpace destination = zel::ColorSpace::Model("BT.2020 NCL");
    const zel::ColorManagementSettings settings;
    std::vector<zel::ColorSpace> sources;
    for (int k = 0; k < kKeys; ++k) {
        zel::ColorSpace source;
        source.kind = zel::kColorSpaceKind_Model;
        source.identifier = std::to_string(k);
        sources.push_back(source);
    }

    // seen[thread][key]: the result of the converter each thread got for each key.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kKeys, 0));
    std::vector<int> rendezvousFailures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            bool firstCall = true;
            for (int round = 0; round < kRounds; ++round) {
                // Each thread walks the keys from its own starting point: new keys meet
                // repeated ones.
                for (int i = 0; i < kKeys; ++i) {
                    const int k = (i + t * 5 + round) % kKeys;
                    CSC::ConverterHandle converter =
                        cache.Retrieve({sources[k], zel::kPixelFormat_BGRA_4444_32f, destination,
                                        zel::kPixelFormat_BGRA_4444_32f, false, settings},
                                       KeyOf(k));
                    ASSERT_TRUE(converter);
                    const int id = converter->ConvertBuffers(&firstCall, 16, nullptr, 16, 1, 1, nullptr);
                    if (id < 0) {
                        ++rendezvousFailures[t];
                        continue;
                    }
                    if (seen[t][k] == 0) seen[t][k] = id;
                    EXPECT_EQ(seen[t][k], id) << "thread " << t << " key " << k;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(cache.Size(), static_cast<std::size_t>(kKeys));
    for (int k = 0; k < kKeys; ++k) {
        EXPECT_EQ(builds[k], 1) << "key " << k;
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << "thread " << t << " key " << k;
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(rendezvousFailures[t], 0) << "thread " << t << " converted alone";
}

}  // namespace
