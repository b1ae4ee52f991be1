// SPDX-License-Identifier: BSD-3-Clause
// CSC::ConvertAnyToAny from many threads at once: converters built with options, shared by the
// threads that ask for the same key, each giving the one-thread result; converters evicted from
// a cache of one place while other threads still run them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "CSC/CSC.h"
#include "conversion/ConverterCache.h"
#include "support/run_threads.h"
#include "support/scoped_ocio_variable.h"

namespace {

using Pixel = std::array<float, 4>;

struct Conversion {
    zel::ColorSpace from, to;
    CSC::ConversionOptions options;
};

CSC::ConversionOptions ToneMapped() {
    CSC::ConversionOptions options;
    options.toneMapping = CSC::ToneMapping::kBT2390;
    return options;
}

// One row of float B G R A pixels through the conversion into out.
int ConvertRow(const Conversion& c, const std::vector<Pixel>& source, std::vector<Pixel>& out) {
    out.assign(source.size(), Pixel{});
    const int width = int(source.size()), bytes = width * int(sizeof(Pixel));
    return CSC::ConvertAnyToAny(source.data(), out.data(), width, 1, c.from, zel::kPixelFormat_BGRA_4444_32f, bytes,
                                c.to, zel::kPixelFormat_BGRA_4444_32f, bytes, zel::ColorManagementSettings(),
                                c.options);
}

TEST(ConvertAnyToAnyConcurrency, ThreadsShareTheConvertersTheyBuild) {
    ScopedOCIOVariable noVariable(nullptr);
    constexpr int kThreads = 8, kPixels = 512;
    std::vector<Pixel> source(kPixels);
    for (int i = 0; i < kPixels; ++i) source[i] = {float(i % 17) / 16.0f, float(i % 5) / 4.0f, float(i % 3) / 2.0f, 1};
    CSC::ConversionOptions rendered;
    rendered.ocioDisplay = "sRGB";
    rendered.ocioView = "ACES 1.0 - SDR Video";
    const Conversion conversions[] = {
        {zel::ColorSpace::OCIO("", "ACEScg"), zel::ColorSpace::Model("BT.2100 PQ RGB Full"), {}},
        {zel::ColorSpace::Model("BT.2100 PQ RGB Full"), zel::ColorSpace::Model("BT.709 RGB Full"), ToneMapped()},
        {zel::ColorSpace::OCIO("", "ACES2065-1"), zel::ColorSpace::OCIO("", "sRGB - Display"), rendered},
    };
    const auto convert = [&](int which, std::vector<Pixel>& out) {
        return ConvertRow(conversions[which], source, out);
    };
    std::vector<std::vector<Pixel>> results(kThreads);
    std::vector<int> codes(kThreads, -1);
    RunThreads(kThreads, [&](int t) { codes[t] = convert(t % 3, results[t]); });
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(0, codes[t]);
        std::vector<Pixel> alone;
        ASSERT_EQ(0, convert(t % 3, alone));
        EXPECT_EQ(alone, results[t]) << t;
    }
}

// Six pairs through a cache of one converter: every call evicts another thread's converter, which
// must live until that thread's conversion is done (a freed one shows under the sanitizers).
TEST(ConvertAnyToAnyConcurrency, ConvertersEvictedWhileOtherThreadsRunThemFinish) {
    constexpr int kThreads = 8, kRounds = 30, kPixels = 4096;
    std::vector<Pixel> source(kPixels);
    for (int i = 0; i < kPixels; ++i)
        source[i] = {float(i % 31) / 30.0f, float(i % 7) / 6.0f, float(i % 11) / 10.0f, 1};
    const zel::ColorSpace sdr = zel::ColorSpace::Model("BT.709 RGB Full");
    const CSC::ConversionOptions toneMapped = ToneMapped();
    const Conversion conversions[] = {
        {sdr, zel::ColorSpace::Model("BT.2100 PQ RGB Full"), {}},
        {sdr, zel::ColorSpace::Model("BT.2100 HLG RGB Full"), {}},
        {sdr, zel::ColorSpace::Model("BT.2020 RGB Full"), {}},
        {zel::ColorSpace::Model("BT.2100 PQ RGB Full"), sdr, toneMapped},
        {zel::ColorSpace::Model("BT.2100 HLG RGB Full"), sdr, toneMapped},
        {zel::ColorSpace::Model("BT.2100 PQ RGB Full"), zel::ColorSpace::Model("sRGB"), toneMapped},
    };
    constexpr int kConversions = int(sizeof(conversions) / sizeof(conversions[0]));
    const auto convert = [&](int which, std::vector<Pixel>& out) {
        return ConvertRow(conversions[which], source, out);
    };
    std::vector<std::vector<Pixel>> expected(kConversions);
    for (int i = 0; i < kConversions; ++i) ASSERT_EQ(0, convert(i, expected[i]));

    CSC::ConverterCache& options = CSC::OptionsConverterCache();
    const std::size_t plainCapacity = CSC::SetConverterCacheCapacity(1);
    const std::size_t optionsCapacity = options.SetCapacity(1);
    std::vector<int> mismatches(kThreads, 0);
    RunThreads(kThreads, [&](int t) {
        std::vector<Pixel> out;
        for (int round = 0; round < kRounds; ++round) {
            const int which = (t + round) % kConversions;
            if (convert(which, out) != 0 || out != expected[which]) ++mismatches[t];
        }
    });
    CSC::SetConverterCacheCapacity(plainCapacity);
    options.SetCapacity(optionsCapacity);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, mismatches[t]) << t;
}

}  // namespace
