// SPDX-License-Identifier: BSD-3-Clause
// csc convert over many files: parallel jobs give the bytes one job gives, a damaged file fails
// alone and by name, --json lists every file, and progress shows on a terminal only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/tool_process.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;
namespace fs = std::filesystem;

// Runs the csc tool on generated PNG files and checks its exit status, both output streams and the
// files it leaves. MakeBatch writes the inputs into a scratch directory, Convert turns them into
// an argument list, and the tests run that with Csc, or with RunInTerminal where the screen
// matters. The expected status is 0 when all files convert, 1 when one fails and 2 for a usage
// error.
const char kTo[] = "BT.2100 PQ RGB Full";

// The damaged path is also in inputs, at the place where its file was made.
struct Batch {
    std::vector<std::string> inputs;
    std::string damaged;
};

// Images of different sizes and kinds, with one damaged file among them.
Batch MakeBatch(const ScratchDirectory& scratch, int count) {
    Batch batch;
    // Made first, because writing a file does not create its parent directory.
    scratch.Directory("in");
    for (int i = 0; i < count; ++i) {
        const std::string name = "in/" + std::to_string(i) + ".png";
        // The middle file is the damaged one: index 10 of 20, 1 of 3, 2 of 5. The tests below rely
        // on these positions.
        if (i == count / 2) {
            // The signature is complete but no chunk follows it, so the file starts like a PNG and
            // then breaks off.
            batch.damaged = scratch.Write(name, std::string("\x89PNG\r\n\x1A\n but nothing after it"));
            batch.inputs.push_back(batch.damaged);
            continue;
        }
        const int kinds[] = {pngtest::kRGB, pngtest::kRGBA, pngtest::kGrey, pngtest::kPalette};
        // Size and colour type both change with i: file 3 is a 22 x 6 palette image. A mix-up
        // between files therefore shows in the output bytes.
        batch.inputs.push_back(
            scratch.Write(name, pngtest::WritePNG(pngtest::Ramp(7 + 5 * i, 3 + i, kinds[i % 4], 8))));
    }
    return batch;
}

// The inputs go last and keep their order, which is the order the JSON report is expected to
// follow.
std::vector<std::string> Convert(const Batch& batch, const std::string& out, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {"convert", "--to", kTo, "--out-dir", out};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), batch.inputs.begin(), batch.inputs.end());
    return arguments;
}

TEST(CscBatch, ParallelJobsGiveTheBytesOfOneAndADamagedFileFailsAlone) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const Batch batch = MakeBatch(scratch, 20);
    // These are just paths; neither directory is made here, so csc has to create it.
    const std::string one = scratch.Path("one"), four = scratch.Path("four");
    const ToolRun serial = Csc(Convert(batch, one, {"--jobs", "1"}));
    const ToolRun parallel = Csc(Convert(batch, four, {"--jobs", "4"}));
    // The number of jobs must not change the outcome: both runs name the damaged file, count it in
    // the summary and print nothing to stdout.
    for (const ToolRun* run : {&serial, &parallel}) {
        EXPECT_EQ(run->status, 1);
        EXPECT_NE(run->err.find("csc: " + batch.damaged + " is a damaged PNG file"), std::string::npos) << run->err;
        EXPECT_NE(run->err.find("csc: 1 of 20 files failed: " + batch.damaged), std::string::npos) << run->err;
        EXPECT_TRUE(run->out.empty());
    }
    for (const std::string& in : batch.inputs) {
        const std::string name = fs::path(in).filename().string();
        if (in == batch.damaged) {
            // A failed file must leave no output behind, not even a partial one.
            EXPECT_FALSE(fs::exists(one + "/" + name));
            EXPECT_FALSE(fs::exists(four + "/" + name));
            continue;
        }
        ASSERT_TRUE(fs::exists(one + "/" + name)) << name;
        EXPECT_TRUE(ReadAll(one + "/" + name) == ReadAll(four + "/" + name)) << name;
    }
    // The 20 inputs less the damaged one. Counting the entries also catches stray files that the
    // name checks above would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(four), fs::directory_iterator()), 19);
}

// One object with each file's result in the order given, as delta-itp reports its measurement; a
// failure's error is the message printed for it.
TEST(CscBatch, JSONListsEveryFile) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const Batch batch = MakeBatch(scratch, 3);
    const std::string out = scratch.Path("out");
    const ToolRun run = Csc(Convert(batch, out, {"--json", "--jobs", "2"}));
    EXPECT_EQ(run.status, 1);
    // Cuts the first line of stderr down to the message: 5 is the length of "csc: ", and the line
    // end is left off.
    const std::string printed = run.err.substr(5, run.err.find('\n') - 5);
    // rfind with position 0 matches only at the start, so this asserts that the damaged file's
    // message is the first thing printed.
    ASSERT_EQ(run.err.rfind("csc: " + batch.damaged, 0), 0u) << run.err;
    // Compared as a whole string, so order, spacing and key names all count. Item 1 is the damaged
    // one, and with two jobs the files may finish in another order than they are listed.
    const std::string expected = "{\"files\": [{\"in\": \"" + batch.inputs[0] + "\", \"out\": \"" + out +
                                 "/0.png\", \"ok\": true}, " + "{\"in\": \"" + batch.inputs[1] + "\", \"out\": \"" +
                                 out + "/1.png\", \"ok\": false, \"error\": \"" + printed + "\"}, {\"in\": \"" +
                                 batch.inputs[2] + "\", \"out\": \"" + out +
                                 "/2.png\", \"ok\": true}], \"count\": 3, \"failed\": 1}\n";
    EXPECT_EQ(run.out, expected);
}

// On a terminal: a progress line rewritten in place, then a summary; --quiet shows neither.
TEST(CscBatch, ProgressOnATerminalOnly) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    Batch batch = MakeBatch(scratch, 5);
    // Index 2 is 5 / 2, where MakeBatch puts the damaged file; change the count above and this
    // index has to follow. Four good files remain, hence the status 0 and the 4 in the texts
    // below.
    batch.inputs.erase(batch.inputs.begin() + 2);  // the damaged one
    const tool_process::TerminalRun shown = tool_process::RunInTerminal(Convert(batch, scratch.Path("a"), {}));
    EXPECT_EQ(shown.status, 0) << shown.screen;
    // Carriage return and the erase-to-end-of-line sequence: each update overwrites the line
    // before it. The count starts at 0, before any file is done.
    EXPECT_NE(shown.screen.find("\r\033[K0/4 files"), std::string::npos) << shown.screen;
    EXPECT_NE(shown.screen.find("\r\033[K4/4 files, "), std::string::npos) << shown.screen;
    EXPECT_NE(shown.screen.find(" files/s, 0 s left"), std::string::npos) << shown.screen;
    EXPECT_NE(shown.screen.find("converted 4 files in "), std::string::npos) << shown.screen;

    const tool_process::TerminalRun quiet = tool_process::RunInTerminal(Convert(batch, scratch.Path("b"), {"--quiet"}));
    EXPECT_EQ(quiet.status, 0) << quiet.screen;
    // The whole screen must be empty, so --quiet has to suppress the summary as well as the
    // progress line.
    EXPECT_EQ(quiet.screen, "");
}

// Batch options, and outputs that would share stdout, are usage errors before any file is read.
TEST(CscBatch, UsageErrors) {
    // The test makes none of the files named here, so status 2 with the expected message shows
    // that the arguments were refused for themselves and not for a file that could not be opened.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"convert", "--to", kTo, "--out-dir", "o", "--jobs", "0", "a.png"}, "--jobs needs a whole number from 1"},
        {{"convert", "--to", kTo, "--out-dir", "o", "--jobs", "many", "a.png"}, "--jobs needs a whole number from 1"},
        {{"convert", "--to", kTo, "--out-dir", "o", "-"}, "--out-dir needs file names"},
        {{"convert", "--to", kTo, "--json", "a.png", "-"}, "--json and the PNG file cannot both go to stdout"},
        {{"delta-itp", "a.png", "b.png", "--map", "-"}, "--map - and the report cannot both go to stdout"},
        {{"delta-itp", "-", "-"}, "only one of A.png and B.png can be - (stdin)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        const ToolRun run = Csc(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

}  // namespace
