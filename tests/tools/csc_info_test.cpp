// SPDX-License-Identifier: BSD-3-Clause
// csc info, on PNG files written with libpng, with and without the chunks it reports.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <string>
#include <vector>

#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;

using pngtest::InternationalTextChunk;
using pngtest::TextChunk;

// The value of a line "label   value".
std::string Field(const std::string& out, const std::string& label) {
    const std::size_t at = out.find(label + " ");
    if (at == std::string::npos || (at != 0 && out[at - 1] != '\n')) return "(missing)";
    const std::size_t start = out.find_first_not_of(' ', at + label.size());
    return out.substr(start, out.find('\n', start) - start);
}

// An RGBA file with an embedded profile, a 10:11 pixel aspect ratio and a creator: every field.
TEST(CscInfo, NamesTheEmbeddedProfileAndEveryField) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    pngtest::Image image = pngtest::Ramp(7, 5, pngtest::kRGBA, 8);
    image.iccName = "Studio monitor";
    image.iccProfile = pngtest::LinearSRGBProfile();
    image.pixelsPerUnit = {{11, 10}};  // a pixel's width over its height is y / x
    image.compressedTexts = {{"Comment", "not the creator"}, {"Creator", "Grading suite 3"}};
    const std::string path = scratch.Write("profiled.png", pngtest::WritePNG(image));

    const ToolRun run = Csc({"info", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Field(run.out, "file"), path);
    EXPECT_EQ(Field(run.out, "size"), "7 x 5");
    EXPECT_EQ(Field(run.out, "pixel aspect"), "10:11");
    EXPECT_EQ(Field(run.out, "alpha"), "yes");
    EXPECT_EQ(Field(run.out, "colour space"), "embedded ICC profile 'Studio monitor'");
    // The profile's own description, as LittleCMS wrote it into the profile.
    cmsHPROFILE profile = cmsOpenProfileFromMem(image.iccProfile.data(), cmsUInt32Number(image.iccProfile.size()));
    ASSERT_TRUE(profile);
    char description[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description, sizeof description);
    cmsCloseProfile(profile);
    ASSERT_NE(description[0], '\0');
    EXPECT_EQ(Field(run.out, "description"), std::string("'") + description + "'");
    EXPECT_EQ(Field(run.out, "creator"), "'Grading suite 3'");
}

// Without the chunks: the default working space, square pixels, no alpha, no creator.
TEST(CscInfo, AFileWithoutChunks) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string path = scratch.Write("plain.png", pngtest::WritePNG(pngtest::Ramp(3, 2, pngtest::kRGB, 16)));
    const ToolRun run = Csc({"info", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Field(run.out, "size"), "3 x 2");
    EXPECT_EQ(Field(run.out, "pixel aspect"), "1:1");
    EXPECT_EQ(Field(run.out, "alpha"), "no");
    EXPECT_EQ(Field(run.out, "colour space"),
              "BT.709 RGB Full Working (no embedded ICC profile: the default working space)");
    EXPECT_EQ(Field(run.out, "description"), "(missing)");
    EXPECT_EQ(Field(run.out, "creator"), "(none)");
}

// The creator from each kind of text chunk; Latin-1 where the chunk is Latin-1, control
// characters never reach the terminal.
TEST(CscInfo, CreatorFromEveryKindOfTextChunk) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const pngtest::Bytes plain = pngtest::WritePNG(pngtest::Ramp(2, 2, pngtest::kRGB, 8));
    const struct {
        const char* name;
        pngtest::Bytes chunk;
        const char* shown;
    } cases[] = {
        {"tEXt", TextChunk("Creator", "Paint 2"), "'Paint 2'"},
        {"tEXt, Latin-1", TextChunk("Creator", "Caf\xE9"), "'Caf\xC3\xA9'"},
        {"iTXt, UTF-8", InternationalTextChunk("Creator", "Caf\xC3\xA9"), "'Caf\xC3\xA9'"},
        {"another keyword", TextChunk("Author", "someone"), "(none)"},
        {"a keyword that only starts the same", TextChunk("Creators", "someone"), "(none)"},
        {"escape sequences", TextChunk("Creator", "A\x1B[2JB\nC"), "'A?[2JB?C'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write("text.png", pngtest::InsertBefore(plain, "IDAT", c.chunk));
        const ToolRun run = Csc({"info", path});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Field(run.out, "creator"), c.shown);
    }

    // Files the tool wrote carry its own name and version.
    const std::string in = scratch.Write("in.png", plain), out = scratch.Path("out.png");
    ASSERT_EQ(Csc({"convert", in, out, "--to", "BT.2020 RGB Full"}).status, 0);
    EXPECT_EQ(Field(Csc({"info", out}).out, "creator"), "'csc " CSC_PROJECT_VERSION "'");
}

TEST(CscInfo, FilesThatAreNoPNG) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    for (const std::string& path : {scratch.Write("text.png", std::string("plain text")), scratch.Path("missing.png"),
                                    scratch.Directory("folder.png")}) {
        const ToolRun run = Csc({"info", path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
