// SPDX-License-Identifier: BSD-3-Clause
// PNG files band by band: a picture read, converted and written a band at a time is byte for byte
// the file the whole-frame functions make of it (every decoded format, both depths, libpng's
// deflate and the parallel one across many deflate bands, cLLI measured over the bands), and the
// reader fails where DecodeImageFile fails, with its codes and messages.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "CSC/CSC.h"
#include "CSC/ImageBands.h"
#include "CSC/ImageFiles.h"
#include "framelibrary.h"
#include "support/png_test_files.h"

namespace {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using pngtest::Bytes;

zel::ColorSpace Named(const char* name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(name)), false);
}

// A ramp whose lower rows are noise, so that every filter wins somewhere and deflate bands differ.
Bytes PatternPNG(int width, int height, int colorType, int bitDepth) {
    // The samples start as a ramp, and the loop below overwrites the second half of them, which
    // are the lower rows.
    pngtest::Image image = pngtest::Ramp(width, height, colorType, bitDepth);
    // 2 bits give 3 and 16 bits give 65535, so the remainder taken below covers the full range and
    // stays valid as an index into a palette of that depth.
    const std::uint32_t largest = (1u << bitDepth) - 1;  // a sample's, or a palette index's
    // A fixed, non-zero start makes each call produce the same picture. Zero would stay zero
    // through the shifts and exclusive-ors, and the noise would be flat.
    std::uint32_t noise = 2463534242u;
    const std::size_t half = image.samples.size() / 2;
    for (std::size_t i = half; i < image.samples.size(); ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        image.samples[i] = std::uint16_t(noise % (largest + 1));
    }
    // Four alphas serve the four indices of a 2-bit palette, with fully clear, partly clear and
    // opaque entries among them.
    if (colorType == pngtest::kPalette) image.paletteAlpha = {0, 128, 255, 7};
    return pngtest::WritePNG(image);
}

// The frame's pixels under another colour space, as a frame converted in place is written.
Frame Relabelled(const Frame& frame, const zel::ColorSpace& colorSpace) {
    // When the colour space already matches, the caller gets another reference to the same frame
    // and not a copy.
    if (frame->GetColorSpace().SameAs(colorSpace)) return frame;
    const zel::Rect bounds = frame->GetBounds();
    Frame relabelled;
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns one.
    EXPECT_EQ(VF::CreateVideoFrame(relabelled, frame->GetPixelType(), bounds.width, bounds.height,
                                   frame->GetPixelAspectRatio(), colorSpace, false, false),
              0);
    const auto from = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto to = relabelled.Query<zel::IVideoFrameMemoryAccess>();
    // One copy of the whole memory relies on both frames having the same layout. They share pixel
    // type, width and height, and only the colour space differs.
    std::memcpy(to->GetBaseAddress(), from->GetBaseAddress(), from->GetDataSize());
    return relabelled;
}

struct Conversion {
    zel::ColorSpace to;
    CSC::ImageWriteOptions write;  // depth and PNG settings
    CSC::ConversionOptions options;
};

// The format a conversion works in: the decoded 8-bit one for 8-bit outputs of 8-bit inputs.
zel::PixelFormat WorkingFormat(zel::PixelFormat decoded, const Conversion& c) {
    // Wider output works in float so that the result is not rounded to 8 bits before it is
    // written. Float input stays float even for an 8-bit file, and is then rounded only by the
    // encoder.
    return c.write.depth == CSC::ImageSampleDepth::k8 && decoded != zel::kPixelFormat_BGRA_4444_32f
               ? decoded
               : zel::kPixelFormat_BGRA_4444_32f;
}

// Both paths take their options from here, so a difference between the files comes from the
// banding. The content light level is left out, because the two paths learn it at different times.
CSC::ImageWriteOptions Written(const Conversion& c, const CSC::ImageFileInfo& info) {
    CSC::ImageWriteOptions write = c.write;
    write.format = CSC::ImageFileFormat::kPNG;
    write.alpha = info.hasAlpha;
    write.masteringDisplay = CSC::MasteringDisplayFor(c.to);
    return write;
}

Bytes ConvertWhole(const Bytes& png, const Conversion& c) {
    Frame frame;
    CSC::ImageFileInfo info;
    std::string error;
    EXPECT_EQ(CSC::DecodeImageFile(pngtest::ToMemory(png), "in.png", {}, frame, info, error), 0) << error;
    // Ends here after a failed decode, since the next lines use the frame. The empty result is
    // caught by the callers' check that the whole file is not empty.
    if (frame.empty()) return {};
    // Colour space and format are read before the conversion, which replaces or rewrites the frame
    // they describe.
    const zel::ColorSpace from = frame->GetColorSpace();
    const zel::PixelFormat decoded = frame->GetPixelType();
    EXPECT_EQ(CSC::ConvertAnyToAny(frame, from, decoded, c.to, WorkingFormat(decoded, c), {}, c.options), 0);
    // Must come before the light level is measured: ContentLightLevel is given only the frame and
    // has no other source for the colour space of its pixels.
    frame = Relabelled(frame, c.to);
    CSC::ImageWriteOptions write = Written(c, info);
    write.contentLightLevel = CSC::ContentLightLevel(frame);
    std::shared_ptr<zel::RecycledMemory> bytes;
    EXPECT_EQ(CSC::EncodeImageFile("out.png", frame, write, bytes, error), 0) << error;
    return bytes ? pngtest::FromMemory(*bytes) : Bytes();
}

Bytes ConvertInBands(const Bytes& png, const Conversion& c, int bandRows) {
    CSC::ImageBandReader reader;
    CSC::ImageFileInfo info;
    std::string error;
    EXPECT_EQ(reader.Open(pngtest::ToMemory(png), "in.png", {}, info, error), 0) << error;
    CSC::ImageBandWriter writer;
    EXPECT_EQ(writer.Open("out.png", reader.Width(), reader.Height(), reader.PixelAspectRatio(), c.to, Written(c, info),
                          error),
              0)
        << error;
    // The meter is told the target colour space itself, so the bands need no relabelling. It
    // gathers over all bands what ContentLightLevel finds in one frame.
    CSC::ContentLightLevelMeter meter(c.to);
    const zel::PixelFormat format = WorkingFormat(reader.Format(), c);
    Frame band;
    while (reader.RowsLeft() > 0) {
        // The last band takes what is left: 75 rows read 7 at a time make ten full bands and one
        // of 5.
        EXPECT_EQ(reader.ReadBand(std::min(bandRows, reader.RowsLeft()), band, error), 0) << error;
        // The conversion gets its own reference to work on, and band remains the one handed to the
        // next ReadBand.
        Frame converted = band;
        EXPECT_EQ(CSC::ConvertAnyToAny(converted, reader.ColorSpace(), reader.Format(), c.to, format, {}, c.options),
                  0);
        EXPECT_TRUE(meter.Add(converted));
        EXPECT_EQ(writer.WriteBand(converted, error), 0) << error;
        // Leaves at the first failure. A read that failed without using up rows would otherwise
        // keep the loop going for ever.
        if (::testing::Test::HasFailure()) return {};
    }
    // Reading the last row does not end the file. Damage after the image data can still turn up
    // here.
    EXPECT_EQ(reader.Finish(error), 0) << error;
    std::shared_ptr<zel::RecycledMemory> bytes;
    // The light level is known only after the last band is measured, so it goes in at the end,
    // where the whole-frame path sets it before encoding.
    EXPECT_EQ(writer.Finish(meter.Result(), bytes, error), 0) << error;
    return bytes ? pngtest::FromMemory(*bytes) : Bytes();
}

// bandRows and deflateBandRows are independent. The first case converts 7 rows at a time while
// deflate works on 3, so the borders of the two kinds of band mostly fall on different rows, and
// the file must not depend on either.
struct BandCase {
    const char* name;
    int width, height, colorType, bitDepth;
    const char* to;
    CSC::ImageSampleDepth depth;
    bool parallel;
    int deflateBandRows;  // 0: automatic
    int threads;
    int bandRows;  // read and converted at once
    VF::PNGCompression compression = VF::PNGCompression::kDefault;
};

TEST(ImageBands, BandsMakeTheFileTheWholeFrameMakes) {
    using D = CSC::ImageSampleDepth;
    using C = VF::PNGCompression;
    const BandCase cases[] = {
        {"8-bit R G B, many deflate bands", 61, 75, pngtest::kRGB, 8, "BT.2020 RGB Full", D::k8, true, 3, 4, 7},
        {"8-bit R G B A to 16-bit PQ (cLLI)", 40, 50, pngtest::kRGBA, 8, "BT.2100 PQ RGB Full", D::k16, true, 0, 2, 32},
        {"16-bit to 8 bits, libpng's deflate", 33, 41, pngtest::kRGB, 16, "BT.709 RGB Full", D::k8, false, 0, 0, 32,
         C::kBest},
        {"16-bit R G B A to HLG, libpng's deflate", 20, 70, pngtest::kRGBA, 16, "BT.2100 HLG RGB Full", D::k16, false,
         0, 0, 9},
        {"one-bit grey, one thread", 77, 30, pngtest::kGrey, 1, "sRGB", D::k8, true, 4, 1, 6},
        {"palette with tRNS", 25, 40, pngtest::kPalette, 2, "BT.2020 RGB Full", D::k8, true, 5, 3, 8},
        {"no conversion, fast", 50, 20, pngtest::kRGB, 8, "BT.709 RGB Full", D::k8, true, 2, 4, 3, C::kFast},
        // Rows of 12000 bytes: a deflate band's window holds the last three rows before it.
        {"wide rows", 4000, 20, pngtest::kRGB, 8, "BT.2020 RGB Full", D::k8, true, 2, 3, 5},
        {"wide 16-bit rows", 3000, 12, pngtest::kRGBA, 16, "BT.2100 PQ RGB Full", D::k16, true, 1, 4, 5},
        {"one row a band", 17, 13, pngtest::kRGB, 16, "BT.2100 PQ RGB Full", D::k16, true, 1, 4, 1},
        {"one row", 90, 1, pngtest::kRGBA, 8, "BT.2020 RGB Full", D::k8, true, 0, 4, 32},
        {"one column", 1, 90, pngtest::kRGB, 8, "BT.2020 RGB Full", D::k16, true, 7, 4, 32},
    };
    for (const BandCase& bc : cases) {
        SCOPED_TRACE(bc.name);
        const Bytes png = PatternPNG(bc.width, bc.height, bc.colorType, bc.bitDepth);
        Conversion c;
        c.to = Named(bc.to);
        c.write.depth = bc.depth;
        c.write.png.parallelDeflate = bc.parallel;
        c.write.png.deflateBandRows = bc.deflateBandRows;
        c.write.png.deflateThreads = bc.threads;
        c.write.png.compression = bc.compression;
        const Bytes whole = ConvertWhole(png, c);
        // Two empty results would compare equal, so a failure of both paths has to be stopped
        // before the comparison.
        ASSERT_FALSE(whole.empty());
        // Comparing inside EXPECT_TRUE keeps gtest from printing both files byte by byte when they
        // differ.
        EXPECT_TRUE(ConvertInBands(png, c, bc.bandRows) == whole) << "the files differ";
    }
}

// Tone mapping and the ICC engine work pixel by pixel too.
TEST(ImageBands, ToneMappedAndICCConversionsMakeTheSameFile) {
    const Bytes sixteen = PatternPNG(48, 37, pngtest::kRGB, 16);
    // The tone-mapping case needs a PQ file as input, so one is made first with the whole-frame
    // path.
    const Bytes pq = ConvertWhole(sixteen, Conversion{Named("BT.2100 PQ RGB Full"), {}, {}});
    Conversion toneMapped{Named("BT.709 RGB Full"), {}, {}};
    toneMapped.options.toneMapping = CSC::ToneMapping::kBT2390;
    toneMapped.options.sourcePeakLuminance = 4000.0f;
    toneMapped.write.png.parallelDeflate = true;
    const Bytes profile = pngtest::LinearSRGBProfile();
    Conversion icc{zel::ColorSpace::ICC(profile.data(), profile.size(), "linear"), {}, {}};
    icc.write.depth = CSC::ImageSampleDepth::k16;
    for (const auto& [name, input, c] :
         {std::tuple<const char*, Bytes, Conversion>{"tone map", pq, toneMapped}, {"ICC", sixteen, icc}}) {
        SCOPED_TRACE(name);
        const Bytes whole = ConvertWhole(input, c);
        ASSERT_FALSE(whole.empty());
        // 37 rows in bands of 10 end with a band of 7. Had tone mapping drawn on the content of
        // the picture around a pixel, the bands would give other values than the whole frame.
        EXPECT_TRUE(ConvertInBands(input, c, 10) == whole) << "the files differ";
    }
}

// Where the reader fails, DecodeImageFile fails with the same code and message, at whichever step
// the reader finds it; files not read band by band are left to DecodeImageFile.
TEST(ImageBands, TheReaderFailsWhereTheWholeFileFails) {
    const Bytes good = PatternPNG(30, 40, pngtest::kRGB, 8);
    const std::vector<pngtest::Chunk> chunks = pngtest::ListChunks(good);
    // The position of the image data serves twice: its end is where the file without IEND is cut,
    // and its bytes are shortened for cutData.
    const pngtest::Chunk idat = *pngtest::FindChunk(chunks, "IDAT");
    Bytes badEnd = good;
    badEnd.back() ^= 0xFF;  // IEND's CRC
    const Bytes noEnd(good.begin(), good.begin() + std::ptrdiff_t(idat.end()));
    // Only the start of the image data, in a whole chunk.
    const Bytes data = pngtest::ChunkData(good, idat);
    // The shortened data sits in a newly made chunk, so the chunk structure holds and the failure
    // comes from compressed data that ends too early.
    const Bytes cutData =
        pngtest::ReplaceChunk(good, "IDAT", pngtest::MakeChunk("IDAT", Bytes(data.begin(), data.begin() + 40)));
    pngtest::Image interlacedImage = pngtest::Ramp(9, 9, pngtest::kRGB, 8);
    interlacedImage.interlaced = true;
    CSC::ImageReadOptions bounded;
    // One less than the 30 * 40 = 1200 pixels of the good picture, so the limit is missed by the
    // smallest amount.
    bounded.maxPixels = 1199;

    const struct Case {
        const char* name;
        Bytes file;
        CSC::ImageReadOptions options;
        // Zero means that the header was accepted and the failure must come later, from ReadBand
        // or Finish, as in the first three cases.
        int opened;  // ImageBandReader::Open's result
    } cases[] = {
        {"IEND's CRC broken", badEnd, {}, 0},
        {"no IEND", noEnd, {}, 0},
        {"image data cut short", cutData, {}, 0},
        {"more pixels than allowed", good, bounded, CSC::kImageFileTooLarge},
        {"a damaged header",
         pngtest::ReplaceChunk(good, "IHDR", pngtest::MakeChunk("IHDR", {0, 0, 0, 1})),
         {},
         CSC::kImageFileDamaged},
        {"interlaced", pngtest::WritePNG(interlacedImage), {}, CSC::kImageFileReadWhole},
        {"not a PNG", pngtest::Text("GIF89a and more bytes"), {}, CSC::kImageFileReadWhole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame;
        CSC::ImageFileInfo wholeInfo;
        std::string wholeError;
        const int whole =
            CSC::DecodeImageFile(pngtest::ToMemory(c.file), "in.png", c.options, frame, wholeInfo, wholeError);

        CSC::ImageBandReader reader;
        CSC::ImageFileInfo info;
        std::string error;
        const int opened = reader.Open(pngtest::ToMemory(c.file), "in.png", c.options, info, error);
        ASSERT_EQ(opened, c.opened) << error;
        // This code hands the file over to DecodeImageFile and is not a verdict on it, so there is
        // no reader result to compare.
        if (opened == CSC::kImageFileReadWhole) continue;
        int result = opened;
        Frame band;
        // Stops at the first failure, which keeps that step's code and message for the comparison
        // below. Finish is likewise called only when all bands were read.
        while (result == 0 && reader.RowsLeft() > 0)
            result = reader.ReadBand(std::min(7, reader.RowsLeft()), band, error);
        if (result == 0) result = reader.Finish(error);
        // Without this, a file that both sides accepted would pass as agreement.
        EXPECT_NE(whole, 0);
        EXPECT_EQ(result, whole);
        EXPECT_EQ(error, wholeError);
        // The picture information must agree although the file was refused, so that a caller can
        // still report the size of a picture that is too large.
        EXPECT_EQ(info.width, wholeInfo.width);
        EXPECT_EQ(info.height, wholeInfo.height);
        EXPECT_EQ(info.tooLarge, wholeInfo.tooLarge);
    }
}

TEST(ImageBands, TheWriterRefusesWhatItCannotWrite) {
    // Both frames have 3 rows, and the picture opened below is 4 x 6. Two narrow bands fill it, a
    // third finds 0 rows left, one alone leaves 3 of 6, and the wide one has the wrong width.
    Frame narrow, wide;
    ASSERT_EQ(VF::CreateVideoFrame(narrow, zel::kPixelFormat_BGRA_4444_8u, 4, 3, {1, 1}, Named("sRGB"), false, false),
              0);
    ASSERT_EQ(VF::CreateVideoFrame(wide, zel::kPixelFormat_BGRA_4444_8u, 5, 3, {1, 1}, Named("sRGB"), false, false), 0);
    CSC::ImageWriteOptions png;
    CSC::ImageWriteOptions floats;
    floats.depth = CSC::ImageSampleDepth::k32Float;
    const struct Case {
        const char* name;
        const char* file;
        CSC::ImageWriteOptions options;
        std::vector<Frame> bands;  // written before Finish
        // Only a part of the message, looked up with find below, so the text around it may vary.
        const char* message;
    } cases[] = {
        {"another format", "out.tif", png, {}, "out.tif: only PNG files are written band by band"},
        {"a depth PNG does not hold", "out.png", floats, {}, "PNG does not hold samples of depth 32f (out.png)"},
        {"a band of another width", "out.png", png, {wide}, "a band of 5 x 3 pixels does not fit"},
        {"more rows than the picture", "out.png", png, {narrow, narrow, narrow}, "does not fit the 0 rows"},
        {"fewer rows than the picture", "out.png", png, {narrow}, "cannot encode out.png: 3 of its 6 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSC::ImageBandWriter writer;
        std::string error;
        int result = writer.Open(c.file, 4, 6, {1, 1}, Named("sRGB"), c.options, error);
        for (const Frame& band : c.bands)
            if (result == 0) result = writer.WriteBand(band, error);
        std::shared_ptr<zel::RecycledMemory> bytes;
        if (result == 0) result = writer.Finish(std::nullopt, bytes, error);
        EXPECT_EQ(result, CSC::kImageFileCannotWrite);
        // A refused picture must hand out no bytes, not even the rows already written.
        EXPECT_FALSE(bytes);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
