// SPDX-License-Identifier: BSD-3-Clause
// csc with image files that keep what the conversion made: the output's depth, its colour tags read
// back without --from, ΔE ITP across two colour spaces, and files other programs open as written.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CSC/CSC.h"
#include "framelibrary.h"
#include "support/png_test_files.h"
#include "support/scratch_directory.h"
#include "tool_run.h"

namespace {

using pngtest::Bytes;
using tool_run::Csc;
using tool_run::ToolRun;

// Runs the csc tool on small image files and checks its exit status, its messages and the files it
// leaves. The helpers build PNG files in memory, with or without a colour chunk, and compute the
// codes a conversion should give by calling the library directly. Each test works in its own
// scratch directory, and later steps read what earlier steps wrote there, so the order inside a
// test matters. Expected values come from the library, from chunk bytes or from other programs. A
// file that cannot be opened reads as empty bytes, so a missing output shows up in the checks that
// follow.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a shell command prints on stdout.
std::string Output(const std::string& command) {
    std::string text;
    // A pipe that cannot be opened gives the same empty text as a command that prints nothing. The
    // exit status is dropped, so callers can judge by the text alone.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Appending by count keeps zero bytes and short reads intact; a count of 0 ends the loop
        // at end of file or on an error.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// A 16-bit R G B PNG of width x 1 pixels, with the chunk (if any) before its image data.
pngtest::Image SixteenBitRamp(int width) {
    pngtest::Image image;
    image.width = width;
    image.colorType = pngtest::kRGB;
    image.bitDepth = 16;
    for (int x = 0; x < width; ++x) {
        // Runs from 0 to 65535 inclusive, so width must be at least 2 or the division is by zero.
        // With width 257, x = 128 gives v = 32767, and the pixel is 32767, 32768, 10922. The
        // 64-bit product keeps large widths from overflowing.
        const auto v = std::uint16_t(std::int64_t(x) * 65535 / (width - 1));
        image.samples.insert(image.samples.end(), {v, std::uint16_t(65535 - v), std::uint16_t(v / 3)});
    }
    // The pixel a 16-bit file lost to its high byte: 16-bit BT.2020 linear (224, 0, 0).
    image.samples.insert(image.samples.end(), {224, 0, 0});
    // Raised only now because the ramp's loop and divisor need the width without the extra pixel.
    // That pixel's red is therefore sample 3 * width, counted with the width passed in.
    image.width += 1;
    return image;
}

// An empty chunk leaves the file untagged. PNG wants cICP and iCCP ahead of the image data, hence
// the place before IDAT.
Bytes Tagged(const pngtest::Image& image, const Bytes& chunk) {
    const Bytes png = pngtest::WritePNG(image);
    return chunk.empty() ? png : pngtest::InsertBefore(png, "IDAT", chunk);
}

// The last two bytes are fixed: matrix 0, which cICP requires for RGB, and 1 for full range.
Bytes CodePoints(std::uint8_t primaries, std::uint8_t transfer) {
    return pngtest::MakeChunk("cICP", {primaries, transfer, 0, 1});
}

zel::ColorSpace Named(const std::string& name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(name), false);
}

// The image's 16-bit codes converted in float by the library, each rounded once: what a converted
// 16-bit file must hold to within one code.
std::vector<int> ReferenceCodes(const pngtest::Image& image, const zel::ColorSpace& from, const zel::ColorSpace& to) {
    zel::InterfaceRef<zel::IVideoFrame> frame;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a vector.
    EXPECT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, image.width, 1, {1, 1}, from, false, false),
              0);
    auto* pixels = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    for (int x = 0; x < image.width; ++x) {
        // Samples are in R G B order and the frame in B G R A, so channel c goes to slot 2 - c:
        // the red of pixel 1 lands at index 6.
        for (int c = 0; c < 3; ++c) pixels[4 * x + 2 - c] = image.samples[std::size_t(3 * x + c)] / 65535.0f;
        pixels[4 * x + 3] = 1.0f;
    }
    EXPECT_EQ(CSC::ConvertFrame(frame, from, zel::kPixelFormat_BGRA_4444_32f, to, zel::kPixelFormat_BGRA_4444_32f,
                                zel::ColorManagementSettings()),
              0);
    // The conversion is handed the frame reference itself, so the address is fetched again instead
    // of relying on the one from before the call.
    pixels = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    std::vector<int> codes;
    // Values outside 0 to 1, such as the negative green of a saturated BT.2020 red in BT.709, are
    // clamped before scaling, and lround then rounds once: 0.5 becomes 32768. Codes come out in R
    // G B order without alpha, to line up with the samples of a PNG.
    for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c)
            codes.push_back(int(std::lround(std::fmin(1.0, std::fmax(0.0, pixels[4 * x + 2 - c])) * 65535.0)));
    return codes;
}

double JSONNumber(const std::string& json, const std::string& key) {
    // Searching with both quotes and the colon keeps a key from matching inside a longer one. Only
    // the first occurrence counts.
    const std::size_t at = json.find("\"" + key + "\":");
    // The 3 skips the two quotes and the colon, and strtod skips any space after them. A missing
    // key gives NAN, which fails every less-than check, so an absent number cannot pass as a small
    // one.
    return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// 16-bit files: a copy into an equivalent colour space gives every code back, and conversions land
// within one code of the float conversion rounded once.
TEST(CscImageFiles, SixteenBitFilesStaySixteenBits) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const pngtest::Image ramp = SixteenBitRamp(257);
    const std::string plain = scratch.Write("plain.png", pngtest::WritePNG(ramp));
    const std::string copy = scratch.Path("copy.png");
    // No --depth is given, so the 16 bits have to carry over from the input.
    ASSERT_EQ(Csc({"convert", plain, copy, "--to", "BT.709 RGB Full"}).status, 0);
    const pngtest::Image copied = pngtest::ReadPNG(ReadBytes(copy));
    EXPECT_EQ(copied.bitDepth, 16);
    EXPECT_EQ(copied.samples, ramp.samples);

    const Bytes profile = pngtest::LinearSRGBProfile();
    pngtest::Image profiled = ramp;
    profiled.iccName = "linear";
    profiled.iccProfile = profile;
    // The from member goes only into the reference and is never passed to csc: the tool has to
    // find the source colour space in the file's own chunk. The target appears twice, as command
    // line text and as the library's colour space.
    const struct Case {
        const char* name;
        Bytes png;
        zel::ColorSpace from;
        std::string to;
        zel::ColorSpace toSpace;
    } cases[] = {
        {"BT.2020 linear to BT.709", Tagged(ramp, CodePoints(9, 8)), Named("BT.2020 Linear RGB Full"),
         "BT.709 RGB Full", Named("BT.709 RGB Full")},
        {"PQ to BT.709", Tagged(ramp, CodePoints(9, 16)), Named("BT.2100 PQ RGB Full"), "BT.709 RGB Full",
         Named("BT.709 RGB Full")},
        {"ICC to ICC", pngtest::WritePNG(profiled), zel::ColorSpace::ICC(profile.data(), profile.size(), "linear"),
         "icc-equivalent:Image P3", *CSC::ICCEquivalentColorSpaceForColorSpace(Named("Image P3"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are reused by each case; the status is asserted before out.png is read, so a
        // failed run is not judged by the previous case's file.
        const std::string in = scratch.Write("in.png", c.png), out = scratch.Path("out.png");
        const ToolRun run = Csc({"convert", in, out, "--to", c.to, "--depth", "16"});
        ASSERT_EQ(run.status, 0) << run.err;
        const pngtest::Image converted = pngtest::ReadPNG(ReadBytes(out));
        ASSERT_EQ(converted.bitDepth, 16);
        const std::vector<int> reference = ReferenceCodes(ramp, c.from, c.toSpace);
        // The sizes must agree before the loop indexes both vectors.
        ASSERT_EQ(converted.samples.size(), reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i)
            ASSERT_LE(std::abs(int(converted.samples[i]) - reference[i]), 1) << "sample " << i;
        // The pixel 8 bits lost: linear 224 / 65535 of red is BT.709 red well above black.
        if (c.from.identifier == "BT.2020 Linear RGB Full") {
            // Sample 771 is the red of the pixel appended after the 257 ramp pixels. The high byte
            // of 224 is 0, so a path through 8 bits would give black here.
            EXPECT_GT(converted.samples[3 * 257], 1000);
        }
    }
}

TEST(CscImageFiles, TagsAreWrittenAndReadBackWithoutFrom) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string sample = scratch.Path("sample.png");
    // The macros are string literals that join into one shell command; a result of 0 means the
    // sample maker ran and succeeded.
    ASSERT_EQ(std::system(("'" CSC_MAKE_SAMPLE_PATH "' '" CSC_SAMPLES_DIR "/colour-bars.txt' " + sample).c_str()), 0);
    // No case passes --depth, so bitDepth is what the target alone leads to: 16 for PQ and HLG, 8
    // for the others. The codes are the four cICP bytes: primaries, transfer, matrix and range.
    const struct Case {
        const char* to;
        Bytes codes;
        bool hdr;
        int bitDepth;
    } cases[] = {
        {"BT.2100 PQ RGB Full", {9, 16, 0, 1}, true, 16}, {"BT.2100 HLG RGB Full", {9, 18, 0, 1}, true, 16},
        {"BT.709 RGB Full", {1, 1, 0, 1}, false, 8},      {"BT.2020 RGB Full", {9, 14, 0, 1}, false, 8},
        {"Image P3", {12, 13, 0, 1}, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string out = scratch.Path("out.png"), back = scratch.Path("back.png");
        ASSERT_EQ(Csc({"convert", sample, out, "--to", c.to}).status, 0);
        const Bytes png = ReadBytes(out);
        const std::vector<pngtest::Chunk> chunks = pngtest::ListChunks(png);
        const auto cicp = pngtest::FindChunk(chunks, "cICP");
        // Asserted because the optional is dereferenced next.
        ASSERT_TRUE(cicp);
        EXPECT_EQ(pngtest::ChunkData(png, *cicp), c.codes);
        // Compared as presence, so the SDR files must lack the HDR metadata chunks just as the HDR
        // files must have them.
        EXPECT_EQ(bool(pngtest::FindChunk(chunks, "mDCV")), c.hdr);
        EXPECT_EQ(bool(pngtest::FindChunk(chunks, "cLLI")), c.hdr);
        EXPECT_EQ(pngtest::ReadPNG(png).bitDepth, c.bitDepth);

        const ToolRun info = Csc({"info", out});
        EXPECT_NE(info.out.find("decided by    cICP chunk"), std::string::npos) << info.out;
        // Back to BT.709 with no --from: the file says what it is.
        ASSERT_EQ(Csc({"convert", out, back, "--to", "BT.709 RGB Full"}).status, 0);
        const ToolRun delta = Csc({"delta-itp", sample, back, "--json"});
        ASSERT_EQ(delta.status, 0) << delta.err;
        // The 8-bit outputs get the wider limit because their coarser rounding adds to the
        // difference.
        EXPECT_LT(JSONNumber(delta.out, "mean"), c.bitDepth == 16 ? 0.02 : 0.6) << delta.out;
    }
}

// ITU-R BT.2124: an SDR render and its PQ grade compared as they look, near 0; the same pair with
// the grade read as BT.709 (no tag to say otherwise) is refused rather than measured as 72.
TEST(CscImageFiles, DeltaITPAcrossTwoColorSpaces) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string sample = scratch.Path("sample.png"), pq = scratch.Path("pq.png");
    ASSERT_EQ(std::system(("'" CSC_MAKE_SAMPLE_PATH "' '" CSC_SAMPLES_DIR "/colour-bars.txt' " + sample).c_str()), 0);
    ASSERT_EQ(Csc({"convert", sample, pq, "--to", "BT.2100 PQ RGB Full"}).status, 0);
    // Neither colour space is named, so the PQ side is known only from its cICP chunk.
    const ToolRun tagged = Csc({"delta-itp", sample, pq, "--json"});
    ASSERT_EQ(tagged.status, 0) << tagged.err;
    EXPECT_LT(JSONNumber(tagged.out, "mean"), 0.02) << tagged.out;

    // The pixels and the other chunks stay as they were; only cICP goes. The refusal below thus
    // also shows that HDR metadata left in the file does not count as a colour tag.
    pngtest::Bytes untaggedBytes = pngtest::ReplaceChunk(ReadBytes(pq), "cICP", {});
    const std::string untagged = scratch.Write("untagged.png", untaggedBytes);
    const ToolRun refused = Csc({"delta-itp", sample, untagged});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(untagged + " has no colour tag"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--from-b"), std::string::npos) << refused.err;
    // Naming the second image's colour space stands in for the lost tag, so the same limit as for
    // the tagged file applies.
    const ToolRun given = Csc({"delta-itp", sample, untagged, "--from-b", "BT.2100 PQ RGB Full", "--json"});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_LT(JSONNumber(given.out, "mean"), 0.02) << given.out;
}

TEST(CscImageFiles, AnICCOutputEmbedsTheProfileGiven) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const Bytes profile = pngtest::LinearSRGBProfile();
    const std::string path = scratch.Write("linear.icc", profile);
    const std::string in = scratch.Write("in.png", pngtest::WritePNG(pngtest::Ramp(8, 2, pngtest::kRGB, 8)));
    for (const char* name : {"out.png", "out.tif"}) {
        const std::string out = scratch.Path(name);
        ASSERT_EQ(Csc({"convert", in, out, "--to", "icc:" + path}).status, 0) << name;
        const ToolRun info = Csc({"info", out});
        EXPECT_NE(info.out.find("colour space  embedded ICC profile"), std::string::npos) << info.out;
    }
    // Still the PNG from the loop, since the TIFF was written under another name.
    const Bytes png = ReadBytes(scratch.Path("out.png"));
    const auto iccp = pngtest::FindChunk(pngtest::ListChunks(png), "iCCP");
    ASSERT_TRUE(iccp);
    const Bytes data = pngtest::ChunkData(png, *iccp);
    // An iCCP chunk holds a name, a zero byte, one compression method byte and then the zlib
    // stream. The profile therefore starts two bytes after the zero: with a three-letter name, the
    // zero is at 3 and the stream at 5.
    const auto nul = std::find(data.begin(), data.end(), 0);
    ASSERT_NE(nul, data.end());
    // Compared byte for byte, so a profile that was rebuilt or merely equivalent would not pass.
    EXPECT_EQ(pngtest::Inflate(Bytes(nul + 2, data.end()), profile.size()), profile);
}

TEST(CscImageFiles, AnUnusableEmbeddedProfileIsAnErrorUnlessFromSaysWhatToUse) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    // The chunk itself is well formed, with a name, its zero byte, method 0 and a valid zlib
    // stream. Only the inflated content is no profile, so the refusal comes from the profile and
    // not from a damaged PNG.
    const Bytes bad = pngtest::MakeChunk(
        "iCCP",
        pngtest::Concat({pngtest::Text("broken"), {0, 0}, pngtest::Deflate(pngtest::Text("no profile at all"))}));
    const std::string in = scratch.Write("broken.png", Tagged(pngtest::Ramp(4, 2, pngtest::kRGB, 8), bad));
    const std::string out = scratch.Path("out.png");
    const ToolRun refused = Csc({"convert", in, out, "--to", "BT.2020 RGB Full"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(in + " embeds an ICC profile that cannot be used"), std::string::npos) << refused.err;
    // Has to come before the next conversion, which succeeds and writes this same path.
    EXPECT_FALSE(std::ifstream(out).good());
    EXPECT_EQ(Csc({"convert", in, out, "--to", "BT.2020 RGB Full", "--from", "sRGB"}).status, 0);
    const ToolRun info = Csc({"info", in});
    // Reporting on the file succeeds even though converting it without --from does not.
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("cannot use it"), std::string::npos) << info.out;
}

// The depths and tags the tool writes as other programs read them: ImageMagick, PIL and
// OpenImageIO's iinfo, where they are installed.
TEST(CscImageFiles, OtherReadersSeeTheDepthAndProfile) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string sample = scratch.Path("sample.png");
    ASSERT_EQ(std::system(("'" CSC_MAKE_SAMPLE_PATH "' '" CSC_SAMPLES_DIR "/colour-bars.txt' " + sample).c_str()), 0);
    const Bytes profile = pngtest::LinearSRGBProfile();
    const std::string icc = scratch.Write("linear.icc", profile);
    // A null depth skips the ImageMagick check, as for the OpenEXR file, whose pixel type is
    // checked after the loop. The profile flag marks the files whose embedded profile is compared.
    const struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* depth;  // ImageMagick's %z
        bool profile;
    } cases[] = {
        {"pq.png", {"--to", "BT.2100 PQ RGB Full"}, "16", false},
        {"p3.png", {"--to", "Image P3"}, "8", false},
        {"linear.tif", {"--to", "icc:" + icc, "--depth", "16"}, "16", true},
        {"linear.jpg", {"--to", "icc:" + icc}, "8", true},
        {"bt709.dpx", {"--to", "BT.709 RGB Full"}, "10", false},
        {"linear.exr", {"--to", "BT.2020 Linear RGB Full"}, nullptr, false},
    };
    // A reader that is not installed prints nothing here, and its checks are then skipped rather
    // than failed. The conversions themselves are checked either way.
    const bool magick = !Output("command -v identify").empty();
    const bool pil = Output("/usr/bin/python3 -c 'import PIL; print(1)' 2>/dev/null") == "1\n";
    const bool iinfo = !Output("command -v iinfo").empty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = scratch.Path(c.name);
        std::vector<std::string> arguments = {"convert", sample, out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = Csc(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        if (magick && c.depth) {
            EXPECT_EQ(Output("identify -format %z '" + out + "' 2>/dev/null"), c.depth);
        }
        if (pil && c.profile) {
            // Uses only single quotes, so that it fits between the double quotes of the shell
            // command. The profile is printed as hex to pass binary data as text, and a file
            // without one prints nothing.
            const std::string script =
                "import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                "sys.stdout.write(im.info.get('icc_profile', b'').hex())";
            const std::string hex = Output("/usr/bin/python3 -c \"" + script + "\" '" + out + "'");
            std::string expected;
            // Two lower-case digits for each byte, as Python's hex() writes them: 10 becomes 0a.
            // The third char of the buffer is for the terminating zero.
            for (const std::uint8_t b : profile) {
                char pair[3];
                std::snprintf(pair, sizeof pair, "%02x", b);
                expected += pair;
            }
            EXPECT_EQ(hex, expected);
        }
        if (iinfo) {
            EXPECT_NE(Output("iinfo '" + out + "'").find(std::string(" 512 x  192")), std::string::npos);
        }
    }
    if (iinfo) {
        // Placed after the loop because linear.exr is written by its last case.
        EXPECT_NE(Output("iinfo '" + scratch.Path("linear.exr") + "'").find("half openexr"), std::string::npos);
    }
}

// Without the OpenImageIO module beside libcsc (here libcsc alone in a folder of its own, found
// first), the tool starts and converts PNG files as ever, and the other formats say what is missing
// and where it was looked for.
TEST(CscImageFiles, WithoutTheImageModulePNGFilesStillConvert) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string sample = scratch.Path("sample.png"), exr = scratch.Path("sample.exr");
    ASSERT_EQ(std::system(("'" CSC_MAKE_SAMPLE_PATH "' '" CSC_SAMPLES_DIR "/colour-bars.txt' " + sample).c_str()), 0);
    // Made while the module can still be loaded, so that the later cases have a real OpenEXR file
    // to refuse.
    ASSERT_EQ(Csc({"convert", sample, exr, "--to", "BT.2020 Linear RGB Full"}).status, 0);
    const std::string withModule = scratch.Path("with-module.png");
    ASSERT_EQ(Csc({"convert", sample, withModule, "--to", "BT.2100 PQ RGB Full"}).status, 0);
    ASSERT_EQ(mkdir(scratch.Path("lib").c_str(), 0700), 0);
    // The link carries the library's soname because that is the name the dynamic loader looks for
    // in the folder.
    ASSERT_EQ(symlink(CSC_LIBRARY_PATH, scratch.Path("lib/" CSC_LIBRARY_SONAME).c_str()), 0);
    const std::vector<std::string> alone = {"LD_LIBRARY_PATH=" + scratch.Path("lib")};

    const std::string withoutModule = scratch.Path("without-module.png"), exrOut = scratch.Path("out.exr");
    // Cases with converts set must exit 0; the others must exit 1 with the full message.
    const struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool converts;
    } cases[] = {
        {"start-up", {"--version"}, true},
        {"PNG to PNG", {"convert", sample, withoutModule, "--to", "BT.2100 PQ RGB Full"}, true},
        {"PNG info", {"info", sample}, true},
        {"OpenEXR in", {"convert", exr, scratch.Path("from-exr.png"), "--to", "BT.709"}, false},
        {"OpenEXR out", {"convert", sample, exrOut, "--to", "BT.709"}, false},
        {"OpenEXR info", {"info", exr}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = Csc(c.arguments, alone);
        if (c.converts) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1) << run.err;
        // The path must be the one beside the link, which shows that the module is looked for next
        // to libcsc as it was found, not next to the file the link points to.
        for (const std::string& words :
             {std::string("files cannot be loaded"), scratch.Path("lib/csc/"), std::string("PNG files need no module")})
            EXPECT_NE(run.err.find(words), std::string::npos) << run.err;
    }
    // The PNG to PNG case above wrote the first file. Equal bytes mean the missing module changes
    // nothing in PNG output.
    EXPECT_EQ(ReadBytes(withoutModule), ReadBytes(withModule));
    EXPECT_FALSE(std::filesystem::exists(exrOut));
}

}  // namespace
