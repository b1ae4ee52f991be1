// SPDX-License-Identifier: BSD-3-Clause
// Colour chunks through the codec's options: cICP, iCCP, mDCV and cLLI written, and the colour
// space read back in the PNG third edition's order of precedence, with damaged chunks passed over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CSC/CSC.h"
#include "framelibrary.h"
#include "png_frames.h"

namespace {

using namespace pngtest;

zel::ColorSpace Named(const char* name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(name)), false);
}

Frame FrameIn(const zel::ColorSpace& colorSpace) {
    Frame frame;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. On failure the frame is returned as it is.
    EXPECT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRX_4444_8u, 4, 2, {1, 1}, colorSpace, false, false), 0);
    return frame;
}

// The options are taken by value, so a test's own settings, such as the HDR metadata, are kept and
// the caller's copy is not changed. A failed encode gives empty bytes.
Bytes EncodeTagged(const Frame& frame, VF::PNGEncodeOptions options = {}) {
    options.colorSpaceChunks = true;
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(frame, options);
    return png ? FromMemory(*png) : Bytes();
}

Frame DecodeTagged(const Bytes& png, VF::PNGDecodeReport& report) {
    VF::PNGDecodeOptions options;
    options.colorSpaceChunks = true;
    return VF::DecompressPNG(ToMemory(png), options, &report);
}

// Returns the number of chunks when the type is absent, so a missing chunk counts as lying after
// all others and fails a check that it comes before IDAT.
std::size_t Position(const std::vector<Chunk>& chunks, const std::string& type) {
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == type) return i;
    return chunks.size();
}

// ITU-T H.273 Tables 2 and 3 (colour primaries, transfer characteristics); matrix 0 for R G B.
TEST(PNGColorChunks, CodePointsAreWrittenForModelSpacesAndReadBack) {
    // The four bytes are primaries, transfer, matrix and full-range flag. BT.2100 PQ RGB Full
    // gives 9, 16, 0, 1, and the same space without "Full" differs in the last byte alone, which
    // is 0.
    const struct Case {
        const char* name;
        Bytes codes;
    } cases[] = {
        {"BT.2100 PQ RGB Full", {9, 16, 0, 1}}, {"BT.2100 HLG RGB Full", {9, 18, 0, 1}},
        {"BT.709 RGB Full", {1, 1, 0, 1}},      {"BT.2020 RGB Full", {9, 14, 0, 1}},
        {"Image P3", {12, 13, 0, 1}},           {"sRGB", {1, 13, 0, 1}},
        {"BT.2100 PQ RGB", {9, 16, 0, 0}},      {"BT.2020 Linear RGB Full", {9, 8, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zel::ColorSpace space = Named(c.name);
        const Bytes png = EncodeTagged(FrameIn(space));
        const std::vector<Chunk> chunks = ListChunks(png);
        const std::optional<Chunk> cicp = FindChunk(chunks, "cICP");
        ASSERT_TRUE(cicp);
        EXPECT_EQ(ChunkData(png, *cicp), c.codes);
        // PNG requires the chunk ahead of the image data, so a decoder knows the colour space
        // before it reads pixels.
        EXPECT_LT(Position(chunks, "cICP"), Position(chunks, "IDAT"));
        EXPECT_FALSE(FindChunk(chunks, "iCCP"));

        VF::PNGDecodeReport report;
        const Frame decoded = DecodeTagged(png, report);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(report.colorSource, VF::PNGColorSource::kCICP);
        EXPECT_TRUE(report.warnings.empty());
        // Compares what the spaces mean for this pixel format, not their names.
        EXPECT_TRUE(CSC::AreColorSpacesEquivalent(decoded->GetColorSpace(), space, zel::kPixelFormat_BGRX_4444_8u,
                                                  zel::kPixelFormat_BGRX_4444_8u, zel::kMatchColorSpace_All));
    }
}

TEST(PNGColorChunks, NoneWithoutTheOptionNorForSpacesWithoutCodes) {
    // Encodes with default options, to show that the chunk has to be asked for even when the space
    // has code points.
    const std::vector<Chunk> plain = ListChunks(FromMemory(*VF::CompressPNG(FrameIn(Named("BT.2100 PQ RGB Full")))));
    EXPECT_FALSE(FindChunk(plain, "cICP"));
    // These spaces have neither code points nor a profile, so nothing is written in place of cICP.
    for (const char* name : {"Sony S-Log3/S-Gamut3", "Panasonic V-Log/V-Gamut"}) {
        const std::vector<Chunk> chunks = ListChunks(EncodeTagged(FrameIn(Named(name))));
        EXPECT_FALSE(FindChunk(chunks, "cICP")) << name;
        EXPECT_FALSE(FindChunk(chunks, "iCCP")) << name;
    }
}

TEST(PNGColorChunks, AnICCSpaceEmbedsItsProfileByteForByte) {
    const Bytes profile = LinearSRGBProfile();
    const zel::ColorSpace space = zel::ColorSpace::ICC(profile.data(), profile.size(), "Linear sRGB");
    const Bytes png = EncodeTagged(FrameIn(space));
    const std::vector<Chunk> chunks = ListChunks(png);
    const std::optional<Chunk> iccp = FindChunk(chunks, "iCCP");
    ASSERT_TRUE(iccp);
    EXPECT_FALSE(FindChunk(chunks, "cICP"));
    const Bytes data = ChunkData(png, *iccp);
    const Bytes name = Text("Linear sRGB");
    // Guards the iterator arithmetic below, which would run past the end of a shorter chunk.
    ASSERT_GT(data.size(), name.size() + 2);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + std::ptrdiff_t(name.size())), name);
    // The name is followed by a NUL and a compression method byte, hence the 2. "Linear sRGB" has
    // 11 characters, so the deflated profile starts at offset 13.
    EXPECT_EQ(Inflate(Bytes(data.begin() + std::ptrdiff_t(name.size()) + 2, data.end()), profile.size()), profile);

    VF::PNGDecodeReport report;
    const Frame decoded = DecodeTagged(png, report);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(report.colorSource, VF::PNGColorSource::kICCP);
    EXPECT_EQ(decoded->GetColorSpace().ToGuid(), space.ToGuid());
}

// Chunk data of each colour chunk, made by hand.
Bytes CodePoints(std::uint8_t p, std::uint8_t t, std::uint8_t m = 0, std::uint8_t f = 1) {
    // The defaults are the RGB matrix and full range; tests override them to make chunks the
    // decoder has to refuse.
    return MakeChunk("cICP", {p, t, m, f});
}
Bytes ProfileChunk(const Bytes& profile) {
    // The first zero ends the profile name and the second is the compression method, deflate.
    return MakeChunk("iCCP", Concat({Text("embedded"), {0, 0}, Deflate(profile)}));
}
// The single byte is the rendering intent; valid ones run from 0 to 3, which is why a test below
// uses 4.
Bytes SRGBChunk() { return MakeChunk("sRGB", {0}); }
// Gamma is stored in units of 1/100000, so 45455 stands for 0.45455.
Bytes GammaChunk(std::uint32_t gamma) { return MakeChunk("gAMA", BigEndian(gamma)); }
// ITU-R BT.709 primaries and the D65 white, in units of 1/100000.
Bytes BT709Chromaticities() {
    Bytes data;
    // PNG's order is white, red, green, blue, with x before y: 31270 and 32900 are the white point
    // 0.3127, 0.3290.
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        data = Concat({data, BigEndian(v)});
    return MakeChunk("cHRM", data);
}

Bytes WithChunks(std::initializer_list<Bytes> chunks) {
    Bytes png = WritePNG(Ramp(4, 2, kRGB, 8));
    // Every chunk goes in directly before IDAT, so the chunks end up in the file in the order of
    // the list.
    for (const Bytes& chunk : chunks) png = InsertBefore(png, "IDAT", chunk);
    return png;
}

TEST(PNGColorChunks, TheFirstUsableChunkInOrderOfPrecedenceDecides) {
    const Bytes profile = LinearSRGBProfile();
    const Bytes pq = CodePoints(9, 16);
    // File order must not matter: in the first row cICP comes last and still wins. A warning is
    // expected where a chunk cannot be used, not where a valid one is merely outranked. gAMA alone
    // counts as unusable, since without chromaticities it does not describe a colour space.
    const struct Case {
        const char* name;
        Bytes png;
        VF::PNGColorSource source;
        bool warned;
    } cases[] = {
        {"all four", WithChunks({ProfileChunk(profile), SRGBChunk(), GammaChunk(45455), BT709Chromaticities(), pq}),
         VF::PNGColorSource::kCICP, false},
        {"iCCP and sRGB", WithChunks({SRGBChunk(), ProfileChunk(profile)}), VF::PNGColorSource::kICCP, false},
        {"sRGB, gAMA and cHRM", WithChunks({GammaChunk(45455), BT709Chromaticities(), SRGBChunk()}),
         VF::PNGColorSource::kSRGB, false},
        {"gAMA and cHRM", WithChunks({GammaChunk(45455), BT709Chromaticities()}), VF::PNGColorSource::kGAMAcHRM, false},
        {"none", WithChunks({}), VF::PNGColorSource::kDefault, false},
        {"gAMA alone", WithChunks({GammaChunk(45455)}), VF::PNGColorSource::kDefault, true},
        {"cICP short", WithChunks({SRGBChunk(), MakeChunk("cICP", {9, 16, 0})}), VF::PNGColorSource::kSRGB, true},
        {"cICP long", WithChunks({SRGBChunk(), MakeChunk("cICP", {9, 16, 0, 1, 0})}), VF::PNGColorSource::kSRGB, true},
        {"cICP unknown primaries", WithChunks({ProfileChunk(profile), CodePoints(99, 16)}), VF::PNGColorSource::kICCP,
         true},
        {"cICP unknown transfer", WithChunks({SRGBChunk(), CodePoints(9, 200)}), VF::PNGColorSource::kSRGB, true},
        {"cICP with a YUV matrix", WithChunks({SRGBChunk(), CodePoints(9, 16, 9)}), VF::PNGColorSource::kSRGB, true},
        {"cICP range flag 2", WithChunks({SRGBChunk(), CodePoints(9, 16, 0, 2)}), VF::PNGColorSource::kSRGB, true},
        {"sRGB intent 4", WithChunks({MakeChunk("sRGB", {4})}), VF::PNGColorSource::kDefault, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VF::PNGDecodeReport report;
        const Frame decoded = DecodeTagged(c.png, report);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(report.colorSource, c.source);
        // Checked in both directions, so a needless warning fails the test as much as a missing
        // one.
        EXPECT_EQ(!report.warnings.empty(), c.warned);
        EXPECT_FALSE(report.unusableProfile);
        const zel::ColorSpace space = decoded->GetColorSpace();
        // The report could name the right source while the frame carries another space, so the
        // frame's own space is checked too.
        switch (c.source) {
            case VF::PNGColorSource::kCICP:
                EXPECT_EQ(space.identifier, "BT.2100 PQ RGB Full");
                break;
            case VF::PNGColorSource::kICCP:
                EXPECT_EQ(FromMemory(*space.iccProfile), profile);
                break;
            case VF::PNGColorSource::kSRGB:
                EXPECT_EQ(space.identifier, "sRGB");
                break;
            case VF::PNGColorSource::kGAMAcHRM:
                EXPECT_TRUE(space.IsICC());
                break;
            case VF::PNGColorSource::kDefault:
                // With no usable chunk the frame gets the working space OR709, not sRGB.
                EXPECT_EQ(space.ToGuid(), zel::WorkingSpace::OR709().ToGuid());
                break;
        }
    }
}

TEST(PNGColorChunks, AChunkFailingItsCRCIsPassedOver) {
    Bytes chunk = CodePoints(9, 16);
    // The last byte of a chunk belongs to its CRC, so the code points stay valid and the checksum
    // alone is wrong. The sRGB chunk is there to take over.
    chunk.back() ^= 1;
    VF::PNGDecodeReport report;
    ASSERT_FALSE(DecodeTagged(WithChunks({SRGBChunk(), chunk}), report).empty());
    EXPECT_EQ(report.colorSource, VF::PNGColorSource::kSRGB);
    EXPECT_FALSE(report.warnings.empty());
}

// gAMA 1.0 with BT.709 chromaticities is the linear BT.709 profile; gAMA 0.45455 is not.
TEST(PNGColorChunks, GammaAndChromaticitiesBuildTheirProfile) {
    const Bytes linear = LinearSRGBProfile();
    const zel::ColorSpace reference = zel::ColorSpace::ICC(linear.data(), linear.size(), "linear");
    const struct Case {
        std::uint32_t gamma;
        bool linear;
    } cases[] = {{100000, true}, {45455, false}};
    for (const Case& c : cases) {
        VF::PNGDecodeReport report;
        const Frame decoded = DecodeTagged(WithChunks({GammaChunk(c.gamma), BT709Chromaticities()}), report);
        ASSERT_FALSE(decoded.empty());
        ASSERT_EQ(report.colorSource, VF::PNGColorSource::kGAMAcHRM);
        // The result has to equal the flag, so the test also fails if gamma were ignored and both
        // files came out linear.
        EXPECT_EQ(CSC::AreColorSpacesEquivalent(decoded->GetColorSpace(), reference, zel::kPixelFormat_BGRX_4444_8u,
                                                zel::kPixelFormat_BGRX_4444_8u, zel::kMatchColorSpace_All),
                  c.linear)
            << c.gamma;
    }
    VF::PNGDecodeReport report;
    // A gamma of 0 cannot be turned into a curve, so the pair is dropped with a warning although
    // the chromaticities are good.
    ASSERT_FALSE(DecodeTagged(WithChunks({GammaChunk(0), BT709Chromaticities()}), report).empty());
    EXPECT_EQ(report.colorSource, VF::PNGColorSource::kDefault);
    EXPECT_FALSE(report.warnings.empty());
}

TEST(PNGColorChunks, AnUnusableProfileIsReportedAndTheNextRuleDecides) {
    // Each row breaks at a different step: data that inflates but is no profile, data that does
    // not inflate, a missing end of the name, and a compression method other than 0 in front of an
    // otherwise good profile.
    const struct Case {
        const char* name;
        Bytes chunk;
    } cases[] = {
        {"not a profile", ProfileChunk(Text("no profile here, only text long enough to look like one"))},
        {"not deflated", MakeChunk("iCCP", Concat({Text("name"), {0, 0}, Text("plain bytes")}))},
        {"no name", MakeChunk("iCCP", Text("no NUL anywhere"))},
        {"other compression", MakeChunk("iCCP", Concat({Text("name"), {0, 1}, Deflate(LinearSRGBProfile())}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VF::PNGDecodeReport report;
        const Frame decoded = DecodeTagged(WithChunks({SRGBChunk(), c.chunk}), report);
        ASSERT_FALSE(decoded.empty());
        // The flag is set apart from the warnings, so a caller can tell a bad profile from other
        // damage. In the precedence test above it stays false even where other chunks are refused.
        EXPECT_TRUE(report.unusableProfile);
        EXPECT_EQ(report.colorSource, VF::PNGColorSource::kSRGB);
        EXPECT_FALSE(report.warnings.empty());
    }
}

TEST(PNGColorChunks, HDRMetadataIsWrittenInItsUnitsAndReadBack) {
    VF::PNGEncodeOptions options;
    // ITU-R BT.2020 primaries, D65, a 1000 cd/m2 display down to 0.0001.
    options.masteringDisplay =
        VF::PNGMasteringDisplay{{{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}}, {0.3127, 0.3290}, 1000.0, 0.0001};
    // Both levels are whole numbers of 0.0001 units, so the round trip loses nothing and the
    // values read back can be compared as doubles.
    options.contentLightLevel = VF::PNGContentLightLevel{612.35, 123.45};
    const Bytes png = EncodeTagged(FrameIn(Named("BT.2100 PQ RGB Full")), options);
    const std::vector<Chunk> chunks = ListChunks(png);
    const std::optional<Chunk> display = FindChunk(chunks, "mDCV"), level = FindChunk(chunks, "cLLI");
    // Stops the test here if either chunk is missing, since both are dereferenced below.
    ASSERT_TRUE(display && level);
    EXPECT_LT(Position(chunks, "mDCV"), Position(chunks, "IDAT"));
    EXPECT_LT(Position(chunks, "cLLI"), Position(chunks, "IDAT"));
    // x 0.708 is 35400 units of 0.00002; 1000 cd/m2 is 10^7 units of 0.0001.
    EXPECT_EQ(ChunkData(png, *display),
              Concat({{0x8A, 0x48, 0x39, 0x08, 0x21, 0x34, 0x9B, 0xAA, 0x19, 0x96, 0x08, 0xFC, 0x3D, 0x13, 0x40, 0x42},
                      BigEndian(10000000),
                      BigEndian(1)}));
    // 612.35 cd/m2 divided by 0.0001 is 6123500, and 123.45 gives 1234500; MaxCLL comes first.
    EXPECT_EQ(ChunkData(png, *level), Concat({BigEndian(6123500), BigEndian(1234500)}));

    VF::PNGDecodeReport report;
    ASSERT_FALSE(DecodeTagged(png, report).empty());
    ASSERT_TRUE(report.masteringDisplay && report.contentLightLevel);
    // Index [1][1] is the y of green, written above as 0x9BAA, which is 39850 units of 0.00002, or
    // 0.797.
    EXPECT_DOUBLE_EQ(report.masteringDisplay->primaries[1][1], 0.797);
    EXPECT_DOUBLE_EQ(report.masteringDisplay->maxLuminance, 1000.0);
    EXPECT_DOUBLE_EQ(report.masteringDisplay->minLuminance, 0.0001);
    EXPECT_DOUBLE_EQ(report.contentLightLevel->maxCLL, 612.35);
    EXPECT_DOUBLE_EQ(report.contentLightLevel->maxFALL, 123.45);
}

TEST(PNGColorChunks, DamagedHDRMetadataIsPassedOverWithAWarning) {
    // A full mDCV is 24 bytes: 16 of chromaticities, then 4 each for the maximum and minimum
    // luminance. The short and long rows are therefore 23 and 25 bytes. For cLLI the right length
    // is 8, so 7 and 9 are tried.
    const Bytes display = Concat({Bytes(16, 0x10), BigEndian(10000000), BigEndian(1)});
    const struct Case {
        const char* name;
        Bytes chunk;
    } cases[] = {
        {"mDCV short", MakeChunk("mDCV", Bytes(display.begin(), display.end() - 1))},
        {"mDCV long", MakeChunk("mDCV", Concat({display, {0}}))},
        {"mDCV minimum above maximum", MakeChunk("mDCV", Concat({Bytes(16, 0x10), BigEndian(1), BigEndian(2)}))},
        {"cLLI short", MakeChunk("cLLI", Bytes(7, 1))},
        {"cLLI long", MakeChunk("cLLI", Bytes(9, 1))},
        {"cLLI MaxFALL above MaxCLL", MakeChunk("cLLI", Concat({BigEndian(10), BigEndian(20)}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VF::PNGDecodeReport report;
        // The valid cICP shows that damaged metadata does not disturb the choice of colour space.
        const Frame decoded = DecodeTagged(WithChunks({CodePoints(9, 16), c.chunk}), report);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(report.colorSource, VF::PNGColorSource::kCICP);
        EXPECT_FALSE(report.masteringDisplay);
        EXPECT_FALSE(report.contentLightLevel);
        // Exactly one warning: the damaged chunk is reported once, and the good cICP adds none.
        EXPECT_EQ(report.warnings.size(), 1u);
    }
}

}  // namespace
