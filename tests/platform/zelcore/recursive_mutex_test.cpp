// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <thread>

#include "support/trace_recorder.h"
#include "zelcore.h"

namespace {

TEST(RecursiveMutex, SameThreadMayLockAgain) {
    zel::RecursiveMutex mutex("cache");
    {
        zel::ScopedRecursiveLock outer(mutex, "outer", 60000);
        zel::ScopedRecursiveLock inner(mutex, "inner", 60000);
    }
    EXPECT_EQ(mutex.TimeoutCount(), 0u);

    // Fully released: another thread gets it at once.
    std::thread other([&] { zel::ScopedRecursiveLock lock(mutex, "other", 60000); });
    other.join();
    EXPECT_EQ(mutex.TimeoutCount(), 0u);
}

TEST(RecursiveMutex, ScopedLockReleasesOnException) {
    zel::RecursiveMutex mutex;
    try {
        zel::ScopedRecursiveLock lock(mutex, "throwing", 60000);
        // Leaving the block by exception must run the lock's destructor.
        throw std::runtime_error("factory failed");
    } catch (const std::runtime_error&) {
    }
    std::thread other([&] { zel::ScopedRecursiveLock lock(mutex, "after", 60000); });
    other.join();
    EXPECT_EQ(mutex.TimeoutCount(), 0u);
}

// A wait that runs out is traced with the site name and goes on until the holder lets go; the
// waiter never gets the lock while it is held.
TEST(RecursiveMutex, TimeoutIsTracedAndTheWaitContinues) {
    // Starts recording before the waiter exists, so its trace cannot be missed.
    zeltest::TraceRecorder recorder;
    zel::RecursiveMutex mutex("cache lock");
    std::atomic<bool> released{false};
    std::atomic<bool> waiterHadLockEarly{false};

    mutex.Lock("holder", 60000);
    std::thread waiter([&] {
        mutex.Lock("CSC::`anonymous-namespace'::RetrieveConverterFromCache", 10);
        // Read while the lock is held. The main thread sets the flag before it unlocks, so false
        // here means both threads had the lock.
        if (!released.load()) waiterHadLockEarly = true;
        mutex.Unlock();
    });
    while (mutex.TimeoutCount() == 0) std::this_thread::yield();
    // Must come before Unlock, or the waiter could acquire the lock properly and still see false.
    released = true;
    mutex.Unlock();
    waiter.join();

    EXPECT_FALSE(waiterHadLockEarly.load());
    // One expired wait gives one count and one message, although the waiter went on waiting.
    EXPECT_EQ(mutex.TimeoutCount(), 1u);
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 1);
    EXPECT_EQ(messages[0].category, "zelcore");
    EXPECT_NE(messages[0].message.find("CSC::`anonymous-namespace'::RetrieveConverterFromCache"), std::string::npos);
    EXPECT_NE(messages[0].message.find("cache lock"), std::string::npos);
}

}  // namespace
