// SPDX-License-Identifier: BSD-3-Clause
// --json of info and itp, in the style of delta-itp's: one object, snake_case keys, numbers that
// give the values back; and the same reports of stdin's image.
#include <gtest/gtest.h>

#include <string>

#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/tool_process.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;

// Compares the whole JSON text of csc info and csc itp with strings built here, so key order,
// spacing and the final newline count too. The expected itp numbers come from the tool's own plain
// output, which ties the two forms together without computing colours here.
TEST(CscJSON, InfoOfAFileAndOfStdin) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    pngtest::Image image = pngtest::Ramp(7, 5, pngtest::kRGBA, 8);
    image.pixelsPerUnit = {{11, 10}};
    image.compressedTexts = {{"Creator", "Grading \"suite\" 3"}};
    const std::string path = scratch.Write("in.png", pngtest::WritePNG(image));
    // Shared by both runs, so only the file member may differ between a path and stdin. The 11 by
    // 10 pixels per unit turn into an aspect of 10 to 11.
    const std::string rest =
        ", \"width\": 7, \"height\": 5, \"pixel_aspect\": {\"numerator\": 10, \"denominator\": 11}, "
        "\"alpha\": true, \"colour_space\": \"BT.709 RGB Full Working\", \"creator\": "
        "\"Grading \\\"suite\\\" 3\"}\n";
    EXPECT_EQ(Csc({"info", path, "--json"}).out, "{\"file\": \"" + path + "\"" + rest);

    tool_process::Streams streams;
    streams.in = path;
    streams.out = scratch.Path("out.txt");
    const int status = tool_process::Wait(tool_process::Start({"info", "-", "--json"}, streams));
    // Wait gives a raw wait status, so a normal exit is checked before its code.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadAll(streams.out), "{\"file\": \"-\"" + rest);
}

// The values of itp's lines, as numbers of the object.
TEST(CscJSON, ITPPoints) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string path = scratch.Write("in.png", pngtest::WritePNG(pngtest::Ramp(4, 3, pngtest::kRGB, 8)));
    const ToolRun lines = Csc({"itp", path, "--points", "0,0 3,2"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    const std::string first = lines.out.substr(0, lines.out.find('\n'));
    // Skips the first newline and drops the last: for "ab\ncd\n" this is substr(3, 2), "cd".
    const std::string second = lines.out.substr(first.size() + 1, lines.out.size() - first.size() - 2);
    const auto Point = [](const std::string& line) {
        // The text up to the first space is the point's coordinates, which must not be read as
        // values.
        const std::vector<double> v = Numbers(line.substr(line.find(' ') + 1));
        char text[160];
        // Nine significant digits are enough to give any float back exactly.
        std::snprintf(text, sizeof text, "\"i\": %.9g, \"t\": %.9g, \"p\": %.9g}", v[0], v[1], v[2]);
        return std::string(text);
    };
    const ToolRun json = Csc({"itp", path, "--points", "0,0 3,2", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"file\": \"" + path + "\", \"white\": 203, \"points\": [{\"x\": 0, \"y\": 0, " +
                            Point(first) + ", {\"x\": 3, \"y\": 2, " + Point(second) + "]}\n");
}

}  // namespace
