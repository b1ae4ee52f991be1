// SPDX-License-Identifier: BSD-3-Clause
// Colour-space names on the command line: spellings and aliases convert as the name they stand
// for, a misspelling gets a suggestion, and csc names lists both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_run.h"

namespace {

using namespace tool_run;

// The pixel a name converts 0.25 0.5 0.75 into from BT.709.
std::string Converted(const std::string& to) {
    // Only stdout is returned; the exit status and stderr are dropped, so a caller has to notice
    // an empty result for itself.
    return Csc({"pixel", "--from", "BT.709", "--to", to, "0.25", "0.5", "0.75"}).out;
}

// Each spelling is judged by its effect, not by how it is reported: "PQ" passes when the text
// printed for the pixel equals, character for character, the text printed for "BT.2100 PQ RGB
// Full".
TEST(CscNames, SpellingsConvertAsTheirName) {
    const struct {
        const char* spelling;
        const char* name;
    } cases[] = {
        {"bt.2020 ncl", "BT.2020 NCL"},
        {"Rec.2020", "BT.2020 RGB Full"},
        {"rec2020", "BT.2020 RGB Full"},
        {"PQ", "BT.2100 PQ RGB Full"},
        {"ST 2084", "BT.2100 PQ RGB Full"},
        {"hlg", "BT.2100 HLG RGB Full"},
        {"Display P3", "Image P3"},
        {"p3-d65", "Image P3"},
        {"SRGB", "sRGB"},
        {"Rec.709", "BT.709"},
        {"bt709", "BT.709"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        const std::string expected = Converted(c.name);
        // Without this check, two runs that both failed and printed nothing would compare equal
        // and the spelling would pass.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Converted(c.spelling), expected);
    }
    // As the source too, an OpenColorIO space's alias among them, and inside icc-equivalent:.
    EXPECT_EQ(Csc({"pixel", "--from", "acescg", "--to", "ocio:ACES2065-1", "0.5", "0.5", "0.5"}).out,
              Csc({"pixel", "--from", "ocio:ACEScg", "--to", "ocio:ACES2065-1", "0.5", "0.5", "0.5"}).out);
    EXPECT_EQ(Csc({"pixel", "--from", "rec.2020", "--to", "pq", "0.5", "0.5", "0.5"}).out,
              Csc({"pixel", "--from", "BT.2020 RGB Full", "--to", "BT.2100 PQ RGB Full", "0.5", "0.5", "0.5"}).out);
    // The prefix stays as typed and only the name after the colon varies in case, so this covers
    // alias lookup on the remainder of a prefixed name.
    EXPECT_EQ(Csc({"pixel", "--from", "icc-equivalent:srgb", "--to", "pq", "0.5", "0.5", "0.5"}).out,
              Csc({"pixel", "--from", "icc-equivalent:sRGB", "--to", "pq", "0.5", "0.5", "0.5"}).out);
}

// The expected texts are fragments of stderr. The last row has nothing close enough to suggest, so
// its message points to the listings instead.
TEST(CscNames, AMisspellingGetsItsSuggestion) {
    const struct {
        const char* spelling;
        const char* says;
    } cases[] = {
        {"Rec.2021", "unknown colour-space name 'Rec.2021' \u2014 did you mean 'BT.2020 RGB Full'"},
        {"BT.7090", "unknown colour-space name 'BT.7090' \u2014 did you mean 'BT.709'"},
        {"Sony S-Log3/S-Gamut", "did you mean 'Sony S-Log3/S-Gamut3'"},
        {"xyzzy", "unknown colour-space name 'xyzzy' (see csc names and csc names --aliases)"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Csc({"pixel", "--from", "BT.709", "--to", c.spelling, "1", "1", "1"});
        // An unknown name ends with status 1, unlike a malformed option value such as --max-pixels
        // 0, which ends with 2.
        EXPECT_EQ(run.status, 1) << c.spelling;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST(CscNames, ListsNamesAndAliases) {
    const ToolRun names = Csc({"names"});
    EXPECT_EQ(names.status, 0);
    // rfind with position 0 can match only at the very start, so this fixes the first two names
    // and their order, not merely their presence.
    EXPECT_EQ(names.out.rfind("ACES\nNon Color Managed\n", 0), 0u) << names.out;
    const ToolRun aliases = Csc({"names", "--aliases"});
    EXPECT_EQ(aliases.status, 0);
    // These may stand anywhere in the list, but the padding counts: the name starts after 21
    // characters, so "PQ" is followed by 19 spaces.
    for (const char* line : {"Rec.2020             BT.2020 RGB Full\n", "PQ                   BT.2100 PQ RGB Full\n",
                             "HLG                  BT.2100 HLG RGB Full\n", "Display P3           Image P3\n",
                             "ACEScg               ocio:ACEScg\n"})
        EXPECT_NE(aliases.out.find(line), std::string::npos) << line;
    const ToolRun json = Csc({"names", "--aliases", "--json"});
    // Only the opening is compared, which pins the key names, the spacing and the first alias
    // while leaving later entries free to change.
    EXPECT_EQ(json.out.rfind("{\"aliases\": [{\"alias\": \"Rec.709\", \"name\": \"BT.709\"}, ", 0), 0u) << json.out;
    EXPECT_EQ(Csc({"names", "--json"}).out.rfind("{\"names\": [\"ACES\", \"Non Color Managed\", ", 0), 0u);
}

}  // namespace
