// SPDX-License-Identifier: BSD-3-Clause
// Runs body(t) on count threads at once, t = 0 .. count - 1, and waits for all of them.
#pragma once

#include <thread>
#include <vector>

template <class F>
void RunThreads(int count, F body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) threads.emplace_back(body, t);
    for (auto& thread : threads) thread.join();
}
