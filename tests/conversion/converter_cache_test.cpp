// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/ConverterCache.h"
#include "fake_converters.h"

namespace {

using csctest::CountingFactory;
using csctest::FactoryRequest;
using csctest::RecordingConverter;

// All 16 bytes get the same value, so KeyOf(1) and KeyOf(2) differ in every byte; a test that
// needs a difference in one byte changes it afterwards.
zel::Guid KeyOf(std::uint8_t value) {
    zel::Guid key;
    key.bytes.fill(value);
    return key;
}

class ConverterCacheTest : public ::testing::Test {
protected:
    CSC::ConverterHandle Retrieve(CSC::ConverterCache& cache, const zel::Guid& key, bool scene = false) {
        return cache.Retrieve(
            {source, zel::kPixelFormat_BGRA_4444_32f, destination, zel::kPixelFormat_VUYA_4444_32f, scene, settings},
            key);
    }

    // True when another thread can take the cache lock now: a lock left held would block it.
    static bool LockIsFree(CSC::ConverterCache& cache) {
        // The probe has to run on another thread, since a recursive lock would let its current
        // holder in again. The async policy forces a real thread instead of a deferred call.
        auto other = std::async(std::launch::async, [&cache] {
            cache.Mutex().Lock("test", 60000);
            cache.Mutex().Unlock();
        });
        // A wait that times out gives false, but a future from std::async blocks in its destructor
        // until the task ends, so the function still returns only after the task has finished.
        return other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }

    const zel::ColorSpace source = zel::ColorSpace::Model("BT.709");
    const zel::ColorSpace destination = zel::ColorSpace::Model("BT.2020 NCL");
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{150.0f}};
};

TEST_F(ConverterCacheTest, BuildsOnceAndHandsOutTheSameConverter) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory());

    const CSC::ConverterHandle first = Retrieve(cache, KeyOf(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(Retrieve(cache, KeyOf(1)), first);
    EXPECT_EQ(factory.calls.load(), 1);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Find(KeyOf(1)), first);

    // The factory is handed every identifying value.
    const FactoryRequest request = factory.Requests().at(0);
    EXPECT_EQ(request.source.ToGuid(), source.ToGuid());
    EXPECT_EQ(request.destination.ToGuid(), destination.ToGuid());
    EXPECT_EQ(request.sourceFormat, zel::kPixelFormat_BGRA_4444_32f);
    EXPECT_EQ(request.destinationFormat, zel::kPixelFormat_VUYA_4444_32f);
    EXPECT_EQ(request.settings.ToGuid(), settings.ToGuid());

    const CSC::ConverterHandle second = Retrieve(cache, KeyOf(2), true);
    EXPECT_NE(second, first);
    EXPECT_TRUE(factory.Requests().at(1).scenePreferred);
    EXPECT_EQ(cache.Size(), 2u);
}

// Keys that differ in their first byte and in their last byte both stay apart: the map orders
// all 16 bytes.
TEST_F(ConverterCacheTest, KeysDifferingInAnyByteAreSeparateEntries) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory());
    zel::Guid last = KeyOf(7);
    // Changes 7 to 8 in the last byte alone: a comparison that stopped early would find the entry
    // of KeyOf(7).
    last.bytes[15] = 8;
    zel::Guid first = KeyOf(7);
    first.bytes[0] = 0xFF;
    const auto a = Retrieve(cache, KeyOf(7));
    const auto b = Retrieve(cache, last);
    const auto c = Retrieve(cache, first);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Find(last), b);
}

TEST_F(ConverterCacheTest, NoConverterKindIsNotRememberedAndAskedAgain) {
    CountingFactory factory([](const FactoryRequest&) { return CSC::ConverterHandle(); });
    CSC::ConverterCache cache(factory.AsFactory());

    EXPECT_FALSE(Retrieve(cache, KeyOf(3)));
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_FALSE(Retrieve(cache, KeyOf(3)));
    // Two requests make two factory calls, because an empty handle is not stored and the second
    // request finds nothing.
    EXPECT_EQ(factory.calls.load(), 2);
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_TRUE(LockIsFree(cache));
}

TEST_F(ConverterCacheTest, ThrowingConstructorLeavesLockFreeAndMapUnchanged) {
    // Captured by reference, so the test can switch the same factory between failing and building
    // while the cache stays in place.
    bool fail = false;
    CountingFactory factory([&fail](const FactoryRequest&) -> CSC::ConverterHandle {
        if (fail) throw zel::zel_exception("constructor failed", 0xF865001Eu);
        return std::make_shared<RecordingConverter>();
    });
    CSC::ConverterCache cache(factory.AsFactory());
    const auto kept = Retrieve(cache, KeyOf(1));
    ASSERT_TRUE(kept);
    fail = true;

    EXPECT_THROW(Retrieve(cache, KeyOf(4)), zel::zel_exception);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Find(KeyOf(1)), kept);
    // A failed construction leaves no empty placeholder under its key, which is why the size above
    // is still 1.
    EXPECT_FALSE(cache.Find(KeyOf(4)));
    EXPECT_TRUE(LockIsFree(cache));

    // A later request for the same key builds it once the constructor succeeds.
    fail = false;
    EXPECT_TRUE(Retrieve(cache, KeyOf(4)));
    EXPECT_TRUE(cache.Find(KeyOf(4)));
}

// The lock is recursive: a factory that looks into the cache from inside a construction does not
// deadlock.
TEST_F(ConverterCacheTest, LockIsRecursive) {
    // The factory must exist before the cache, so the callback reaches the cache through this
    // pointer. It has to be set before the first Retrieve, which is when the callback follows it.
    CSC::ConverterCache* self = nullptr;
    CountingFactory factory([&self](const FactoryRequest&) {
        // The size is still 0 here, as the entry goes in only after the factory has returned.
        EXPECT_EQ(self->Size(), 0u);
        return std::make_shared<RecordingConverter>();
    });
    CSC::ConverterCache cache(factory.AsFactory());
    self = &cache;
    EXPECT_TRUE(Retrieve(cache, KeyOf(5)));
    EXPECT_EQ(cache.Size(), 1u);
}

// Keys are hashes: two requests that share one (a forged profile can make its colour space's Guid
// anything) each get their own converter, whichever comes first.
TEST_F(ConverterCacheTest, RequestsSharingAKeyGetConvertersOfTheirOwn) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory());
    const zel::ColorSpace other = zel::ColorSpace::Model("BT.2100 PQ");
    const zel::PixelFormat f = zel::kPixelFormat_BGRA_4444_32f;
    const CSC::ConverterHandle first = cache.Retrieve({source, f, destination, f, false, settings}, KeyOf(9));
    const CSC::ConverterHandle second = cache.Retrieve({source, f, other, f, false, settings}, KeyOf(9));
    const CSC::ConverterHandle third = cache.Retrieve({other, f, destination, f, false, settings}, KeyOf(9));
    EXPECT_NE(first, second);
    EXPECT_NE(first, third);
    EXPECT_NE(second, third);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(factory.calls.load(), 3);
    // Formats, the switch and the settings are confirmed too.
    const zel::ColorManagementSettings dim{zel::GraphicsWhiteLuminance{100.0f}};
    EXPECT_NE(cache.Retrieve({source, f, destination, zel::kPixelFormat_VUYA_4444_32f, false, settings}, KeyOf(9)),
              first);
    EXPECT_NE(cache.Retrieve({source, f, destination, f, true, settings}, KeyOf(9)), first);
    EXPECT_NE(cache.Retrieve({source, f, destination, f, false, dim}, KeyOf(9)), first);
    EXPECT_EQ(factory.calls.load(), 6);
    // Each is found again as itself.
    EXPECT_EQ(cache.Retrieve({other, f, destination, f, false, settings}, KeyOf(9)), third);
    EXPECT_EQ(cache.Retrieve({source, f, destination, f, false, settings}, KeyOf(9)), first);
    EXPECT_EQ(factory.calls.load(), 6);
}

// A profile's bytes tell requests apart, not the block that holds them or the Guid.
TEST_F(ConverterCacheTest, ProfilesAreComparedByTheirBytes) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory());
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    const std::uint8_t changed[] = {1, 2, 3, 5};
    const zel::PixelFormat f = zel::kPixelFormat_BGRA_4444_32f;
    const zel::ColorSpace a = zel::ColorSpace::ICC(bytes, sizeof bytes, "profile");
    const zel::ColorSpace sameBytes = zel::ColorSpace::ICC(bytes, sizeof bytes, "profile");
    const zel::ColorSpace otherBytes = zel::ColorSpace::ICC(changed, sizeof changed, "profile");
    const CSC::ConverterHandle first = cache.Retrieve({a, f, destination, f, false, settings}, KeyOf(3));
    EXPECT_EQ(cache.Retrieve({sameBytes, f, destination, f, false, settings}, KeyOf(3)), first);
    EXPECT_NE(cache.Retrieve({otherBytes, f, destination, f, false, settings}, KeyOf(3)), first);
    EXPECT_EQ(factory.calls.load(), 2);
}

class BoundedCacheTest : public ConverterCacheTest {
protected:
    // Entry n of a run of distinct requests: its own destination identifier and key.
    CSC::ConverterHandle RetrieveEntry(CSC::ConverterCache& cache, int n) {
        const zel::ColorSpace entry = zel::ColorSpace::Model("entry " + std::to_string(n));
        zel::Guid key = KeyOf(0);
        std::memcpy(key.bytes.data(), &n, sizeof n);
        return cache.Retrieve(
            {source, zel::kPixelFormat_BGRA_4444_32f, entry, zel::kPixelFormat_BGRA_4444_32f, false, settings}, key);
    }
    static zel::Guid KeyOfEntry(int n) {
        zel::Guid key = KeyOf(0);
        std::memcpy(key.bytes.data(), &n, sizeof n);
        return key;
    }
};

TEST_F(BoundedCacheTest, TheLeastRecentlyUsedEntryGoes) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory(), 3);
    EXPECT_EQ(cache.Capacity(), 3u);
    const auto one = RetrieveEntry(cache, 1);
    RetrieveEntry(cache, 2);
    RetrieveEntry(cache, 3);
    EXPECT_EQ(RetrieveEntry(cache, 1), one);  // 1 is now the most recent, 2 the least
    RetrieveEntry(cache, 4);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_FALSE(cache.Find(KeyOfEntry(2)));
    for (int kept : {1, 3, 4}) EXPECT_TRUE(cache.Find(KeyOfEntry(kept))) << kept;
    EXPECT_EQ(factory.calls.load(), 4);

    // A lookup of 3 makes 1 the oldest.
    EXPECT_TRUE(RetrieveEntry(cache, 3));
    RetrieveEntry(cache, 5);
    EXPECT_FALSE(cache.Find(KeyOfEntry(1)));
    for (int kept : {3, 4, 5}) EXPECT_TRUE(cache.Find(KeyOfEntry(kept))) << kept;

    // An evicted request is built again when it comes back.
    EXPECT_NE(RetrieveEntry(cache, 1), one);
    EXPECT_EQ(factory.calls.load(), 6);
}

TEST_F(BoundedCacheTest, LoweringTheCapacityEvictsAtOnce) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory());
    EXPECT_EQ(cache.Capacity(), CSC::kDefaultConverterCacheCapacity);
    for (int n = 0; n < 5; ++n) RetrieveEntry(cache, n);
    RetrieveEntry(cache, 0);
    EXPECT_EQ(cache.SetCapacity(2), CSC::kDefaultConverterCacheCapacity);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_TRUE(cache.Find(KeyOfEntry(0)));
    EXPECT_TRUE(cache.Find(KeyOfEntry(4)));
    // Never below one entry.
    EXPECT_EQ(cache.SetCapacity(0), 2u);
    EXPECT_EQ(cache.Capacity(), 1u);
    EXPECT_EQ(cache.Size(), 1u);
}

// 20,000 distinct requests, as many images with profiles of their own would make: the cache holds
// at most its capacity, and every converter it let go is destroyed.
TEST_F(BoundedCacheTest, TwentyThousandDistinctRequestsStayWithinTheBound) {
    constexpr int kRequests = 20000;
    constexpr std::size_t kCapacity = 256;
    std::vector<std::weak_ptr<CSC::IColorSpaceConverter>> built;
    CountingFactory factory([&built](const FactoryRequest&) {
        auto converter = std::make_shared<RecordingConverter>();
        built.push_back(converter);
        return CSC::ConverterHandle(converter);
    });
    CSC::ConverterCache cache(factory.AsFactory(), kCapacity);
    std::size_t largest = 0;
    for (int n = 0; n < kRequests; ++n) {
        RetrieveEntry(cache, n);
        largest = std::max(largest, cache.Size());
    }
    EXPECT_EQ(largest, kCapacity);
    ASSERT_EQ(built.size(), std::size_t(kRequests));
    std::size_t alive = 0;
    for (const auto& converter : built) alive += converter.expired() ? 0 : 1;
    // The last one let go may wait for the next construction.
    EXPECT_LE(alive, kCapacity + 1);
    for (int n = kRequests - int(kCapacity); n < kRequests; ++n) EXPECT_TRUE(cache.Find(KeyOfEntry(n))) << n;
}

// A converter the cache lets go while this thread still holds it from a lookup lives until the
// thread's reading ends.
TEST_F(BoundedCacheTest, AnEvictedConverterLivesUntilTheReadingEnds) {
    CountingFactory factory;
    CSC::ConverterCache cache(factory.AsFactory(), 1);
    std::weak_ptr<CSC::IColorSpaceConverter> watched;
    {
        CSC::epochs::Reading reading;
        const zel::ColorSpace entry = zel::ColorSpace::Model("entry 1");
        const CSC::ConverterHandle* held = cache.RetrieveCached(
            {source, zel::kPixelFormat_BGRA_4444_32f, entry, zel::kPixelFormat_BGRA_4444_32f, false, settings},
            KeyOfEntry(1));
        ASSERT_TRUE(held);
        watched = *held;
        RetrieveEntry(cache, 2);
        RetrieveEntry(cache, 3);
        EXPECT_FALSE(cache.Find(KeyOfEntry(1)));
        ASSERT_FALSE(watched.expired());
        zel::InterfaceRef<zel::IVideoFrame> frame;
        EXPECT_EQ((*held)->ConvertVideoFrame(frame, nullptr), 0);
    }
    RetrieveEntry(cache, 4);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
