// SPDX-License-Identifier: BSD-3-Clause
// What the tool says when a conversion cannot be had: the names are checked first, so each message
// says what is wrong; what the library refuses is printed as the library's sentence with its code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "tools/island_configuration.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;

TEST(CscErrors, EachFailureSaysWhatIsWrong) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string island = scratch.Write("island.ocio", std::string(kIslandConfiguration));
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::vector<std::string> says;
    } cases[] = {
        // Names the configuration does not have; its aliases and roles are names it has.
        {{"--from", "ocio:ACEScg", "--to", "ocio:ACEScct2"},
         {},
         {"csc: no colour space 'ACEScct2' in the OpenColorIO configuration ",
          "csc-default.ocio (spaces: ", "ACEScg, ACEScct, "}},
        {{"--from", "ACEScg", "--to", "ocio:linear"},
         {"OCIO=" + island},
         {"csc: no colour space 'ACEScg' in the OpenColorIO configuration " + island + " (spaces: linear)"}},
        {{"--from", "Rec.2021", "--to", "PQ"}, {}, {"unknown colour-space name 'Rec.2021' \u2014 did you mean"}},
        // What only the library can tell: a configuration that nothing joins to other kinds.
        {{"--from", "BT.709", "--to", "ocio:linear"},
         {"OCIO=" + island},
         {"csc: conversion failed: ", "interchange", "(code 0xA00F0010)"}},
        {{"--from", "ocio:ACEScg", "--display", "Nope", "--view", "Nothing"},
         {},
         {"csc: no view 'Nothing' of display 'Nope' in the OpenColorIO configuration "}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"pixel"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        arguments.insert(arguments.end(), {"0.5", "0.5", "0.5"});
        SCOPED_TRACE(Shown(arguments));
        const ToolRun run = Csc(arguments, c.environment);
        EXPECT_EQ(run.status, 1);
        for (const std::string& words : c.says) EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Found by alias, by role and in another case, a name is no error.
    for (const char* name : {"ocio:acescg", "ocio:aces_interchange", "ocio:srgb_display"})
        EXPECT_EQ(Csc({"pixel", "--from", "ocio:ACEScg", "--to", name, "0.5", "0.5", "0.5"}).status, 0) << name;
}

// Names from outside (paths, colour-space names) are printed with their control characters as '?',
// so a file name cannot move the cursor or restyle the terminal; JSON escapes them.
TEST(CscErrors, ControlCharactersNeverReachTheTerminal) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string escape = "\x1B[2J\x1B]0;owned\x07";
    const std::string bad = scratch.Write("red" + escape + ".png", std::string("not a PNG"));
    const std::string shown = scratch.Path("red?[2J?]0;owned?.png");
    const ToolRun convert = Csc({"convert", "--to", "PQ", "--out-dir", scratch.Path("out"), "--json", bad});
    EXPECT_EQ(convert.status, 1);
    EXPECT_NE(convert.err.find("csc: " + shown + " is not a PNG file"), std::string::npos) << convert.err;
    EXPECT_NE(convert.out.find("red\\u001b[2J\\u001b]0;owned\\u0007.png"), std::string::npos) << convert.out;
    const ToolRun pixel = Csc({"pixel", "--from", "BT.709", "--to", "ocio:" + escape, "1", "1", "1"});
    EXPECT_EQ(pixel.status, 1);
    EXPECT_NE(pixel.err.find("no colour space '?[2J?]0;owned?'"), std::string::npos) << pixel.err;
    for (const ToolRun* run : {&convert, &pixel})
        for (const char c : run->err + run->out) EXPECT_FALSE(c == '\x1B' || c == '\x07');
}

}  // namespace
