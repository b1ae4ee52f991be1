/*
 * Drives the converter cache with fake factories and hand-made keys, so that what is built and
 * what is remembered can be checked without real conversions. Each test makes its counting factory
 * first and the cache on top of it, because the callable given to the cache points back at the
 * factory object. Requests go through the fixture's helper, which holds colour spaces, formats and
 * settings constant, so entries differ by the key passed in. After a construction that gives
 * nothing or throws, a second thread probes whether the cache lock came free.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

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

}  // namespace
