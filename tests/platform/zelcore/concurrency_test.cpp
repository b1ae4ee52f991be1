// SPDX-License-Identifier: BSD-3-Clause
// Shared state of the core library under many threads; meaningful under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <thread>
#include <vector>

#include "support/run_threads.h"
#include "zelcore.h"

namespace {

// Uses the core library's shared services from several threads at once and checks only what must
// hold under any interleaving. RunThreads gives each thread an index, which selects its role, such
// as writer or reader, producer or consumer, and the totals are compared after it returns. The
// executor tests wait on a promise instead, because their tasks run on a worker thread. Settings
// that outlive a test, such as sinks, trace levels, database entries and the client name, are put
// back or removed at its end.
constexpr int kThreads = 8;

TEST(Concurrency, DebugDatabaseReadersAndWriters) {
    zel::DebugDatabase& db = zel::DebugDatabase::Instance();
    const std::string shared = "Test.Concurrency.Shared";
    RunThreads(kThreads, [&](int t) {
        // Only this thread uses the key, so a read straight after a write must return that very
        // value. The shared key allows a weaker check: a reader sees one of the texts written,
        // never a torn one.
        const std::string own = "Test.Concurrency." + std::to_string(t);
        for (int i = 0; i < 2000; ++i) {
            db.SetEntry(own, std::to_string(i));
            EXPECT_EQ(db.GetEntry(own, "none"), std::to_string(i));
            if (t % 2 == 0) {
                db.SetEntry(shared, (i % 2) ? "true" : "false");
            } else {
                // The default is one of the two permitted texts, so a read before the first write
                // passes too.
                const std::string v = db.GetEntry(shared, "false");
                EXPECT_TRUE(v == "true" || v == "false") << v;
            }
        }
        db.RemoveEntry(own);
        EXPECT_EQ(db.GetEntry(own, "gone"), "gone");
    });
    db.RemoveEntry(shared);
}

TEST(Concurrency, TraceConfigurationSinksAndSites) {
    std::atomic<int> delivered{0};
    // The sink refers to a local counter, so it must be replaced before this function returns.
    zel::TraceSink previous = zel::SetTraceSink([&](int, const std::string&, const std::string&) { ++delivered; });
    // The count may already have moved in earlier tests, so everything below works with
    // differences from this value.
    const std::uint32_t start = zel::TraceChangeCount();
    constexpr int kChangesPerWriter = 500;

    RunThreads(kThreads, [&](int t) {
        // Site statics as the conversion front end keeps them.
        std::atomic<std::uint32_t> seen{zel::TraceChangeCount() - 1};
        std::atomic<bool> enabled{false};
        std::uint32_t last = zel::TraceChangeCount();
        for (int i = 0; i < kChangesPerWriter; ++i) {
            if (t < kThreads / 2) {
                // Levels cycle from -1 (i = 0) to 5 (i = 6). Thread 0 writes the very name the
                // readers ask about, so their answer keeps changing.
                zel::SetTraceLevel("Concurrency." + std::to_string(t), i % 7 - 1);
            } else {
                const std::uint32_t now = zel::TraceChangeCount();
                // Subtracting start first keeps the comparison right if the unsigned counter
                // wraps: with start 0xFFFFFFFE, last 0xFFFFFFFF and now 1, it compares 3 with 1.
                EXPECT_GE(now - start, last - start);  // never goes back
                last = now;
                // The level is looked up again only when the change count has moved. Since seen
                // begins one below the count, the first pass makes a lookup.
                if (seen.exchange(now) != now) enabled.store(zel::TraceEnabled("Concurrency.0", 3, true));
                if (enabled.load()) zel::Trace(3, "Concurrency.0", "message");
                if (i % 100 == 0) {
                    // Each reader takes the sink out and puts it back five times, so sinks are
                    // exchanged while other threads trace.
                    zel::TraceSink mine = zel::SetTraceSink(zel::TraceSink());
                    zel::SetTraceSink(mine);
                }
            }
        }
    });
    // Four writers make 500 changes each, so the count must rise by exactly 2000: no change is
    // lost, and exchanging sinks adds nothing.
    EXPECT_EQ(zel::TraceChangeCount() - start, static_cast<std::uint32_t>(kThreads / 2 * kChangesPerWriter));
    zel::SetTraceSink(previous);
    zel::ResetTraceConfiguration();
}

TEST(Concurrency, ContractReportsAndClientName) {
    std::atomic<int> reports{0};
    // ContractDialog is called from all the threads, so the counter is atomic.
    zel::ContractSink previous = zel::SetContractSink([&](const zel::ContractReport&) { ++reports; });
    const zel::UTF16String originalName = zel::config::GetClientName();
    RunThreads(kThreads, [&](int t) {
        for (int i = 0; i < 500; ++i) {
            zel::ContractDialog("x > 0", "file", "F", i);
            // One thread alternates between two names while all threads read; a reader must never
            // meet an empty name in between.
            if (t == 0) zel::config::SetClientName(i % 2 ? u"one" : u"two");
            const zel::UTF16String name = zel::config::GetClientName();
            EXPECT_FALSE(name.empty());
        }
    });
    EXPECT_EQ(reports.load(), kThreads * 500);
    zel::SetContractSink(previous);
    zel::config::SetClientName(originalName);
}

// Blocks travel from the allocating threads to other threads that free them.
TEST(Concurrency, RecyclingAllocatorAcrossThreads) {
    // The size travels with the pointer because RecyclingFree wants it back, and tag is the byte
    // that fills the block.
    struct Block {
        void* p;
        std::size_t size;
        unsigned char tag;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Block> queue;
    std::atomic<int> producersLeft{kThreads / 2};
    std::atomic<int> bad{0};

    RunThreads(kThreads, [&](int t) {
        if (t < kThreads / 2) {
            for (int i = 0; i < 5000; ++i) {
                // Sizes run from 1 to 5000 and are never zero, so the first and last byte checked
                // later exist. For t = 1 and i = 100 it is 1 + 9713 % 5000 = 4714.
                const std::size_t size = static_cast<std::size_t>(1 + (i * 97 + t * 13) % 5000);
                auto* p = static_cast<unsigned char*>(zel::RecyclingAllocate(size));
                const auto tag = static_cast<unsigned char>(i);
                std::memset(p, tag, size);
                // Some blocks go straight back on this thread.
                if (i % 3 == 0) {
                    zel::RecyclingFree(p, size);
                    continue;
                }
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back({p, size, tag});
                ready.notify_one();
            }
            --producersLeft;
            ready.notify_all();
        } else {
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return !queue.empty() || producersLeft.load() == 0; });
                // An empty queue after the wait means no producer is left; blocks still queued are
                // drained first.
                if (queue.empty()) return;
                Block block = queue.front();
                queue.pop_front();
                // Checking and freeing happen outside the lock, so frees on this thread can
                // overlap allocations on the others.
                lock.unlock();
                const auto* p = static_cast<const unsigned char*>(block.p);
                // Had the allocator given the same memory to two holders at once, another tag
                // could have overwritten either end.
                if (p[0] != block.tag || p[block.size - 1] != block.tag) ++bad;
                zel::RecyclingFree(block.p, block.size);
            }
        }
    });
    EXPECT_EQ(bad.load(), 0);

    // Strings built and destroyed on many threads at once.
    RunThreads(kThreads, [](int t) {
        for (int i = 0; i < 2000; ++i) {
            // The text repeats one ASCII letter from a to h, so its length is the same in UTF-8
            // and UTF-16. Length 0 occurs as well.
            zel::UTF16String wide = zel::string::UTF8to16(std::string(static_cast<std::size_t>(i % 300), 'a' + t));
            EXPECT_EQ(zel::string::UTF16toStdString(wide).size(), static_cast<std::size_t>(i % 300));
        }
    });
}

TEST(Concurrency, RecursiveMutexSerialises) {
    zel::RecursiveMutex mutex("counter");
    // A plain long, guarded by nothing but the mutex; lost increments would show in the final
    // total.
    long counter = 0;
    RunThreads(kThreads, [&](int) {
        for (int i = 0; i < 2000; ++i) {
            zel::ScopedRecursiveLock outer(mutex, "outer", 60000);
            // The same thread locks again while it holds outer, which would block forever on a
            // mutex that is not recursive.
            zel::ScopedRecursiveLock inner(mutex, "inner", 60000);
            ++counter;
        }
    });
    EXPECT_EQ(counter, kThreads * 2000L);
}

}  // namespace

namespace {

TEST(Concurrency, ExecutorRunsTasksInOrderAfterItIsReleased) {
    std::promise<void> done;
    std::vector<int> order;  // written by the worker only, read after done
    {
        std::shared_ptr<zel::AsyncExecutor> executor = zel::CreateCPUBoundExecutor();
        ASSERT_NE(executor, nullptr);
        // An empty function is refused with false and not queued.
        EXPECT_FALSE(executor->Post(std::function<void()>()));
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(executor->Post([&order, i] { order.push_back(i); }));
        // An exception must end only its own task: the next one still has to run, or the wait
        // below would never return.
        EXPECT_TRUE(executor->Post([] { throw std::runtime_error("task failed"); }));
        // Posted last, so with tasks run in order, its signal means all earlier ones are finished
        // and order can be read without a lock.
        EXPECT_TRUE(executor->Post([&] { done.set_value(); }));
    }  // released at once, without waiting for the tasks
    done.get_future().wait();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(Concurrency, ExecutorMayBeReleasedByItsOwnTask) {
    std::promise<void> done;
    auto executor = zel::CreateCPUBoundExecutor();
    std::weak_ptr<zel::AsyncExecutor> watch = executor;
    // The executor pointer sits inside a shared holder, so that the task and the test refer to one
    // and the same reference and the task can drop it for both.
    auto holder = std::make_shared<std::shared_ptr<zel::AsyncExecutor>>(executor);
    executor.reset();
    ASSERT_TRUE((*holder)->Post([holder, &done] {
        // Must come before set_value, so that the executor is already released when the test wakes
        // and looks at watch.
        holder->reset();  // the last reference goes on the worker thread
        done.set_value();
    }));
    done.get_future().wait();
    EXPECT_TRUE(watch.expired());
}

// The release on the worker races with the end of Post on the posting thread; many rounds make
// the unlucky interleaving (the worker ends before Post returns) all but certain.
TEST(Concurrency, ExecutorReleasedByItsOwnTaskWhilePostReturns) {
    for (int round = 0; round < 300; ++round) {
        std::promise<void> done;
        auto holder = std::make_shared<std::shared_ptr<zel::AsyncExecutor>>(zel::CreateCPUBoundExecutor());
        // A reference, not a copy: a copy would keep the executor alive and the worker would no
        // longer drop the last owner.
        std::shared_ptr<zel::AsyncExecutor>& executor = *holder;
        ASSERT_TRUE(executor->Post([holder, &done] {
            holder->reset();
            done.set_value();
        }));
        done.get_future().wait();
    }
}

}  // namespace
