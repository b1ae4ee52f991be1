// SPDX-License-Identifier: BSD-3-Clause
// Runs the items of a batch (one file each) on several threads, at most `jobs` at once, so memory
// stays that of `jobs` items whatever the batch's length.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct ItemResult {
    bool ok = false;
    std::string error;  // why it failed, naming the item
};

// The number of processors this process may run on (its affinity, not the machine's count).
unsigned AvailableProcessors();

// Runs work(i) for every i below count, the items taken in order by up to jobs threads (the
// calling thread alone when jobs is 1). done(i, result) is called once per item as it finishes,
// one call at a time, so it may print. Returns every item's result, in item order.
std::vector<ItemResult> RunBatch(std::size_t count, unsigned jobs, const std::function<ItemResult(std::size_t)>& work,
                                 const std::function<void(std::size_t, const ItemResult&)>& done);
