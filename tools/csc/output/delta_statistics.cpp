// SPDX-License-Identifier: BSD-3-Clause
#include "output/delta_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The nearest-rank percentile (the values are reordered): rank ceil(percent / 100 * n), counted
// from 1, in whole numbers so that no rounding moves it.
double Percentile(std::vector<float>& values, std::size_t percent) {
    const std::size_t rank = (percent * values.size() + 99) / 100;
    const auto nth = values.begin() + std::ptrdiff_t(std::max<std::size_t>(rank, 1) - 1);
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
