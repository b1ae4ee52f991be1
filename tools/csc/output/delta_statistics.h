// SPDX-License-Identifier: BSD-3-Clause
// What delta-itp reports of a list of ΔE ITP values.
#pragma once

#include <cstddef>
#include <vector>

// ITU-R BT.2124: a ΔE ITP of 1 is a just noticeable difference.
constexpr double kJustNoticeableDeltaITP = 1.0;

struct DeltaStatistics {
    std::size_t count = 0;
    double mean = 0;
    double standardDeviation = 0;  // of all the values (the population, not a sample of it)
    // Nearest rank: the smallest value that at least that share of the values does not exceed.
    double percentile95 = 0;
    double percentile99 = 0;
    double maximum = 0;
    std::size_t maximumIndex = 0;  // the first value that is the maximum
    double shareNoticeable = 0;    // of the values at or above kJustNoticeableDeltaITP, 0 to 1
};

// The statistics of a list that is not empty.
DeltaStatistics Summarize(const std::vector<float>& deltas);
