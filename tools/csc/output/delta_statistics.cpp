// SPDX-License-Identifier: BSD-3-Clause
#include "output/delta_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace {

// The nearest rank of a percentile of n values: ceil(percent / 100 * n), counted from 1, in whole
// numbers so that no rounding moves it.
std::size_t Rank(std::size_t percent, std::size_t n) { return std::max<std::size_t>((percent * n + 99) / 100, 1); }

// The nearest-rank percentile (the values are reordered).
double Percentile(std::vector<float>& values, std::size_t percent) {
    const auto nth = values.begin() + std::ptrdiff_t(Rank(percent, values.size()) - 1);
    std::nth_element(values.begin(), nth, values.end());
    return *nth;
}

}  // namespace

DeltaStatistics Summarize(const std::vector<float>& deltas) {
    DeltaStatistics statistics;
    statistics.count = deltas.size();
    double sum = 0;
    std::size_t noticeable = 0;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        const double delta = deltas[i];
        sum += delta;
        if (delta >= kJustNoticeableDeltaITP) ++noticeable;
        if (delta > statistics.maximum || i == 0) {
            statistics.maximum = delta;
            statistics.maximumIndex = i;
        }
    }
    const double count = double(deltas.size());
    statistics.mean = sum / count;
    // Around the mean, in a second pass: the one-pass formula loses the digits of small spreads.
    double squares = 0;
    for (const float delta : deltas) squares += (delta - statistics.mean) * (delta - statistics.mean);
    statistics.standardDeviation = std::sqrt(squares / count);
    statistics.shareNoticeable = double(noticeable) / count;

    std::vector<float> values = deltas;
    statistics.percentile95 = Percentile(values, 95);
    statistics.percentile99 = Percentile(values, 99);
    return statistics;
}

DeltaStatisticsInPasses::DeltaStatisticsInPasses(std::size_t count)
    : count_(count), kept_(count - Rank(95, count) + 1) {
    largest_.reserve(kept_ + kept_ / 2 + 1);
}

void DeltaStatisticsInPasses::First(const float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, ++seen_) {
        const double delta = values[i];
        sum_ += delta;
        if (delta >= kJustNoticeableDeltaITP) ++noticeable_;
        if (delta > maximum_ || seen_ == 0) {
            maximum_ = delta;
            maximumIndex_ = seen_;
        }
        largest_.push_back(values[i]);
        if (largest_.size() > kept_ + kept_ / 2) Prune();
    }
}

// Keeps the kept_ largest values: any rank at or above the 95th percentile's lies among them.
void DeltaStatisticsInPasses::Prune() {
    if (largest_.size() <= kept_) return;
    std::nth_element(largest_.begin(), largest_.begin() + std::ptrdiff_t(kept_), largest_.end(), std::greater<float>());
    largest_.resize(kept_);
}

void DeltaStatisticsInPasses::Second(const float* values, std::size_t n) {
    const double mean = sum_ / double(count_);
    for (std::size_t i = 0; i < n; ++i) squares_ += (values[i] - mean) * (values[i] - mean);
}

DeltaStatistics DeltaStatisticsInPasses::Result() {
    DeltaStatistics statistics;
    statistics.count = count_;
    const double count = double(count_);
    statistics.mean = sum_ / count;
    statistics.standardDeviation = std::sqrt(squares_ / count);
    statistics.shareNoticeable = double(noticeable_) / count;
    statistics.maximum = maximum_;
    statistics.maximumIndex = maximumIndex_;
    // Rank r from the smallest is rank count - r + 1 from the largest.
    Prune();
    for (const std::size_t percent : {std::size_t(99), std::size_t(95)}) {
        const auto nth = largest_.begin() + std::ptrdiff_t(count_ - Rank(percent, count_));
        std::nth_element(largest_.begin(), nth, largest_.end(), std::greater<float>());
        (percent == 95 ? statistics.percentile95 : statistics.percentile99) = *nth;
    }
    return statistics;
}
