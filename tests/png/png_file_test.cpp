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

#include "framelibrary.h"
#include "png_frames.h"
#include "support/scratch_directory.h"

extern char** environ;

namespace {

using namespace pngtest;

zel::UTF16String Wide(const std::string& utf8) { return zel::string::UTF8to16(utf8); }

Frame RampFrame(zel::PixelFormat format, int width, int height, zel::PixelAspectRatio ratio) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrame(frame, format, width, height, ratio, zel::WorkingSpace::OR709(), false, false), 0);
    auto* bytes = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const std::uint64_t size = frame.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize();
    for (std::uint64_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + i / 97);
    return frame;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PNGFileTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(written, FromMemory(*encoded));

    const Frame decoded = VF::DecompressPNG(Wide(path));
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(Pixels(decoded), Pixels(Decode(written)));
    EXPECT_EQ(decoded->GetPixelAspectRatio(), zel::PixelAspectRatio(10, 11));

    // Writing again replaces the file.
    VF::CompressPNG(Wide(path), RampFrame(zel::kPixelFormat_BGRX_4444_8u, 2, 2, {1, 1}));
    const Frame replaced = VF::DecompressPNG(Wide(path));
    ASSERT_FALSE(replaced.empty());
    EXPECT_EQ(replaced->GetBounds(), zel::Rect(0, 0, 2, 2));
}

TEST_F(PNGFileTest, AFileThatCannotBeWrittenLeavesNoTrace) {
    const std::string path = Path("missing/frame.png");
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
    ASSERT_FALSE(VF::DecompressPNG(Wide(replacement)).empty());
    zel::UTF16String loneSurrogate = Wide(Path(""));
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
        const std::string report = Path(std::string(c.name) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(CSC_PNGCHECK), const_cast<char*>("-v"), const_cast<char*>(path.c_str()),
                        nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, CSC_PNGCHECK, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const Bytes output = ReadAll(report);
        const std::string text(output.begin(), output.end());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_NE(text.find("No errors detected"), std::string::npos) << text;
        EXPECT_NE(text.find("chunk pHYs"), std::string::npos) << text;
        EXPECT_NE(text.find("chunk zTXt"), std::string::npos) << text;
    }
}
#endif

}  // namespace
