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

// The same statistics of values too many to keep, which arrive in pieces: every value is handed
// over twice, in the same order both times (the second pass gives the spread around the mean, as
// Summarize takes it). Only the largest values the two percentiles can be are kept (a twentieth
// of them, and half as many again between two prunings). Result() is exactly Summarize of the
// list of all the values.
class DeltaStatisticsInPasses {
public:
    explicit DeltaStatisticsInPasses(std::size_t count);

    void First(const float* values, std::size_t n);
    void Second(const float* values, std::size_t n);
    // After both passes over all count values.
    DeltaStatistics Result();

private:
    void Prune();

    std::size_t count_;
    std::size_t seen_ = 0;
    double sum_ = 0;
    std::size_t noticeable_ = 0;
    double maximum_ = 0;
    std::size_t maximumIndex_ = 0;
    double squares_ = 0;
    std::size_t kept_;  // the largest values the 95th percentile can be
    std::vector<float> largest_;
};
