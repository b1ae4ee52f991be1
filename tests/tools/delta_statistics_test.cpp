// SPDX-License-Identifier: BSD-3-Clause
// The statistics of ΔE ITP values that arrive in bands, too many to keep, are exactly those of the
// whole list: handed over in pieces of any size, with ties, a single value, and counts on either
// side of a percentile's rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "output/delta_statistics.h"

namespace {

DeltaStatistics InPieces(const std::vector<float>& values, std::size_t piece) {
    DeltaStatisticsInPasses passes(values.size());
    for (std::size_t at = 0; at < values.size(); at += piece)
        passes.First(values.data() + at, std::min(piece, values.size() - at));
    for (std::size_t at = 0; at < values.size(); at += piece)
        passes.Second(values.data() + at, std::min(piece, values.size() - at));
    return passes.Result();
}

void ExpectSame(const DeltaStatistics& actual, const DeltaStatistics& expected) {
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.mean, expected.mean);
    EXPECT_EQ(actual.standardDeviation, expected.standardDeviation);
    EXPECT_EQ(actual.percentile95, expected.percentile95);
    EXPECT_EQ(actual.percentile99, expected.percentile99);
    EXPECT_EQ(actual.maximum, expected.maximum);
    EXPECT_EQ(actual.maximumIndex, expected.maximumIndex);
    EXPECT_EQ(actual.shareNoticeable, expected.shareNoticeable);
}

// Values spread over several orders of magnitude, with repeats; some above 1.
std::vector<float> Values(std::size_t count, std::uint32_t seed, bool coarse) {
    std::vector<float> values(count);
    for (float& value : values) {
        seed = seed * 1664525u + 1013904223u;
        const float fine = float(seed >> 8) / float(1 << 24) * 4.0f;
        value = coarse ? float(int(fine * 4)) / 4 : fine * fine * fine;
    }
    return values;
}

TEST(DeltaStatisticsInPasses, EqualsTheStatisticsOfTheWholeList) {
    const struct Case {
        const char* name;
        std::vector<float> values;
    } cases[] = {
        {"one value", {0.5f}},
        {"two values, the maximum first", {3.0f, 1.0f}},
        {"twenty values (the 95th percentile's rank is the 19th)", Values(20, 1, false)},
        {"twenty-one values", Values(21, 2, false)},
        {"many ties", Values(5000, 3, true)},
        {"a frame's worth", Values(123457, 4, false)},
        {"all equal", std::vector<float>(1000, 1.0f)},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(1000), c.values.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            ExpectSame(InPieces(c.values, piece), Summarize(c.values));
        }
    }
}

}  // namespace
