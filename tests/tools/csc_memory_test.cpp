// SPDX-License-Identifier: BSD-3-Clause
// Memory from tiny files: an image above the pixel budget is refused before it is decoded, with a
// message naming its size; memory that runs out is said to; a truncated header of a large image
// costs nothing. The address-space limits run the tool under prlimit, as a user's ulimit would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;
using pngtest::Bytes;

constexpr std::uint64_t kTwoGiB = std::uint64_t(2) << 30;

const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The bytes of the filtered rows of an image of width x height pixels at the bit depth, over the
// seven passes of Adam7 when interlaced (each pass a smaller image of its own rows).
std::size_t ImageDataBytes(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, bool interlaced) {
    const auto bytes = [bitDepth](std::uint64_t w, std::uint64_t h) {
        return w == 0 || h == 0 ? 0 : std::size_t(h * (1 + (w * bitDepth + 7) / 8));
    };
    if (!interlaced) return bytes(width, height);
    // PNG's Adam7 passes: first column and row, column and row steps.
    constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::size_t total = 0;
    for (const auto& p : kPasses)
        total += bytes(width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0,
                       height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0);
    return total;
}

// A grey PNG of width x height pixels at the bit depth, every sample 0, as a file of a few
// kilobytes: 16384 x 16384 at one bit is 32 KB that decode to a gigabyte of 8-bit frame.
Bytes BlackGreyPNG(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, bool interlaced = false) {
    // Filter bytes 0 and black samples.
    const Bytes rows(ImageDataBytes(width, height, bitDepth, interlaced), 0);
    return pngtest::Concat(
        {kSignature,
         pngtest::MakeChunk("IHDR", pngtest::Concat({pngtest::BigEndian(width),
                                                     pngtest::BigEndian(height),
                                                     {bitDepth, 0, 0, 0, std::uint8_t(interlaced ? 1 : 0)}})),
         pngtest::MakeChunk("IDAT", pngtest::Deflate(rows)), pngtest::MakeChunk("IEND", {})});
}

// The tool under an address-space limit; false when prlimit is missing or the build's sanitizers
// reserve more address space than any such limit leaves (the test is then skipped).
bool CanLimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    return std::system("prlimit --version >/dev/null 2>&1") == 0;
}
ToolRun CscWithin(std::uint64_t addressSpace, std::vector<std::string> arguments) {
    return Csc(arguments, {}, {"prlimit", "--as=" + std::to_string(addressSpace)});
}

class CscMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchDirectory;
        bomb = scratch->Write("bomb.png", BlackGreyPNG(16384, 16384, 1));
        // Interlaced, a PNG is decoded whole before it is converted.
        interlacedBomb = scratch->Write("interlaced-bomb.png", BlackGreyPNG(16384, 16384, 1, true));
        large = scratch->Write("large.png", BlackGreyPNG(8192, 8192, 1));
        interlacedLarge = scratch->Write("interlaced-large.png", BlackGreyPNG(8192, 8192, 1, true));
        Bytes tiny = BlackGreyPNG(1, 1, 8);
        // The one pixel's image data under a header of 16384 x 16384 RGBA.
        truncated = scratch->Write(
            "truncated.png",
            pngtest::ReplaceChunk(
                tiny, "IHDR",
                pngtest::MakeChunk(
                    "IHDR", pngtest::Concat({pngtest::BigEndian(16384), pngtest::BigEndian(16384), {8, 6, 0, 0, 0}}))));
        small = scratch->Write("small.png", BlackGreyPNG(7, 5, 8));
    }
    static void TearDownTestSuite() { delete scratch; }

    static ScratchDirectory* scratch;
    static std::string bomb, interlacedBomb, large, interlacedLarge, truncated, small;
};
ScratchDirectory* CscMemory::scratch = nullptr;
std::string CscMemory::bomb, CscMemory::interlacedBomb, CscMemory::large, CscMemory::interlacedLarge,
    CscMemory::truncated, CscMemory::small;

// Every command that reads images refuses the bomb before it decodes it, inside 2 GB, and says
// how large it is.
TEST_F(CscMemory, TheBombIsRefusedBeforeDecodingWithItsSize) {
    ASSERT_LT(std::filesystem::file_size(bomb), 64u * 1024);
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here (prlimit, sanitizers)";
    const std::vector<std::vector<std::string>> commands = {
        {"info", bomb},
        {"convert", bomb, scratch->Path("out.png"), "--to", "BT.2100 PQ RGB Full"},
        {"itp", bomb, "--points", "0,0"},
        {"delta-itp", bomb, bomb},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(Shown(arguments));
        const ToolRun run = CscWithin(kTwoGiB, arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("16384 x 16384 pixels (268435456), more than --max-pixels 67108864"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("code 0x"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch->Path("out.png")));
}

// Allowed in, the bomb's frames do not all fit in 2 GB: each command says memory ran out and for
// what size, never a result code or "no values". (convert takes the bomb's interlaced twin, which
// it decodes whole; the plain one it converts band by band.)
TEST_F(CscMemory, MemoryThatRunsOutIsSaidToWithTheSize) {
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here (prlimit, sanitizers)";
    const std::vector<std::vector<std::string>> commands = {
        {"convert", interlacedBomb, scratch->Path("out.png"), "--to", "BT.2100 PQ RGB Full", "--max-pixels",
         "268435456"},
        {"itp", bomb, "--points", "0,0", "--max-pixels", "268435456"},
        {"delta-itp", bomb, bomb, "--max-pixels", "268435456"},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(Shown(arguments));
        const ToolRun run = CscWithin(kTwoGiB, arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("16384 x 16384"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("code 0x"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("no values"), std::string::npos) << run.err;
    }
}

// PNG to PNG goes a band of rows at a time: 8192 x 8192 converts to 16-bit PQ inside 1 GiB, where
// the same picture decoded whole (interlaced) needs a gigabyte for its float frame alone.
TEST_F(CscMemory, AConversionInBandsFitsWhereWholeFramesDoNot) {
    if (!CanLimitAddressSpace()) GTEST_SKIP() << "no address-space limit here (prlimit, sanitizers)";
    constexpr std::uint64_t kOneGiB = std::uint64_t(1) << 30;
    const std::string whole = scratch->Path("whole.png"), banded = scratch->Path("banded.png");
    const ToolRun refused = CscWithin(kOneGiB, {"convert", interlacedLarge, whole, "--to", "BT.2100 PQ RGB Full"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("out of memory for 8192 x 8192 pixels"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(whole));

    const ToolRun converted = CscWithin(kOneGiB, {"convert", large, banded, "--to", "BT.2100 PQ RGB Full"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    const ToolRun info = Csc({"info", banded});
    EXPECT_NE(info.out.find("8192 x 8192"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("16 bits a sample"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("BT.2100 PQ RGB Full (cICP chunk)"), std::string::npos) << info.out;
}

// A truncated file of a large header is damaged, and known to be before anything is allocated:
// it is refused inside a limit far below its declared 1 GiB.
TEST_F(CscMemory, ATruncatedHeaderCostsNothingNearItsSize) {
    const std::vector<std::string> arguments = {"info", truncated, "--max-pixels", "268435456"};
    const ToolRun run = CanLimitAddressSpace() ? CscWithin(std::uint64_t(768) << 20, arguments) : Csc(arguments);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("its image data ends long before the 16384 x 16384 pixels its header declares"),
              std::string::npos)
        << run.err;
}

TEST_F(CscMemory, TheBudgetIsTheCallersToSet) {
    const ToolRun refused = Csc({"info", small, "--max-pixels", "34"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("7 x 5 pixels (35), more than --max-pixels 34"), std::string::npos) << refused.err;
    EXPECT_EQ(Csc({"info", small, "--max-pixels", "35"}).status, 0);
    for (const char* bad : {"0", "-1", "1e6", "x", ""}) {
        SCOPED_TRACE(bad);
        const ToolRun run = Csc({"info", small, "--max-pixels", bad});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("--max-pixels"), std::string::npos) << run.err;
    }
}

}  // namespace
