// SPDX-License-Identifier: BSD-3-Clause
// The file forms of the codec: what they write, what they refuse to read, and that files pass
// pngcheck where it is installed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CSC/CSC.h"
#include "framelibrary.h"
#include "png_frames.h"
#include "support/scratch_directory.h"

// These tests drive the file forms of the encoder and decoder with real paths in a scratch
// directory. Frames filled with a byte ramp go out through CompressPNG, and the bytes on disk are
// compared with the in-memory encoding, decoded again, or given to a pngcheck child process. Paths
// are built as UTF-8 and widened just before they reach the codec. The pngcheck tests are built
// only when CSC_PNGCHECK is defined, and that macro is also the path of the program to run. The
// child inherits this process's environment through environ.
extern char** environ;

namespace {

using namespace pngtest;

zel::UTF16String Wide(const std::string& utf8) { return zel::string::UTF8to16(utf8); }

// Fills the whole data block by byte offset, whatever the pixel format, so the fourth byte of a
// BGRX pixel gets ramp values too. The i / 97 term keeps the pattern from repeating every 256
// bytes: offset 0 gives 0, while offset 256 gives 1792 + 2 = 1794, stored as 2.
Frame RampFrame(zel::PixelFormat format, int width, int height, zel::PixelAspectRatio ratio) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrame(frame, format, width, height, ratio, zel::WorkingSpace::OR709(), false, false), 0);
    auto* bytes = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const std::uint64_t size = frame.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize();
    for (std::uint64_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 97);
    return frame;
}

// A file that cannot be opened reads as no bytes, because the iterator over a failed stream equals
// the end iterator at once.
Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PNGFileTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(scratch_.ok()); }
    std::string Path(const std::string& name) const { return scratch_.Path(name); }

    ScratchDirectory scratch_;
};

TEST_F(PNGFileTest, WritesTheEncodingAndReadsItBack) {
    const Frame frame = RampFrame(zel::kPixelFormat_BGRA_4444_8u, 31, 9, {10, 11});
    const std::string path = Path("frame.png");
    VF::CompressPNG(Wide(path), frame);
    const Bytes written = ReadAll(path);
    const std::shared_ptr<zel::RecycledMemory> encoded = VF::CompressPNG(frame);
    ASSERT_TRUE(encoded);
    // Byte equality also requires two encodings of the same frame to come out identical.
    EXPECT_EQ(written, FromMemory(*encoded));

    const Frame decoded = VF::DecompressPNG(Wide(path));
    ASSERT_FALSE(decoded.empty());
    // The reference is the in-memory decoding of the same bytes, so a difference points at the
    // file reading and not at the encoder.
    EXPECT_EQ(Pixels(decoded), Pixels(Decode(written)));
    EXPECT_EQ(decoded->GetPixelAspectRatio(), zel::PixelAspectRatio(10, 11));

    // Writing again replaces the file.
    VF::CompressPNG(Wide(path), RampFrame(zel::kPixelFormat_BGRX_4444_8u, 2, 2, {1, 1}));
    const Frame replaced = VF::DecompressPNG(Wide(path));
    ASSERT_FALSE(replaced.empty());
    // The first frame was 31 x 9, so these bounds can only come from the second write.
    EXPECT_EQ(replaced->GetBounds(), zel::Rect(0, 0, 2, 2));
}

TEST_F(PNGFileTest, AFileThatCannotBeWrittenLeavesNoTrace) {
    const std::string path = Path("missing/frame.png");
    // The folder "missing" is never created, so the file cannot be opened. The call has to return
    // normally, since an exception would fail the test.
    VF::CompressPNG(Wide(path), RampFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2, {1, 1}));
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

// Anything but a regular file is refused at once; a FIFO without a writer would block an ordinary
// open for ever.
TEST_F(PNGFileTest, OnlyRegularFilesAreRead) {
    const Bytes png = WritePNG(Ramp(3, 3, kRGB, 8));
    const std::string fifo = Path("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = Path("folder.png");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string empty = Path("empty.png");
    std::ofstream(empty).close();
    // A file named with U+FFFD, which a lone surrogate would turn into on the way to UTF-8.
    const std::string replacement = Path("\xEF\xBF\xBD.png");
    std::ofstream(replacement, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Shows that this file decodes under its own name, so an empty frame for the lone surrogate
    // below cannot be blamed on the file's content.
    ASSERT_FALSE(VF::DecompressPNG(Wide(replacement)).empty());
    zel::UTF16String loneSurrogate = Wide(Path(""));
    // The escape stops at the dot, which is no hex digit, and leaves the single unit 0xD800 with
    // no low surrogate after it.
    loneSurrogate += u"\xD800.png";

    const struct Case {
        const char* name;
        zel::UTF16String path;
    } cases[] = {
        {"missing", Wide(Path("missing.png"))}, {"FIFO", Wide(fifo)},        {"directory", Wide(directory)},
        {"device", Wide("/dev/zero")},          {"empty file", Wide(empty)}, {"no path", zel::UTF16String()},
        {"lone surrogate", loneSurrogate},
    };
    for (const Case& c : cases) EXPECT_TRUE(VF::DecompressPNG(c.path).empty()) << c.name;
}

#ifdef CSC_PNGCHECK
// pngcheck -v of the file: its report, and whether it exited with status 0.
std::string Pngcheck(const std::string& path, const std::string& report, bool& passed) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open: stderr becomes a copy of whatever stdout is at that moment, so both
    // streams land in the report.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(CSC_PNGCHECK), const_cast<char*>("-v"), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, CSC_PNGCHECK, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The && order matters: after a failed spawn child is still 0, and waitpid(0) would wait for
    // any child in the process group. Death by a signal counts as not passed. Waiting also ensures
    // the report is complete before it is read.
    passed = spawned && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const Bytes output = ReadAll(report);
    return std::string(output.begin(), output.end());
}

// pngcheck -v: exit status 0 and "OK" for a file without errors.
TEST_F(PNGFileTest, EncodedFilesPassPngcheck) {
    const struct Case {
        const char* name;
        zel::PixelFormat format;
        int width, height;
        zel::PixelAspectRatio ratio;
    } cases[] = {
        {"alpha.png", zel::kPixelFormat_BGRA_4444_8u, 33, 7, {1, 1}},
        {"opaque.png", zel::kPixelFormat_BGRX_4444_8u, 16, 16, {10, 11}},
        {"large.png", zel::kPixelFormat_BGRA_4444_8u, 640, 360, {40, 33}},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        VF::CompressPNG(Wide(path), RampFrame(c.format, c.width, c.height, c.ratio));
        bool passed = false;
        const std::string text = Pngcheck(path, Path(std::string(c.name) + ".txt"), passed);
        EXPECT_TRUE(passed) << text;
        EXPECT_NE(text.find("No errors detected"), std::string::npos) << text;
        // Asked of alpha.png as well, whose ratio is 1:1, so square pixels must be recorded too.
        EXPECT_NE(text.find("chunk pHYs"), std::string::npos) << text;
        EXPECT_NE(text.find("chunk zTXt"), std::string::npos) << text;
    }
}

// 16-bit files with the colour and HDR chunks. pngcheck 3.0.3 predates cICP, mDCV and cLLI and
// refuses every public chunk it does not know, so those three are renamed private (second letter
// small, CRC made again) for it: everything else of the file is checked as written.
TEST_F(PNGFileTest, TaggedSixteenBitFilesPassPngcheck) {
    const struct Case {
        const char* name;
        const char16_t* space;
        zel::PixelFormat format;
        // Text expected in pngcheck's report: three 16-bit channels make 48 bits, four make 64.
        // The first case starts from an 8-bit frame, so its depth must come from the options.
        const char* header;
    } cases[] = {
        {"pq16.png", u"BT.2100 PQ RGB Full", zel::kPixelFormat_BGRX_4444_8u, "48-bit RGB,"},
        {"hlg16a.png", u"BT.2100 HLG RGB Full", zel::kPixelFormat_BGRA_4444_32f, "64-bit RGB+alpha"},
    };
    for (const Case& c : cases) {
        Frame frame;
        ASSERT_EQ(VF::CreateVideoFrame(frame, c.format, 48, 20, {1, 1},
                                       CSC::ZELColorSpaceFromColorSpaceString(c.space, false), false, false),
                  0);
        VF::PNGEncodeOptions options;
        options.bitDepth = VF::PNGBitDepth::k16;
        options.colorSpaceChunks = true;
        options.masteringDisplay =
            VF::PNGMasteringDisplay{{{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}}, {0.3127, 0.3290}, 1000, 0.005};
        options.contentLightLevel = VF::PNGContentLightLevel{1000, 400};
        Bytes png = FromMemory(*VF::CompressPNG(frame, options));
        for (const char* type : {"cICP", "mDCV", "cLLI"}) {
            // Listed afresh on each pass, because the previous pass replaced the bytes in png.
            const std::optional<Chunk> chunk = FindChunk(ListChunks(png), type);
            ASSERT_TRUE(chunk) << type;
            std::string renamed = type;
            // Bit 0x20 is the ASCII case bit: 'I' (0x49) becomes 'i' (0x69), turning cICP into
            // ciCP.
            renamed[1] = char(renamed[1] | 0x20);
            png = ReplaceChunk(png, type, MakeChunk(renamed, ChunkData(png, *chunk)));
        }
        const std::string path = Path(c.name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        bool passed = false;
        const std::string text = Pngcheck(path, Path(std::string(c.name) + ".txt"), passed);
        EXPECT_TRUE(passed) << text;
        EXPECT_NE(text.find("No errors detected"), std::string::npos) << text;
        EXPECT_NE(text.find(c.header), std::string::npos) << text;
    }
}
#endif

}  // namespace
