// SPDX-License-Identifier: BSD-3-Clause
// The tool across colour-space kinds: OpenColorIO spaces against model ones, display/view
// rendering, the tone map, and csc names --ocio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;

// SMPTE ST 2084 inverse EOTF of a luminance in cd/m².
double PQ(double luminance) {
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    const double y = std::pow(luminance / 10000.0, m1);
    return std::pow((c1 + c2 * y) / (1.0 + c3 * y), m2);
}

std::vector<double> Pixel(const std::vector<std::string>& arguments) {
    const ToolRun run = Csc(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return Numbers(run.out);
}

// ACES 1.0 is the graphics white: PQ's code of 203 cd/m² (509/876, ITU-R BT.2408), and back.
TEST(CscAcrossKinds, OpenColorIOAndModelSpaces) {
    const std::vector<double> pq =
        Pixel({"pixel", "--from", "ocio:ACEScg", "--to", "BT.2100 PQ RGB Full", "1", "1", "1"});
    ASSERT_EQ(pq.size(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(509.0 / 876.0, pq[c], 1e-5);
    const std::vector<double> back =
        Pixel({"pixel", "--from", "PQ", "--to", "ocio:ACEScg", "0.58105", "0.58105", "0.58105"});
    ASSERT_EQ(back.size(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(1.0, back[c], 1e-4);
    // The predefined name ACES is the configuration's ACES2065-1, now also against model spaces.
    EXPECT_EQ(Csc({"pixel", "--from", "ACES", "--to", "sRGB", "0.18", "0.18", "0.18"}).status, 0);
}

TEST(CscAcrossKinds, ToneMapRollsPQOffIntoSDR) {
    const std::vector<double> clipped = Pixel({"pixel", "--from", "PQ", "--to", "BT.709", "1", "1", "1"});
    const std::vector<double> mapped =
        Pixel({"pixel", "--from", "PQ", "--to", "BT.709", "--tone-map", "bt2390", "1", "1", "1"});
    const std::vector<double> peak = Pixel(
        {"pixel", "--from", "PQ", "--to", "BT.709", "--tone-map", "bt2390", "--peak", "4000", "0.75", "0.75", "0.75"});
    const std::vector<double> defaultPeak =
        Pixel({"pixel", "--from", "PQ", "--to", "BT.709", "--tone-map", "bt2390", "0.75", "0.75", "0.75"});
    ASSERT_EQ(clipped.size(), 4u);
    ASSERT_EQ(mapped.size(), 4u);
    EXPECT_GT(clipped[1], 5.0);  // 10000 cd/m² is 50 times SDR white, as BT.709 codes it
    EXPECT_NEAR(1.0, mapped[1], 1e-5);
    // PQ 0.75 (983 cd/m²) is the peak of a 1000 cd/m² source, below that of a 4000 cd/m² one.
    EXPECT_NEAR(1.0, defaultPeak[1], 1e-3);
    EXPECT_LT(peak[1], defaultPeak[1] - 0.01);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"pixel", "--from", "PQ", "--to", "BT.709", "--tone-map", "reinhard", "1", "1", "1"},
          std::vector<std::string>{"pixel", "--from", "PQ", "--to", "BT.709", "--peak", "400", "1", "1", "1"},
          std::vector<std::string>{"pixel", "--from", "PQ", "--to", "BT.709", "--tone-map", "bt2390", "--peak", "20000",
                                   "1", "1", "1"}})
        EXPECT_EQ(Csc(arguments).status, 2) << arguments[6];
}

// The ACES 1.1 HDR views put 18 % grey at 15 cd/m²; the view names the colour space it ends in.
TEST(CscAcrossKinds, DisplayAndView) {
    const std::vector<double> grey = Pixel({"pixel", "--from", "ocio:ACES2065-1", "--display", "Rec.2100-PQ", "--view",
                                            "ACES 1.1 - HDR Video (1000 nits & Rec.2020 lim)", "0.18", "0.18", "0.18"});
    ASSERT_EQ(grey.size(), 4u);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(PQ(15.0), grey[c], 2e-3);

    const ToolRun unknown =
        Csc({"pixel", "--from", "ocio:ACES2065-1", "--display", "sRGB", "--view", "Nope", "0.18", "0.18", "0.18"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no view 'Nope' of display 'sRGB'"), std::string::npos) << unknown.err;
    const ToolRun model =
        Csc({"pixel", "--from", "BT.709", "--display", "sRGB", "--view", "Raw", "0.18", "0.18", "0.18"});
    EXPECT_EQ(model.status, 1);
    EXPECT_NE(model.err.find("give --from ocio:NAME"), std::string::npos) << model.err;
    EXPECT_EQ(Csc({"pixel", "--from", "ocio:ACES", "--display", "sRGB", "0.18", "0.18", "0.18"}).status, 2);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line of csc info that starts with label, without the label.
std::string InfoLine(const std::string& path, const std::string& label) {
    const ToolRun run = Csc({"info", path});
    const std::size_t at = run.out.find("\n" + label);
    if (at == std::string::npos) return {};
    const std::size_t end = run.out.find('\n', at + 1);
    return run.out.substr(at + 1 + label.size(), end - at - 1 - label.size());
}

// Whole files: a PQ picture whose white is at 1000 cd/m², tone mapped into BT.709 from the file's own
// light level, and an OpenColorIO space rendered for an HDR display, tagged for it.
TEST(CscAcrossKinds, ConvertFiles) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string sample = scratch.Path("sample.png"), pq = scratch.Path("pq.png");
    ASSERT_EQ(std::system(("'" CSC_MAKE_SAMPLE_PATH "' '" CSC_SAMPLES_DIR "/colour-bars.txt' " + sample).c_str()), 0);
    ASSERT_EQ(Csc({"convert", sample, pq, "--to", "PQ", "--white", "1000"}).status, 0);
    const std::string level = InfoLine(pq, "light level");
    const std::size_t at = level.find("MaxCLL ");
    ASSERT_NE(at, std::string::npos) << level;
    const std::string maxCLL = level.substr(at + 7, level.find(' ', at + 7) - at - 7);

    const std::string plain = scratch.Path("plain.png"), mapped = scratch.Path("mapped.png");
    const std::string fromFile = scratch.Path("from_file.png"), brighter = scratch.Path("brighter.png");
    ASSERT_EQ(Csc({"convert", pq, plain, "--to", "BT.709 RGB Full"}).status, 0);
    ASSERT_EQ(Csc({"convert", pq, mapped, "--to", "BT.709 RGB Full", "--tone-map", "bt2390"}).status, 0);
    ASSERT_EQ(
        Csc({"convert", pq, fromFile, "--to", "BT.709 RGB Full", "--tone-map", "bt2390", "--peak", maxCLL}).status, 0);
    ASSERT_EQ(
        Csc({"convert", pq, brighter, "--to", "BT.709 RGB Full", "--tone-map", "bt2390", "--peak", "4000"}).status, 0);
    EXPECT_NE(Contents(plain), Contents(mapped));
    EXPECT_EQ(Contents(fromFile), Contents(mapped));  // the file's MaxCLL is the peak
    EXPECT_NE(Contents(brighter), Contents(mapped));

    // ACES rendered for the Rec.2100 PQ display: the view's colour space, tagged with its codes.
    const std::string aces = scratch.Path("aces.exr"), rendered = scratch.Path("rendered.png");
    ASSERT_EQ(Csc({"convert", sample, aces, "--to", "ocio:ACES2065-1"}).status, 0);
    const ToolRun view = Csc({"convert", aces, rendered, "--from", "ocio:ACES2065-1", "--display", "Rec.2100-PQ",
                              "--view", "ACES 1.1 - HDR Video (1000 nits & Rec.2020 lim)"});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_EQ(InfoLine(rendered, "colour space"), "  BT.2100 PQ RGB Full (cICP chunk)");
    EXPECT_EQ(Csc({"convert", aces, rendered, "--from", "ocio:ACES2065-1"}).status, 2);  // neither --to nor --view
}

TEST(CscNames, ListsTheOpenColorIOConfiguration) {
    const ToolRun run = Csc({"names", "--ocio"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {"\n  ocio:ACEScct\n", "\n  ocio:ARRI LogC3 (EI800) - AWG\n", "\n  Rec.2100-PQ\n",
                             "\n    ACES 1.1 - HDR Video (1000 nits & Rec.2020 lim)\n", "\n    Un-tone-mapped\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    const ToolRun json = Csc({"names", "--ocio", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"displays\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"ACES 1.0 - SDR Video\""), std::string::npos) << json.out;
    EXPECT_EQ(Csc({"names", "--ocio", "--aliases"}).status, 2);
}

}  // namespace
