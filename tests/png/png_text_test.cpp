// SPDX-License-Identifier: BSD-3-Clause
// Text chunks read by keyword: the three kinds of the PNG standard (11.3.4), their
// encodings, the bound on unpacked text, and files that hold none or are damaged.
#include <gtest/gtest.h>

#include <string>

#include "framelibrary.h"
#include "png_frames.h"
#include "support/scratch_directory.h"

namespace {

using namespace pngtest;

const Bytes kNul{0};

Bytes CompressedTextChunk(const std::string& keyword, const Bytes& compressed) {
    return MakeChunk("zTXt", Concat({Text(keyword), kNul, kNul, compressed}));
}

const Bytes& Plain() {
    static const Bytes png = WritePNG(Ramp(3, 2, kRGB, 8));
    return png;
}

// The file with the chunks placed before the image data.
Bytes WithChunks(std::initializer_list<Bytes> chunks) {
    Bytes png = Plain();
    for (const Bytes& chunk : chunks) png = InsertBefore(png, "IDAT", chunk);
    return png;
}

struct Found {
    bool found;
    std::string text;
};
Found Creator(const Bytes& png) {
    Found result{false, "unchanged"};
    result.found = VF::GetPNGText(ToMemory(png), "Creator", result.text);
    return result;
}

TEST(PNGText, EveryKindOfTextChunk) {
    const struct {
        const char* name;
        Bytes png;
        bool found;
        std::string text;  // UTF-8
    } cases[] = {
        {"tEXt", WithChunks({TextChunk("Creator", "Paint 2")}), true, "Paint 2"},
        {"tEXt, Latin-1", WithChunks({TextChunk("Creator", "Caf\xE9 \xB5")}), true, "Caf\xC3\xA9 \xC2\xB5"},
        {"zTXt", WithChunks({CompressedTextChunk("Creator", Deflate(Text("packed")))}), true, "packed"},
        // Valid UTF-8 in a Latin-1 chunk is taken as UTF-8: CompressPNG writes its text so.
        {"zTXt, UTF-8", WithChunks({CompressedTextChunk("Creator", Deflate(Text("Caf\xC3\xA9")))}), true,
         "Caf\xC3\xA9"},
        {"iTXt", WithChunks({InternationalTextChunk("Creator", "\xE6\x97\xA5\xE6\x9C\xAC", false)}), true,
         "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"iTXt, compressed", WithChunks({InternationalTextChunk("Creator", "Caf\xC3\xA9", true)}), true, "Caf\xC3\xA9"},
        {"iTXt, ill-formed UTF-8",
         WithChunks({InternationalTextChunk("Creator",
                                            "a\xFF"
                                            "b",
                                            false)}),
         true,
         "a\xEF\xBF\xBD"
         "b"},
        {"an empty text", WithChunks({TextChunk("Creator", "")}), true, ""},
        {"the first of two", WithChunks({TextChunk("Creator", "first"), TextChunk("Creator", "second")}), true,
         "first"},
        {"among others", WithChunks({TextChunk("Author", "a"), TextChunk("Creator", "b"), TextChunk("Title", "c")}),
         true, "b"},
        {"damaged compressed text, then good text",
         WithChunks({CompressedTextChunk("Creator", Text("not zlib")), TextChunk("Creator", "good")}), true, "good"},
        {"another keyword", WithChunks({TextChunk("Author", "someone")}), false, "unchanged"},
        {"a longer keyword", WithChunks({TextChunk("Creators", "someone")}), false, "unchanged"},
        {"a shorter keyword", WithChunks({TextChunk("Creato", "someone")}), false, "unchanged"},
        {"no text", Plain(), false, "unchanged"},
        {"after the image data", InsertBefore(Plain(), "IEND", TextChunk("Creator", "late")), false, "unchanged"},
        {"not a PNG", Text("this is no PNG file at all"), false, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Found found = Creator(c.png);
        EXPECT_EQ(found.found, c.found);
        EXPECT_EQ(found.text, c.text);
    }
}

// What CompressPNG writes comes back, also beyond ASCII.
TEST(PNGText, TheCreatorCompressPNGWrites) {
    const zel::UTF16String previous = zel::config::GetClientName();
    zel::config::SetClientName(u"Gr\u00E4ding \u65E5\u672C 7");
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_8u, 2, 2, {1, 1}, zel::WorkingSpace::OR709(),
                                   false, false),
              0);
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(frame);
    zel::config::SetClientName(previous);
    ASSERT_TRUE(png);
    std::string text;
    ASSERT_TRUE(VF::GetPNGText(png, "Creator", text));
    EXPECT_EQ(text,
              "Gr\xC3\xA4"
              "ding \xE6\x97\xA5\xE6\x9C\xAC 7");
}

// Compressed text is unpacked up to the bound and cut there: a few kilobytes of zTXt can unpack
// to a gigabyte.
TEST(PNGText, UnpackedTextIsBounded) {
    const std::string huge(std::size_t(16) << 20, 'a');
    const Bytes png = WithChunks({CompressedTextChunk("Creator", Deflate(Text(huge)))});
    ASSERT_LT(png.size(), std::size_t(100) << 10);
    const Found found = Creator(png);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.text, std::string(VF::kMaxPNGTextBytes, 'a'));
}

// Damage before the text ends the search; damage after it does not undo what was found.
TEST(PNGText, DamagedFiles) {
    Bytes damagedBefore = WithChunks({TextChunk("Creator", "x")});
    damagedBefore[16] ^= 0xFF;  // the IHDR width, so that its checksum fails
    EXPECT_FALSE(Creator(damagedBefore).found);

    const Bytes good = WithChunks({TextChunk("Creator", "kept")});
    const Bytes cut(good.begin(), good.end() - 20);  // ends inside the image data
    EXPECT_EQ(Creator(cut).text, "kept");
    const Bytes signatureOnly(good.begin(), good.begin() + 8);
    EXPECT_FALSE(Creator(signatureOnly).found);
    std::string text = "unchanged";
    EXPECT_FALSE(VF::GetPNGText(std::shared_ptr<const zel::RecycledMemory>(), "Creator", text));
    EXPECT_EQ(text, "unchanged");
}

TEST(PNGText, Files) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    std::string text;
    EXPECT_TRUE(VF::GetPNGText(
        zel::string::UTF8to16(scratch.Write("a.png", WithChunks({TextChunk("Creator", "on disk")}))), "Creator", text));
    EXPECT_EQ(text, "on disk");
    for (const std::string& path : {scratch.Path("missing.png"), scratch.Fifo("pipe.png"), scratch.Directory("folder")})
        EXPECT_FALSE(VF::GetPNGText(zel::string::UTF8to16(path), "Creator", text)) << path;
}

}  // namespace
