// SPDX-License-Identifier: BSD-3-Clause
// Where csc writes: regular files replaced whole, devices and FIFOs streamed to and left as they
// are, links written through, stdout, long names, and no temporary file left by an interruption.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/tool_process.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;
namespace fs = std::filesystem;

const char kTo[] = "BT.2020 RGB Full";

std::string SmallImage(const ScratchDirectory& scratch, const std::string& name) {
    return scratch.Write(name, pngtest::WritePNG(pngtest::Ramp(16, 8, pngtest::kRGB, 8)));
}

// What the tool writes for in as a new regular file: what every other kind of output must receive.
std::string Expected(const ScratchDirectory& scratch, const std::string& in) {
    const std::string reference = scratch.Path("reference-" + fs::path(in).filename().string());
    EXPECT_EQ(Csc({"convert", in, reference, "--to", kTo}).status, 0);
    const std::string bytes = ReadAll(reference);
    fs::remove(reference);
    return bytes;
}

std::vector<std::string> Hidden(const std::string& directory);

// A scratch folder with a small image in it and the bytes the tool writes for it as a new file.
class CscOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        in = SmallImage(scratch, "in.png");
        expected = Expected(scratch, in);
    }

    ScratchDirectory scratch;
    std::string in;
    std::string expected;
};

std::vector<std::string> Hidden(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename().string());
    return names;
}

// Device nodes made here, like /dev/null and /dev/full: written to, never replaced by a file. Only
// where the test may make device nodes (as root, as CI runs).
TEST_F(CscOutputs, DevicesStayDevices) {
    const std::string null = scratch.Path("null"), full = scratch.Path("full");
    if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 || mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)))
        GTEST_SKIP() << "no permission to make device nodes";
    const struct {
        std::string device;
        int status;
        const char* says;
    } cases[] = {
        {null, 0, ""},
        {full, 1, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const ToolRun run = Csc({"convert", in, c.device, "--to", kTo});
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        struct stat status {};
        ASSERT_EQ(stat(c.device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
    EXPECT_TRUE(Hidden(scratch.Path("")).empty());
}

// A FIFO is written as a stream: its reader receives the whole file, and it stays a FIFO.
TEST_F(CscOutputs, AFIFOsReaderReceivesThePNG) {
    const std::string fifo = scratch.Fifo("pipe");
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    const ToolRun run = Csc({"convert", in, fifo, "--to", kTo});
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// A link is written through: the link stays, its target gets the file (made when missing); a loop
// of links and a directory are errors that leave everything as it was.
TEST_F(CscOutputs, LinksAreWrittenThrough) {
    scratch.Directory("real");
    scratch.Write("real/old.png", std::string("earlier file"));
    fs::create_symlink("real/old.png", scratch.Path("to-old.png"));
    fs::create_symlink("to-old.png", scratch.Path("to-to-old.png"));
    fs::create_symlink("real/new.png", scratch.Path("to-new.png"));
    fs::create_symlink("loop-b", scratch.Path("loop-a"));
    fs::create_symlink("loop-a", scratch.Path("loop-b"));
    fs::create_symlink("real", scratch.Path("to-folder"));

    for (const char* link : {"to-to-old.png", "to-new.png"}) {
        SCOPED_TRACE(link);
        const ToolRun run = Csc({"convert", in, scratch.Path(link), "--to", kTo});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(scratch.Path(link)));
        EXPECT_EQ(ReadAll(scratch.Path(link)), expected);
    }
    EXPECT_TRUE(fs::is_symlink(scratch.Path("to-old.png")));
    EXPECT_EQ(ReadAll(scratch.Path("real/old.png")), expected);
    EXPECT_EQ(ReadAll(scratch.Path("real/new.png")), expected);

    const struct {
        const char* link;
        const char* says;
    } refused[] = {{"loop-a", "Too many levels of symbolic links"}, {"to-folder", "Is a directory"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.link);
        const ToolRun run = Csc({"convert", in, scratch.Path(c.link), "--to", kTo});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write " + scratch.Path(c.link) + ": " + c.says), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_symlink(scratch.Path(c.link)));
    }
    EXPECT_TRUE(Hidden(scratch.Path("")).empty());
    EXPECT_TRUE(Hidden(scratch.Path("real")).empty());
}

// The temporary name beside an output fits the folder's name limit, whatever the output's length.
TEST_F(CscOutputs, NamesUpToTheLimitWork) {
    for (const std::size_t length : {std::size_t(243), std::size_t(244), std::size_t(250), std::size_t(255)}) {
        const std::string out = scratch.Path(std::string(length - 4, 'n') + ".png");
        const ToolRun run = Csc({"convert", in, out, "--to", kTo});
        EXPECT_EQ(run.status, 0) << length << ": " << run.err;
        EXPECT_EQ(ReadAll(out), expected) << length;
    }
    EXPECT_TRUE(Hidden(scratch.Path("")).empty());
}

// "-" is stdin and stdout; both at once give the same bytes as the file form. Binary data never
// goes to a terminal.
TEST_F(CscOutputs, StandardStreams) {
    const std::string out = scratch.Path("stdout.png");
    tool_process::Streams streams;
    streams.out = out;
    const int toStdout = tool_process::Wait(tool_process::Start({"convert", in, "-", "--to", kTo}, streams));
    EXPECT_TRUE(WIFEXITED(toStdout) && WEXITSTATUS(toStdout) == 0);
    EXPECT_EQ(ReadAll(out), expected);
    streams.in = in;
    const int throughBoth = tool_process::Wait(tool_process::Start({"convert", "-", "-", "--to", kTo}, streams));
    EXPECT_TRUE(WIFEXITED(throughBoth) && WEXITSTATUS(throughBoth) == 0);
    EXPECT_EQ(ReadAll(out), expected);
    // stdin that holds no PNG data is named as stdin.
    streams.in = scratch.Write("text.txt", std::string("not an image"));
    streams.err = scratch.Path("err.txt");
    const int notPNG = tool_process::Wait(tool_process::Start({"convert", "-", out, "--to", kTo}, streams));
    EXPECT_TRUE(WIFEXITED(notPNG) && WEXITSTATUS(notPNG) == 1);
    EXPECT_EQ(ReadAll(streams.err), "csc: stdin is not a PNG file\n");

    const tool_process::TerminalRun terminal = tool_process::RunInTerminal({"convert", in, "-", "--to", kTo});
    EXPECT_EQ(terminal.status, 1);
    EXPECT_NE(terminal.screen.find("cannot write -: stdout is a terminal"), std::string::npos) << terminal.screen;
    EXPECT_EQ(terminal.screen.find("PNG"), std::string::npos);
}

// IN OUT naming one file is refused as --out-dir refuses it: the converted file could not be undone.
TEST_F(CscOutputs, AnInputIsNeverItsOwnOutput) {
    const std::string before = ReadAll(in);
    fs::create_symlink("in.png", scratch.Path("alias.png"));
    for (const std::string& out : {in, scratch.Path("alias.png")}) {
        const ToolRun run = Csc({"convert", in, out, "--to", kTo});
        EXPECT_EQ(run.status, 1) << out;
        EXPECT_NE(run.err.find("would replace the input itself"), std::string::npos) << run.err;
        EXPECT_EQ(ReadAll(in), before);
    }
}

// Noise, so that encoding takes a while and each output is written well after the run started.
pngtest::Bytes NoiseImage(unsigned seed) {
    pngtest::Image image;
    image.width = 384;
    image.height = 384;
    std::mt19937 random(seed);
    for (int i = 0; i < image.width * image.height * 3; ++i) image.samples.push_back(std::uint16_t(random() & 0xFF));
    return pngtest::WritePNG(image);
}

// Interrupted the moment its first temporary file appears, a batch ends by that signal and leaves no
// temporary file; every output it left is complete.
TEST_F(CscOutputs, InterruptionsLeaveNoTemporaryFile) {
    scratch.Directory("in");
    std::vector<std::string> inputs;
    for (unsigned i = 0; i < 12; ++i)
        inputs.push_back(scratch.Write("in/" + std::to_string(i) + ".png", NoiseImage(i)));
    const std::string reference = scratch.Path("reference");
    std::vector<std::string> batch = {"convert", "--to", kTo, "--jobs", "1", "--out-dir", reference};
    batch.insert(batch.end(), inputs.begin(), inputs.end());
    ASSERT_EQ(Csc(batch).status, 0);

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string out = scratch.Directory("out-" + std::to_string(signal));
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, out.c_str(), IN_CREATE), 0);
        std::vector<std::string> arguments = {"convert", "--to", kTo, "--jobs", "3", "--out-dir", out};
        arguments.insert(arguments.end(), inputs.begin(), inputs.end());
        const pid_t pid = tool_process::Start(arguments);
        ASSERT_GT(pid, 0);
        alignas(inotify_event) char events[4096];
        bool signalled = false;
        while (!signalled) {
            const ssize_t got = read(watch, events, sizeof events);
            ASSERT_GT(got, 0);
            for (char* at = events; at < events + got && !signalled;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && event->name[0] == '.') signalled = kill(pid, signal) == 0;
                at += sizeof(inotify_event) + event->len;
            }
        }
        close(watch);
        const int status = tool_process::Wait(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(Hidden(out).empty());
        std::size_t left = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            if (name.front() == '.') continue;
            ++left;
            EXPECT_TRUE(ReadAll(entry.path().string()) == ReadAll(reference + "/" + name)) << name << " is not whole";
        }
        EXPECT_LT(left, inputs.size()) << "the batch ended before the signal";
    }
}

}  // namespace
