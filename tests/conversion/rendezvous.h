// SPDX-License-Identifier: BSD-3-Clause
// Waits until a number of threads are inside at once; gives up after a while so that a fault
// fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class Rendezvous {
public:
    explicit Rendezvous(int count) : count_(count) {}
    bool Arrive() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (++arrived_ >= count_) {
            condition_.notify_all();
            return true;
        }
        return condition_.wait_for(lock, std::chrono::seconds(20), [this] { return arrived_ >= count_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    const int count_;
    int arrived_ = 0;
};
