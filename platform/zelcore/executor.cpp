// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

#include <condition_variable>
#include <deque>
#include <thread>

namespace zel {
namespace {

// Shared by the executor and its worker, so that releasing the executor never waits for the
// worker (callers post a task and let go at once) and the worker never outlives what it reads.
struct WorkQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool closed = false;
};

void RunWorker(std::shared_ptr<WorkQueue> queue) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->closed || !queue->tasks.empty(); });
            if (queue->tasks.empty()) return;  // closed and drained
            task = std::move(queue->tasks.front());
            queue->tasks.pop_front();
        }
        // A task reports its own failures; one that throws must not end the worker or the process.
        try {
            task();
        } catch (...) {
            Trace(1, "zelcore", "AsyncExecutor: a task ended with an exception\r\n");
        }
    }
}

class CPUBoundExecutor final : public AsyncExecutor {
public:
    CPUBoundExecutor() : queue_(std::make_shared<WorkQueue>()) {}

    ~CPUBoundExecutor() override {
        {
            std::lock_guard<std::mutex> lock(queue_->mutex);
            queue_->closed = true;
        }
        queue_->wake.notify_one();
    }

    bool Post(std::function<void()> task) override {
        if (!task) return false;
        // Once the lock is let go the task may run and release this executor, and the worker may
        // then end and release the queue: from there on only this local reference is touched.
        const std::shared_ptr<WorkQueue> queue = queue_;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->tasks.push_back(std::move(task));
            if (!started_) {
                // Started on first use, so an executor that never gets a task costs no thread.
                try {
                    std::thread(RunWorker, queue).detach();
                } catch (const std::system_error&) {
                    queue->tasks.pop_back();
                    return false;
                }
                started_ = true;
            }
        }
        queue->wake.notify_one();
        return true;
    }

private:
    std::shared_ptr<WorkQueue> queue_;
    bool started_ = false;  // guarded by queue_->mutex
};

}  // namespace

std::shared_ptr<AsyncExecutor> CreateCPUBoundExecutor() { return std::make_shared<CPUBoundExecutor>(); }

}  // namespace zel
