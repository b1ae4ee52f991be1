// SPDX-License-Identifier: BSD-3-Clause
// csc pixel's Y'CbCr within one colour space and its integer code values, against the values the
// standards publish: ITU-R BT.709 item 4.6 and SMPTE RP 219's 100 % colour bars, BT.2100 Table 9
// (narrow and full range).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_run.h"

namespace {

using namespace tool_run;

struct Bar {
    const char* rgb;    // R' G' B'
    const char* codes;  // Y' Cb Cr A as the standard quantizes them
};

void ExpectCodes(const std::vector<std::string>& options, const std::vector<Bar>& bars) {
    for (const Bar& bar : bars) {
        std::vector<std::string> arguments = {"pixel", "--to-yuv"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        for (const std::string& value : {std::string(bar.rgb)}) {
            std::size_t start = 0;
            while (start < value.size()) {
                const std::size_t end = value.find(' ', start);
                arguments.push_back(value.substr(start, end - start));
                start = end == std::string::npos ? value.size() : end + 1;
            }
        }
        const ToolRun run = Csc(arguments);
        EXPECT_EQ(run.status, 0) << Shown(arguments) << ": " << run.err;
        EXPECT_EQ(run.out, std::string(bar.codes) + "\n") << Shown(arguments);
    }
}

// The 100 % bars of SMPTE RP 219 in 8 and 10 bits, BT.709's luma coefficients, narrow range.
TEST(CscCodes, BT709ColourBars) {
    ExpectCodes({"--from", "BT.709", "--to", "BT.709", "--to-codes", "8"}, {{"1 1 1", "235 128 128 255"},
                                                                            {"1 1 0", "219 16 138 255"},
                                                                            {"0 1 1", "188 154 16 255"},
                                                                            {"0 1 0", "173 42 26 255"},
                                                                            {"1 0 1", "78 214 230 255"},
                                                                            {"1 0 0", "63 102 240 255"},
                                                                            {"0 0 1", "32 240 118 255"},
                                                                            {"0 0 0", "16 128 128 255"}});
    ExpectCodes({"--from", "BT.709", "--to", "BT.709", "--to-codes", "10", "--range", "video"},
                {{"1 1 1", "940 512 512 1023"},
                 {"1 0 0", "250 409 960 1023"},
                 {"0 1 0", "691 167 105 1023"},
                 {"0 0 1", "127 960 471 1023"},
                 {"0 0 0", "64 512 512 1023"}});
}

// BT.2100 Table 9 with BT.2020's coefficients: narrow range at 10 and 12 bits, and full range, whose
// colour differences reach 2^n - 1 only by clipping.
TEST(CscCodes, BT2100NarrowAndFullRange) {
    ExpectCodes({"--from", "BT.2100 PQ", "--to", "BT.2100 PQ", "--to-codes", "10"},
                {{"1 1 1", "940 512 512 1023"}, {"1 0 0", "294 387 960 1023"}, {"0 0 0", "64 512 512 1023"}});
    ExpectCodes({"--from", "BT.2100 PQ", "--to", "BT.2100 PQ", "--to-codes", "12"},
                {{"1 1 1", "3760 2048 2048 4095"}, {"0 0 0", "256 2048 2048 4095"}});
    ExpectCodes({"--from", "BT.2100 HLG", "--to", "BT.2100 HLG", "--to-codes", "10", "--range", "full"},
                {{"1 1 1", "1023 512 512 1023"},
                 {"0 0 0", "0 512 512 1023"},
                 {"1 0 0", "269 369 1023 1023"},
                 {"0 0 1", "61 1023 471 1023"}});
}

// Signals beyond the nominal range clamp to the codes a signal may use: not those reserved for
// timing (0 to 3 and 1020 to 1023 at 10 bits, 0 and 255 at 8) in narrow range.
TEST(CscCodes, OutputClampsToTheCodesASignalMayUse) {
    ExpectCodes({"--from", "BT.709", "--to", "BT.709", "--to-codes", "10"},
                {{"1.2 1.2 1.2", "1019 512 512 1023"}, {"-0.2 -0.2 -0.2", "4 512 512 1023"}});
    ExpectCodes({"--from", "BT.709", "--to", "BT.709", "--to-codes", "8"},
                {{"1.2 1.2 1.2", "254 128 128 255"}, {"-0.2 -0.2 -0.2", "1 128 128 255"}});
    ExpectCodes({"--from", "BT.709", "--to", "BT.709", "--to-codes", "10", "--range", "full"},
                {{"1.2 -0.2 0", "115 450 1023 1023"}});
}

// Reserved codes are taken on input, as a signal below black or above peak; codes in give the same
// codes out; R'G'B' codes are quantized like luma.
TEST(CscCodes, CodesIn) {
    const auto Pixel = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"pixel", "--from", "BT.709", "--to", "BT.709"});
        return Csc(arguments);
    };
    const ToolRun below = Pixel({"--from-yuv", "--from-codes", "10", "1", "512", "512"});
    EXPECT_EQ(below.status, 0) << below.err;
    const std::vector<double> value = Numbers(below.out);
    ASSERT_EQ(value.size(), 4u);
    EXPECT_NEAR(value[0], (1 / 4.0 - 16) / 219, 1e-7);  // BT.709 item 4.6 inverted
    EXPECT_NEAR(value[1], value[0], 1e-7);
    const ToolRun above = Pixel({"--from-yuv", "--to-yuv", "--codes", "10", "1023", "1020", "3"});
    EXPECT_EQ(above.out, "1019 1019 4 1023\n");
    EXPECT_EQ(Pixel({"--from-yuv", "--to-yuv", "--codes", "8", "81", "90", "240", "200"}).out, "81 90 240 200\n");
    EXPECT_EQ(Pixel({"--from-yuv", "--codes", "8", "235", "128", "128"}).out, "235 235 235 255\n");
    EXPECT_EQ(Pixel({"--from-yuv", "--codes", "8", "16", "128", "128"}).out, "16 16 16 255\n");
    EXPECT_EQ(Pixel({"--codes", "10", "--range", "full", "1023", "0", "0"}).out, "1023 0 0 1023\n");
    const ToolRun rgb = Pixel({"--from-codes", "10", "940", "64", "502"});
    EXPECT_EQ(Numbers(rgb.out), (std::vector<double>{1, 0, 0.5, 1}));
}

// Y'CbCr of red within one colour space: its luma coefficient K_R (ITU-T H.273 Table 4), from the
// matrix code or, for a space coded as R'G'B', its primaries; and back to red.
TEST(CscCodes, YCbCrWithinOneColourSpace) {
    const struct {
        const char* space;
        double kr;
    } cases[] = {
        {"BT.709", 0.2126},        {"sRGB", 0.2126},        {"BT.601 625", 0.299},
        {"BT.601 525 RGB", 0.299}, {"BT.2020 NCL", 0.2627}, {"BT.2020 RGB Full", 0.2627},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        const ToolRun run = Csc({"pixel", "--from", c.space, "--to", c.space, "--to-yuv", "1", "0", "0"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<double> ycbcr = Numbers(run.out);
        ASSERT_EQ(ycbcr.size(), 4u);
        EXPECT_NEAR(ycbcr[0], c.kr, 1e-7);
        EXPECT_NEAR(ycbcr[2], 0.5, 1e-7);
        const ToolRun back = Csc({"pixel", "--from", c.space, "--to", c.space, "--from-yuv", std::to_string(ycbcr[0]),
                                  std::to_string(ycbcr[1]), std::to_string(ycbcr[2])});
        const std::vector<double> rgb = Numbers(back.out);
        ASSERT_EQ(rgb.size(), 4u) << back.err;
        EXPECT_NEAR(rgb[0], 1, 1e-5);
        EXPECT_NEAR(rgb[1], 0, 1e-5);
        EXPECT_NEAR(rgb[2], 0, 1e-5);
    }
}

TEST(CscCodes, UsageErrors) {
    const struct {
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {{"--codes", "9"}, "--codes needs 8, 10 or 12, not '9'"},
        {{"--to-codes", "16"}, "--to-codes needs 8, 10 or 12"},
        {{"--codes", "10", "--to-codes", "10"}, "--codes and --to-codes do not go together"},
        {{"--codes", "10", "--range", "wide"}, "--range needs video or full"},
        {{"--range", "full"}, "--range goes with --codes"},
        {{"--from-codes", "10", "1024", "0", "0"}, "not a 10-bit code: '1024'"},
        {{"--from-codes", "8", "1.5", "0", "0"}, "not a 8-bit code: '1.5'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"pixel", "--from", "BT.709", "--to", "BT.709"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        if (arguments.back().find_first_not_of("0123456789") != std::string::npos || c.options.size() <= 2 ||
            c.options[0] == "--codes" || c.options[0] == "--range")
            arguments.insert(arguments.end(), {"1", "0", "0"});
        const ToolRun run = Csc(arguments);
        EXPECT_EQ(run.status, 2) << Shown(arguments);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << Shown(arguments) << ": " << run.err;
    }
}

}  // namespace
