// SPDX-License-Identifier: BSD-3-Clause
// csc itp and csc delta-itp, end to end, against I T P and ΔE ITP computed from the published
// formulas (ITU-R BT.1886, BT.2087, BT.2100, BT.2124), and the heat map against the cubehelix ramp
// as its paper defines it.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/itp_reference.h"
#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/png_pixels.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;
using Code = std::array<int, 3>;

// An 8-bit RGB picture, top row first.
struct Picture {
    int width, height;
    std::vector<Code> pixels;
    Code& At(int x, int y) { return pixels[std::size_t(y * width + x)]; }
};

Picture Filled(int width, int height, Code colour) {
    return {width, height, std::vector<Code>(std::size_t(width * height), colour)};
}

std::string Write(const ScratchDirectory& scratch, const std::string& name, const Picture& picture) {
    pngtest::Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.colorType = pngtest::kRGB;
    for (const Code& pixel : picture.pixels)
        for (const int c : pixel) image.samples.push_back(std::uint16_t(c));
    return scratch.Write(name, pngtest::WritePNG(image));
}

// BT.709 code values as display light (BT.1886, black at 0, white at the BT.2408 reference white
// as a 10-bit PQ code), in BT.2020 primaries (BT.2087), as ITP (BT.2124 through BT.2100 PQ).
itp_reference::Vector3 ITPOfBT709(const Code& code) {
    const double white = itp_reference::PQReferenceWhite();
    const itp_reference::Vector3 light{white * std::pow(code[0] / 255.0, 2.4), white * std::pow(code[1] / 255.0, 2.4),
                                       white * std::pow(code[2] / 255.0, 2.4)};
    return itp_reference::ITPFromPQ(itp_reference::Multiply(itp_reference::Rec709ToRec2020(), light));
}

double DeltaITP(const Code& a, const Code& b) {
    const itp_reference::Vector3 p = ITPOfBT709(a), q = ITPOfBT709(b);
    return 720.0 *
           std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// The report, read by a JSON parser (which also checks that it is JSON), with its members as text:
// Number reads one the way a script would.
boost::property_tree::ptree JSON(const std::string& text) {
    boost::property_tree::ptree tree;
    std::istringstream stream(text);
    boost::property_tree::read_json(stream, tree);
    return tree;
}
double Number(const boost::property_tree::ptree& tree, const std::string& key) {
    return std::stod(tree.get<std::string>(key));
}

constexpr double kPi = 3.14159265358979323846;

// Cubehelix (D. A. Green, Bull. Astr. Soc. India 39, 289, 2011, equation 2) with start 0.5,
// rotations -1.5, hue 1 and gamma 1, in 8-bit codes.
Code Cubehelix(double lambda) {
    const double amp = lambda * (1 - lambda) / 2, phi = 2 * kPi * (0.5 / 3 - 1.5 * lambda);
    const double c = std::cos(phi), s = std::sin(phi);
    const auto code = [](double v) { return int(std::lround(255 * std::min(1.0, std::max(0.0, v)))); };
    return {code(lambda + amp * (-0.14861 * c + 1.78277 * s)), code(lambda + amp * (-0.29227 * c - 0.90649 * s)),
            code(lambda + amp * 1.97294 * c)};
}

double Luma(const png_pixels::RGBA& p) { return 0.30 * p.r + 0.59 * p.g + 0.11 * p.b; }

const Code kColours[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}, {200, 60, 30}};

// A row of the colours above.
Picture ColourRow() {
    Picture picture = Filled(int(std::size(kColours)), 2, {0, 0, 0});
    for (int x = 0; x < picture.width; ++x) picture.At(x, 0) = kColours[x];
    return picture;
}

std::vector<double> ITPLine(const std::string& out, const std::string& point) {
    const std::size_t at = out.find(point + " ");
    if (at == std::string::npos || (at != 0 && out[at - 1] != '\n')) return {};
    return Numbers(out.substr(at + point.size(), out.find('\n', at) - at - point.size()));
}

TEST(CscITP, BT709ColoursMeasureAsTheirBT2100PQValues) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string path = Write(scratch, "colours.png", ColourRow());
    std::string points;
    for (std::size_t i = 0; i < std::size(kColours); ++i) points += std::to_string(i) + ",0 ";
    const ToolRun run = Csc({"itp", path, "--points", points + "0,1"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (std::size_t i = 0; i <= std::size(kColours); ++i) {
        const bool black = i == std::size(kColours);
        const std::string point = black ? "0,1" : std::to_string(i) + ",0";
        const std::vector<double> values = ITPLine(run.out, point);
        ASSERT_EQ(values.size(), 3u) << point << " in\n" << run.out;
        const itp_reference::Vector3 expected = ITPOfBT709(black ? Code{0, 0, 0} : kColours[i]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[std::size_t(c)], expected[std::size_t(c)], 5e-6) << point << " " << c;
    }
}

// With --scene the BT.709 picture counts as scene referred and is measured through HLG: its white
// is the HLG reference white in scene light (full-intensity colours only, so no assumption about
// BT.709 scene light between 0 and 1 enters).
TEST(CscITP, SceneReferredThroughHLG) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string path = Write(scratch, "colours.png", ColourRow());
    const ToolRun run = Csc({"itp", path, "--scene", "--points", "0,0 1,0 2,0 3,0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const double white = itp_reference::HLGReferenceWhite();
    for (int i = 0; i < 4; ++i) {
        const Code& code = kColours[i];
        const itp_reference::Vector3 expected = itp_reference::ITPFromHLG(itp_reference::Multiply(
            itp_reference::Rec709ToRec2020(), {white * code[0] / 255, white * code[1] / 255, white * code[2] / 255}));
        const std::vector<double> values = ITPLine(run.out, std::to_string(i) + ",0");
        ASSERT_EQ(values.size(), 3u) << run.out;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(values[std::size_t(c)], expected[std::size_t(c)], 5e-6) << i << " " << c;
    }
}

// A file with itself: 0 everywhere, exit 0 even with --fail-above 0 (0 is not above it).
TEST(CscDeltaITP, AFileWithItselfIsZero) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    Picture picture = Filled(8, 4, {90, 120, 200});
    picture.At(3, 2) = {255, 0, 0};
    const std::string path = Write(scratch, "a.png", picture);
    const ToolRun run = Csc({"delta-itp", path, path, "--json", "--fail-above", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto report = JSON(run.out);
    EXPECT_EQ(Number(report, "count"), 32);
    for (const char* key :
         {"mean", "standard_deviation", "percentile_95", "percentile_99", "maximum.delta_itp", "share_at_or_above_1"})
        EXPECT_EQ(Number(report, key), 0.0) << key;
}

// A copy with two pixels changed: their ΔE at known points, the statistics of the whole picture
// (nearest-rank percentiles of 100 values, the population's standard deviation), and exit 3 when
// the maximum is above --fail-above.
TEST(CscDeltaITP, AShiftedCopyAtKnownPixels) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const Code grey{100, 100, 100}, lighter{110, 110, 110}, redder{120, 100, 100};
    Picture a = Filled(10, 10, grey), b = a;
    b.At(2, 3) = lighter;
    b.At(7, 8) = redder;
    const std::string pathA = Write(scratch, "a.png", a), pathB = Write(scratch, "b.png", b);
    const double d1 = DeltaITP(grey, lighter), d2 = DeltaITP(grey, redder);
    ASSERT_GT(d2, d1);
    ASSERT_GT(d1, 1.0);  // both are noticeable

    const ToolRun points = Csc({"delta-itp", pathA, pathB, "--points", "2,3 7,8 0,0", "--json"});
    ASSERT_EQ(points.status, 0) << points.err;
    const auto listed = JSON(points.out).get_child("points");
    std::vector<std::array<double, 3>> values;
    for (const auto& point : listed)
        values.push_back({Number(point.second, "x"), Number(point.second, "y"), Number(point.second, "delta_itp")});
    ASSERT_EQ(values.size(), 3u);
    const std::array<double, 3> expected[] = {{2, 3, d1}, {7, 8, d2}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(values[i][0], expected[i][0]);
        EXPECT_EQ(values[i][1], expected[i][1]);
        EXPECT_NEAR(values[i][2], expected[i][2], 1e-3) << i;
    }

    const ToolRun whole = Csc({"delta-itp", pathA, pathB, "--json"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto report = JSON(whole.out);
    EXPECT_EQ(Number(report, "count"), 100);
    EXPECT_NEAR(Number(report, "mean"), (d1 + d2) / 100, 1e-5);
    const double mean = (d1 + d2) / 100;
    EXPECT_NEAR(Number(report, "standard_deviation"), std::sqrt((d1 * d1 + d2 * d2) / 100 - mean * mean), 1e-4);
    EXPECT_EQ(Number(report, "percentile_95"), 0.0);         // rank 95 of 100
    EXPECT_NEAR(Number(report, "percentile_99"), d1, 1e-3);  // rank 99: the smaller of the two
    EXPECT_NEAR(Number(report, "maximum.delta_itp"), d2, 1e-3);
    EXPECT_EQ(Number(report, "maximum.x"), 7);
    EXPECT_EQ(Number(report, "maximum.y"), 8);
    EXPECT_EQ(Number(report, "share_at_or_above_1"), 0.02);

    // The same as a table.
    const ToolRun table = Csc({"delta-itp", pathA, pathB});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("maximum             "), std::string::npos) << table.out;
    EXPECT_NE(table.out.find(" at 7,8\n"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("2.00 %"), std::string::npos) << table.out;

    // Above the limit: the report still comes, then exit 3 with the maximum named.
    const ToolRun above = Csc({"delta-itp", pathA, pathB, "--fail-above", std::to_string(d1)});
    EXPECT_EQ(above.status, 3);
    EXPECT_NE(above.out.find("Delta E ITP"), std::string::npos) << above.out;
    EXPECT_NE(above.err.find("at 7,8 is above"), std::string::npos) << above.err;
    EXPECT_EQ(Csc({"delta-itp", pathA, pathB, "--fail-above", std::to_string(d2 + 0.01)}).status, 0);
    const ToolRun atPoint =
        Csc({"delta-itp", pathA, pathB, "--points", "2,3", "--fail-above", std::to_string(d1 - 0.01)});
    EXPECT_EQ(atPoint.status, 3) << "the maximum of the points given";
}

// The heat map: each pixel's ΔE on the ramp from black at 0, the top colour at --max and above,
// and a legend strip below the picture that runs the whole ramp with its brightness rising.
TEST(CscDeltaITP, HeatMap) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const Code grey{100, 100, 100}, lighter{101, 101, 101}, redder{104, 100, 100};  // ΔE 1.5 and 4.1
    Picture a = Filled(64, 16, grey), b = a;
    b.At(2, 3) = lighter;
    b.At(60, 12) = redder;
    const std::string pathA = Write(scratch, "a.png", a), pathB = Write(scratch, "b.png", b);
    const std::string mapPath = scratch.Path("map.png");
    const ToolRun run = Csc({"delta-itp", pathA, pathB, "--map", mapPath, "--max", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("cubehelix, 0 to 8"), std::string::npos) << run.out;

    const png_pixels::Picture map = png_pixels::Read(mapPath);
    ASSERT_TRUE(map.ok);
    EXPECT_EQ(map.width, 64);
    ASSERT_GT(map.height, 16) << "no legend strip";
    const auto expectColour = [&](int x, int y, const Code& expected) {
        const png_pixels::RGBA& got = map.At(x, y);
        EXPECT_NEAR(got.r, expected[0], 1) << x << "," << y;
        EXPECT_NEAR(got.g, expected[1], 1) << x << "," << y;
        EXPECT_NEAR(got.b, expected[2], 1) << x << "," << y;
    };
    expectColour(0, 0, {0, 0, 0});
    expectColour(63, 15, {0, 0, 0});
    expectColour(2, 3, Cubehelix(DeltaITP(grey, lighter) / 8));
    expectColour(60, 12, Cubehelix(DeltaITP(grey, redder) / 8));

    // A row of the strip runs from black to white with its luma never falling.
    bool found = false;
    for (int y = 16; y < map.height && !found; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < map.width; ++x) {
            if (first < 0 && Luma(map.At(x, y)) <= 2) first = x;
            if (Luma(map.At(x, y)) >= 253) last = x;
        }
        if (first < 0 || last < first + 40) continue;
        bool rising = true;
        for (int x = first + 1; x <= last; ++x) rising = rising && Luma(map.At(x, y)) + 1.5 >= Luma(map.At(x - 1, y));
        found = rising;
    }
    EXPECT_TRUE(found) << "no row of the legend strip holds the ramp";

    // Above --max: the top of the ramp, white.
    const std::string capped = scratch.Path("capped.png");
    ASSERT_EQ(Csc({"delta-itp", pathA, pathB, "--map", capped, "--max", "0.5"}).status, 0);
    const png_pixels::Picture white = png_pixels::Read(capped);
    ASSERT_TRUE(white.ok);
    EXPECT_EQ(white.At(60, 12).r, 255);
    EXPECT_EQ(white.At(60, 12).g, 255);
    EXPECT_EQ(white.At(60, 12).b, 255);
}

// Images that cannot be compared, and points outside them: a message and exit 1.
TEST(CscDeltaITP, ImagesThatDoNotFit) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string a = Write(scratch, "a.png", Filled(4, 4, {50, 60, 70}));
    const std::string small = Write(scratch, "small.png", Filled(4, 3, {50, 60, 70}));
    pngtest::Image profiled = pngtest::Ramp(4, 4, pngtest::kRGB, 8);
    profiled.iccName = "linear";
    profiled.iccProfile = pngtest::LinearSRGBProfile();
    const std::string linear = scratch.Write("linear.png", pngtest::WritePNG(profiled));
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{"delta-itp", a, small}, "only images of one size can be compared"},
        {{"delta-itp", a, linear}, "are in colour spaces that are not equivalent"},
        {{"delta-itp", a, a, "--points", "1,1 4,0"}, "point 4,0 lies outside the 4x4 image"},
        {{"itp", a, "--points", "0,4"}, "point 0,4 lies outside the 4x4 image"},
        {{"delta-itp", a, scratch.Path("missing.png")}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        const ToolRun run = Csc(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // --from measures both in one colour space.
    const ToolRun both = Csc({"delta-itp", a, linear, "--from", "BT.709 RGB Full"});
    EXPECT_EQ(both.status, 0) << both.err;
}

}  // namespace
