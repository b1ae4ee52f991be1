// SPDX-License-Identifier: BSD-3-Clause
// csc convert, end to end on PNG files the tests write with libpng and read back with libpng.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/png_pixels.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;
namespace fs = std::filesystem;

// An 8-bit RGB image of the given R G B samples, one row, or RGBA with the alpha samples.
pngtest::Bytes RGBImage(const std::vector<std::array<int, 3>>& colours, const std::vector<int>& alpha = {}) {
    pngtest::Image image;
    image.width = int(colours.size());
    image.height = 1;
    image.colorType = alpha.empty() ? pngtest::kRGB : pngtest::kRGBA;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (const int c : colours[i]) image.samples.push_back(std::uint16_t(c));
        if (!alpha.empty()) image.samples.push_back(std::uint16_t(alpha[i]));
    }
    return pngtest::WritePNG(image);
}

std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ITU-R BT.1886 (black at 0: L = V^2.4) and its inverse around the BT.709 to BT.2020 matrix of
// ITU-R BT.2087 (equation 4, the published four-decimal coefficients).
std::array<double, 3> BT709ToBT2020Codes(const std::array<int, 3>& codes) {
    static const double kBT2087[3][3] = {{0.6274, 0.3293, 0.0433}, {0.0691, 0.9195, 0.0114}, {0.0164, 0.0880, 0.8956}};
    double linear[3];
    for (int c = 0; c < 3; ++c) linear[c] = std::pow(codes[std::size_t(c)] / 255.0, 2.4);
    std::array<double, 3> result{};
    for (int row = 0; row < 3; ++row) {
        double light = 0;
        for (int c = 0; c < 3; ++c) light += kBT2087[row][c] * linear[c];
        result[std::size_t(row)] = 255.0 * std::pow(std::min(1.0, std::max(0.0, light)), 1 / 2.4);
    }
    return result;
}

TEST(CscConvert, BT709ToBT2020AgreesWithTheBT2087Formulas) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    // Every combination of levels from black to white, saturated colours and near-greys alike.
    const int kLevels[] = {0, 1, 16, 64, 100, 128, 192, 235, 254, 255};
    std::vector<std::array<int, 3>> colours;
    for (const int r : kLevels)
        for (const int g : kLevels)
            for (const int b : kLevels) colours.push_back({r, g, b});
    const std::string in = scratch.Write("bt709.png", RGBImage(colours)), out = scratch.Path("bt2020.png");

    const ToolRun run = Csc({"convert", in, out, "--from", "BT.709 RGB Full", "--to", "BT.2020 RGB Full"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    const png_pixels::Picture picture = png_pixels::Read(out);
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, int(colours.size()));
    ASSERT_EQ(picture.height, 1);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::array<double, 3> expected = BT709ToBT2020Codes(colours[i]);
        const png_pixels::RGBA& got = picture.pixels[i];
        SCOPED_TRACE(std::to_string(colours[i][0]) + " " + std::to_string(colours[i][1]) + " " +
                     std::to_string(colours[i][2]));
        EXPECT_NEAR(got.r, expected[0], 1.0);
        EXPECT_NEAR(got.g, expected[1], 1.0);
        EXPECT_NEAR(got.b, expected[2], 1.0);
        EXPECT_EQ(got.a, 255);
    }
}

// Neutrals have the same light in both gamuts, so a grey ramp comes back within one code value (a
// saturated colour cannot: 8 bits of the wider gamut are too coarse for it). Alpha is carried.
TEST(CscConvert, GreyRampRoundTripsThroughBT2020) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    std::vector<std::array<int, 3>> ramp;
    std::vector<int> alpha;
    for (int level = 0; level < 256; ++level) {
        ramp.push_back({level, level, level});
        alpha.push_back(255 - level);
    }
    const std::string in = scratch.Write("ramp.png", RGBImage(ramp, alpha));
    const std::string wide = scratch.Path("wide.png"), back = scratch.Path("back.png");
    ASSERT_EQ(Csc({"convert", in, wide, "--to", "BT.2020 RGB Full"}).status, 0);
    const ToolRun run = Csc({"convert", wide, back, "--from", "BT.2020 RGB Full", "--to", "BT.709 RGB Full"});
    ASSERT_EQ(run.status, 0) << run.err;

    const png_pixels::Picture picture = png_pixels::Read(back);
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, 256);
    for (int level = 0; level < 256; ++level) {
        const png_pixels::RGBA& got = picture.pixels[std::size_t(level)];
        EXPECT_NEAR(got.r, level, 1) << level;
        EXPECT_NEAR(got.g, level, 1) << level;
        EXPECT_NEAR(got.b, level, 1) << level;
        EXPECT_EQ(got.a, 255 - level) << level;
    }
}

// Each level writes a file of the same pixels (the image data is deflated in bands on several
// threads: 700 rows of 600 pixels are several bands), smaller the higher the level; a level the
// tool does not know is a usage error.
TEST(CscConvert, CompressionLevelsGiveTheSamePixels) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    pngtest::Image image;
    image.width = 600;
    image.height = 700;
    image.colorType = pngtest::kRGBA;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                image.samples.push_back(std::uint16_t((x * (c + 1) + y * 3 + (x * y) % 7) & 255));
    const std::string in = scratch.Write("in.png", pngtest::WritePNG(image));
    const png_pixels::Picture original = png_pixels::Read(in);
    ASSERT_TRUE(original.ok);
    std::vector<std::uintmax_t> sizes;
    for (const char* level : {"fast", "default", "best"}) {
        SCOPED_TRACE(level);
        const std::string out = scratch.Path(std::string(level) + ".png");
        const ToolRun run = Csc({"convert", in, out, "--to", "BT.709 RGB Full", "--compression", level});
        ASSERT_EQ(run.status, 0) << run.err;
        const png_pixels::Picture written = png_pixels::Read(out);
        ASSERT_TRUE(written.ok);
        const auto same = [](const png_pixels::RGBA& a, const png_pixels::RGBA& b) {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        };
        EXPECT_TRUE(std::equal(written.pixels.begin(), written.pixels.end(), original.pixels.begin(),
                               original.pixels.end(), same));
        sizes.push_back(fs::file_size(out));
    }
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GE(sizes[1], sizes[2]);

    const ToolRun bad = Csc({"convert", in, scratch.Path("bad.png"), "--to", "BT.709 RGB Full", "--compression", "9"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--compression needs fast, default or best"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(scratch.Path("bad.png")));
}

// Inputs the tool cannot convert: a message naming the file, exit 1, and no output file, not even
// a partial or temporary one; a file already at OUT stays as it was.
TEST(CscConvert, BadInputsLeaveNoOutput) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const pngtest::Bytes good = RGBImage({{10, 20, 30}, {40, 50, 60}});
    const std::vector<pngtest::Chunk> chunks = pngtest::ListChunks(good);
    const auto idat = pngtest::FindChunk(chunks, "IDAT");
    ASSERT_TRUE(idat);
    pngtest::Bytes damagedHeader = good;
    damagedHeader[16] ^= 0xFF;  // the IHDR width, so that its checksum fails
    const pngtest::Bytes truncated(good.begin(), good.begin() + std::ptrdiff_t(idat->offset + 12));
    pngtest::Bytes damagedImage = good;
    damagedImage[idat->offset + 10] ^= 0xFF;  // inside the compressed image data

    struct Case {
        const char* name;
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {"not a PNG", scratch.Write("text.png", std::string("this is not a PNG file")), "is not a PNG file"},
        {"empty", scratch.Write("empty.png", std::string()), "is empty"},
        {"missing", scratch.Path("missing.png"), "No such file or directory"},
        {"directory", scratch.Directory("folder.png"), "is a directory"},
        {"FIFO", scratch.Fifo("pipe.png"), "is not a regular file"},
        {"damaged header", scratch.Write("header.png", damagedHeader), "is a damaged PNG file"},
        {"cut in the image data", scratch.Write("truncated.png", truncated), "is a damaged PNG file"},
        {"damaged image data", scratch.Write("image.png", damagedImage), "is a damaged PNG file"},
        // A good file whose name the library cannot take (it would look for another name).
        {"a name that is not UTF-8", scratch.Write("caf\xE9.png", good), "is not a UTF-8 file name"},
    };
    const std::string outputs = scratch.Directory("out");
    const std::string kept = scratch.Write("out/kept.png", std::string("earlier file"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& out : {outputs + "/new.png", kept}) {
            const ToolRun run = Csc({"convert", c.path, out, "--to", "BT.2020 RGB Full"});
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(c.path), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
        }
        EXPECT_EQ(FilesIn(outputs), std::vector<std::string>{"kept.png"});
        EXPECT_EQ(ReadAll(kept), "earlier file");
    }
}

// An output that cannot be written is a message and exit 1, and leaves nothing behind.
TEST(CscConvert, UnwritableOutputsLeaveNothing) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string in = scratch.Write("in.png", RGBImage({{10, 20, 30}}));
    const std::string directory = scratch.Directory("taken");
    const struct {
        std::string out;
        const char* says;
    } cases[] = {
        {scratch.Path("missing/out.png"), "No such file or directory"},
        {directory, "Is a directory"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Csc({"convert", in, c.out, "--to", "BT.2020 RGB Full"});
        EXPECT_EQ(run.status, 1) << c.out;
        EXPECT_NE(run.err.find("cannot write " + c.out), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(FilesIn(scratch.Path("")), (std::vector<std::string>{"in.png", "taken"}));
    EXPECT_TRUE(fs::is_empty(directory));
}

// Several inputs: each converted as it would be alone, one bad file reported and summed up without
// stopping the others, exit 1 because one failed, and no progress line where stderr is no terminal.
TEST(CscConvert, SeveralFilesIntoAFolder) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string first = scratch.Write("first.png", RGBImage({{0, 128, 255}, {200, 100, 50}}));
    const std::string bad = scratch.Write("bad.png", std::string("not a PNG"));
    const std::string second = scratch.Write("second.png", RGBImage({{255, 255, 255}}, {128}));
    const std::string single = scratch.Path("single.png");
    // 8 bits asked for: PQ outputs are 16-bit by default.
    ASSERT_EQ(Csc({"convert", first, single, "--to", "BT.2100 PQ RGB Full", "--depth", "8"}).status, 0);

    const std::string folder = scratch.Path("converted");  // made by the tool
    const ToolRun run =
        Csc({"convert", "--to", "BT.2100 PQ RGB Full", "--depth", "8", "--out-dir", folder, first, bad, second});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("csc: " + bad + " is not a PNG file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("csc: 1 of 3 files failed: " + bad), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "a progress line on a stderr that is no terminal";
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"first.png", "second.png"}));
    EXPECT_EQ(ReadAll(folder + "/first.png"), ReadAll(single));
    const png_pixels::Picture white = png_pixels::Read(folder + "/second.png");
    ASSERT_TRUE(white.ok);
    // ITU-R BT.2100 PQ of the 203 cd/m2 graphics white, 0.58105, in 8 bits: 148.
    EXPECT_EQ(white.pixels[0].r, 148);
    EXPECT_EQ(white.pixels[0].a, 128);

    // All good: exit 0, nothing on either stream.
    const ToolRun good = Csc({"convert", "--to", "BT.2020 RGB Full", "--out-dir", folder, first, second});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(good.err.empty()) << good.err;
}

// With --out-dir an output never replaces its own input, nor the output of an earlier input.
TEST(CscConvert, SeveralFilesNeverOverwriteTheirInputs) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const pngtest::Bytes bytes = RGBImage({{1, 2, 3}});
    const std::string in = scratch.Write("in.png", bytes);
    scratch.Directory("other");
    const std::string sameName = scratch.Write("other/in.png", RGBImage({{4, 5, 6}}));
    const std::string folder = scratch.Directory("out");

    const ToolRun itself = Csc({"convert", "--to", "BT.2020 RGB Full", "--out-dir", scratch.Path(""), in});
    EXPECT_EQ(itself.status, 1);
    EXPECT_NE(itself.err.find("would replace the input itself"), std::string::npos) << itself.err;
    EXPECT_EQ(ReadAll(in), std::string(bytes.begin(), bytes.end()));

    const ToolRun twice = Csc({"convert", "--to", "BT.2020 RGB Full", "--out-dir", folder, in, sameName});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find(sameName + ": " + folder + "/in.png is the output of an earlier input"), std::string::npos)
        << twice.err;
    const std::string alone = scratch.Path("alone.png");
    ASSERT_EQ(Csc({"convert", in, alone, "--to", "BT.2020 RGB Full"}).status, 0);
    EXPECT_EQ(ReadAll(folder + "/in.png"), ReadAll(alone)) << "the first input's output stays";
}

}  // namespace
