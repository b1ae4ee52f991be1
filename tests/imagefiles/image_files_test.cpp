// SPDX-License-Identifier: BSD-3-Clause
// Image files through the library: samples kept as the formats hold them, colour tags mapped both
// ways, formats found by content, clear errors for files that are none, and the HDR metadata of
// PQ and HLG frames. OpenImageIO itself checks what the library writes and writes what it reads.
#include <gtest/gtest.h>
#include <OpenImageIO/imagecache.h>
#include <OpenImageIO/imageio.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "CSC/CSC.h"
#include "CSC/ImageFiles.h"
#include "framelibrary.h"
#include "support/png_test_files.h"
#include "support/scratch_directory.h"

namespace {

// The file's header as OpenImageIO's own reader sees it: the samples' type as stored, the
// channels and the attributes.
// A cache of its own, so that a file written again under the same name is read again.
OIIO::ImageSpec HeaderOfFile(const std::string& path) {
    // The lookup asks for subimage 0, MIP level 0 and the native description. Without that last
    // flag the cache would report the type it converts tiles to, and the tests of the stored type
    // would prove nothing. When the lookup fails, the header is set back to an empty spec, so
    // callers see their expectations fail on it and not on a half-filled one.
    OIIO::ImageCache* cache = OIIO::ImageCache::create(false);
    OIIO::ImageSpec header;
    if (!cache->get_imagespec(OIIO::ustring(path), header, 0, 0, true)) header = OIIO::ImageSpec();
    OIIO::ImageCache::destroy(cache);
    return header;
}

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using pngtest::Bytes;

// The test tables hold plain narrow names while the library's parser takes UTF-16, so the
// conversion is done once here.
zel::ColorSpace Named(const char* name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(name)), false);
}

// Builds the expected space from the code points of ITU-T H.273. Only primaries and transfer vary:
// matrix code 0 is the identity, meaning the samples are RGB, and fullRange 1 goes with it.
zel::ColorSpace Codes(std::uint32_t primaries, std::uint32_t transfer) {
    zel::SEIColorCodesRec codes;
    codes.colorPrimaries = primaries;
    codes.transferCharacteristics = transfer;
    codes.matrixCoefficients = 0;
    codes.fullRange = 1;
    return zel::ZELColorSpaceFromSEIColorCodes(codes, false);
}

// Address of the pixel at x, y with y counted from the top, while the frame's memory starts with
// the bottom row. In a frame 3 rows high, y = 0 lies 2 * rowBytes past the base and y = 2 at the
// base itself. The row step is taken in bytes, since rows may be padded, and the step along x in
// floats, four to a pixel. It fits 32-bit float BGRA frames alone, and neither coordinate is
// checked.
float* PixelAt(const Frame& frame, int x, int y) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    return reinterpret_cast<float*>(static_cast<std::uint8_t*>(memory->GetBaseAddress()) +
                                    std::ptrdiff_t(frame->GetBounds().height - 1 - y) * rowBytes) +
           4 * x;
}

// A float frame whose R G B A samples are values[i], values[i + 1] ... pixel after pixel.
Frame FloatFrame(const std::vector<float>& values, int width, const zel::ColorSpace& colorSpace) {
    // The height is the pixel count over the width, rounded up: 12 values at width 3 are 3 pixels
    // and (3 + 2) / 3 = 1 row, 64 values at width 4 are 16 pixels and 4 rows. Pass a whole number
    // of rows, because the loop below leaves the rest of a part-filled last row unwritten.
    const int height = int((values.size() / 4 + std::size_t(width) - 1) / std::size_t(width));
    Frame frame;
    // An EXPECT and not an ASSERT, since the ASSERT macros return without a value and cannot stand
    // in a function that returns a frame.
    EXPECT_EQ(
        VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, width, height, {1, 1}, colorSpace, false, false),
        0);
    for (std::size_t i = 0; i < values.size() / 4; ++i) {
        float* p = PixelAt(frame, int(i % std::size_t(width)), int(i / std::size_t(width)));
        // Memory order is B G R A, so red and blue change places; RGBAOf undoes this swap.
        p[0] = values[4 * i + 2];
        p[1] = values[4 * i + 1];
        p[2] = values[4 * i + 0];
        p[3] = values[4 * i + 3];
    }
    return frame;
}

// The inverse of FloatFrame: R G B A from the top row down, left to right, so its result can be
// compared directly with the list a frame was made from.
std::vector<float> RGBAOf(const Frame& frame) {
    std::vector<float> values;
    const zel::Rect bounds = frame->GetBounds();
    for (int y = 0; y < bounds.height; ++y)
        for (int x = 0; x < bounds.width; ++x) {
            const float* p = PixelAt(frame, x, y);
            values.insert(values.end(), {p[2], p[1], p[0], p[3]});
        }
    return values;
}

// Comparing bit patterns is stricter than comparing floats: 0.0f == -0.0f holds although their
// bits differ, and a NaN is unequal even to itself. The copy through memcpy reads the bits without
// breaking the aliasing rules.
std::vector<std::uint32_t> Bits(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

// GoogleTest builds a new fixture object for each test, so every test has its own scratch_ member.
// Write and Read record a failure and carry on, which leaves it to the test to stop before it uses
// what they return.
class ImageFilesTest : public ::testing::Test {
protected:
    // Encodes the frame into a file of the scratch folder; its path.
    std::string Write(const std::string& name, const Frame& frame, CSC::ImageWriteOptions options) {
        // The name goes to the encoder as well as to the file, because its extension selects the
        // format. If encoding gave no bytes the path is empty, and a later read of it fails too.
        std::shared_ptr<zel::RecycledMemory> bytes;
        std::string error;
        EXPECT_EQ(CSC::EncodeImageFile(name, frame, options, bytes, error), 0) << error;
        return bytes ? scratch_.Write(name, bytes->data(), bytes->size()) : std::string();
    }
    // With the default for given, the colour space has to come from the file or from the library's
    // fallback, and info.colorSource tells which. The frame may be empty after a failure, so check
    // empty() before going through it.
    Frame Read(const std::string& path, CSC::ImageFileInfo& info, const zel::ColorSpace& given = {}) {
        Frame frame;
        std::string error;
        CSC::ImageReadOptions options;
        options.colorSpace = given;
        EXPECT_EQ(CSC::ReadImageFile(path, options, frame, info, error), 0) << error;
        return frame;
    }
    ScratchDirectory scratch_;
};

CSC::ImageWriteOptions WriteAt(CSC::ImageSampleDepth depth, bool alpha = true) {
    CSC::ImageWriteOptions options;
    options.depth = depth;
    options.alpha = alpha;
    return options;
}

// Half floats: every sample a half holds exactly, beyond [0, 1] and negative included; float: any
// float. Both come back bit for bit, and again after a second write of what was read.
TEST_F(ImageFilesTest, OpenEXRKeepsHalfAndFloatSamplesBitForBit) {
    // The values sit at the edges of the half format: 65504 is its largest finite value,
    // 6.103515625e-05 is 2^-14, its smallest normal one, and 5.9604645e-08 is 2^-24, its smallest
    // subnormal. The others are exact too, for instance 0.18017578 = 1476 / 8192. A replacement
    // must also be exact in a half, or the bit comparison fails through rounding alone.
    const std::vector<float> halves = {0.0f,           1.0f,      -0.5f,    65504.0f,    6.103515625e-05f,
                                       5.9604645e-08f, 3.140625f, -1023.5f, 0.18017578f, 12.25f,
                                       2.0f,           1.0f};
    // These need the full float: 3.4e38 is near its upper limit, and 1e-40 is subnormal, so a step
    // that flushes subnormals to zero would show up here.
    const std::vector<float> floats = {0.0f,  1.0f,  -0.5f,     3.4e38f, 1e-40f, 3.14159265f,
                                       -1e9f, 0.18f, 1234.567f, 7.0e-8f, 2.0f,   1.0f};
    const struct Case {
        CSC::ImageSampleDepth depth;
        // A reference, so both vectors have to be declared before the table and outlive the loop.
        const std::vector<float>& values;
        OIIO::TypeDesc::BASETYPE stored;
    } cases[] = {{CSC::ImageSampleDepth::k16Float, halves, OIIO::TypeDesc::HALF},
                 {CSC::ImageSampleDepth::k32Float, floats, OIIO::TypeDesc::FLOAT}};
    const zel::ColorSpace linear = Named("BT.2020 Linear RGB Full");
    for (const Case& c : cases) {
        SCOPED_TRACE(CSC::ImageSampleDepthName(c.depth));
        const std::string path = Write("values.exr", FloatFrame(c.values, 3, linear), WriteAt(c.depth));
        CSC::ImageFileInfo info;
        const Frame read = Read(path, info);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(info.format, CSC::ImageFileFormat::kOpenEXR);
        EXPECT_EQ(info.depth, c.depth);
        EXPECT_EQ(Bits(RGBAOf(read)), Bits(c.values));
        // The space was never given to the reader, so an equal identifier means that it travelled
        // in the file itself.
        EXPECT_EQ(read->GetColorSpace().ToGuid(), linear.ToGuid());

        // Writes the decoded frame, not the first one, so that a change made on reading and
        // cancelled on writing cannot hide.
        const std::string again = Write("again.exr", read, WriteAt(c.depth));
        CSC::ImageFileInfo second;
        EXPECT_EQ(Bits(RGBAOf(Read(again, second))), Bits(c.values));

        // OpenImageIO's own reader sees the same type and values.
        std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
        ASSERT_TRUE(in);
        const OIIO::ImageSpec header = HeaderOfFile(path);
        EXPECT_EQ(header.format.basetype, c.stored);
        EXPECT_EQ(header.nchannels, 4);
        std::vector<float> samples(c.values.size());
        // Channels 0 up to but not including 4, from subimage 0 and MIP level 0. The values come
        // as R G B A from the top row, the same order as the input list, so no reordering is
        // needed.
        ASSERT_TRUE(in->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, samples.data()));
        EXPECT_EQ(Bits(samples), Bits(c.values));
    }
}

// Integer depths: codes written as the nearest code of the depth and read back as code / largest.
TEST_F(ImageFilesTest, IntegerDepthsKeepTheirCodes) {
    const struct Case {
        const char* name;
        CSC::ImageSampleDepth depth;
        int largest;
        OIIO::TypeDesc::BASETYPE stored;
        int bits;
    } cases[] = {
        {"codes.tif", CSC::ImageSampleDepth::k8, 255, OIIO::TypeDesc::UINT8, 8},
        {"codes16.tif", CSC::ImageSampleDepth::k16, 65535, OIIO::TypeDesc::UINT16, 16},
        {"codes.dpx", CSC::ImageSampleDepth::k10, 1023, OIIO::TypeDesc::UINT16, 10},
        {"codes16.png", CSC::ImageSampleDepth::k16, 65535, OIIO::TypeDesc::UINT16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> values;
        for (int i = 0; i < 64 * 3; ++i) {
            // Scatters the codes over the whole range. 7919 is odd and each range is a power of
            // two, so the products do not fall into a short cycle, and i / 3 adds a shift from
            // pixel to pixel. For i = 4 the sum is 31676 + 1 = 31677, which gives code 189 at 8
            // bits and 957 at 10 bits.
            const int code = int((std::int64_t(i) * 7919 + i / 3) % (c.largest + 1));
            values.push_back(float(code) / float(c.largest));
            // After each third colour sample an opaque alpha completes the pixel, as FloatFrame
            // takes four values per pixel. The 192 codes thus make 64 pixels, 8 rows of 8.
            if (i % 3 == 2) values.push_back(1.0f);
        }
        const std::string path =
            Write(c.name, FloatFrame(values, 8, Named("BT.709 RGB Full")), WriteAt(c.depth, false));
        CSC::ImageFileInfo info;
        const Frame read = Read(path, info);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(info.depth, c.depth);
        EXPECT_FALSE(info.hasAlpha);
        // Exact equality of floats: the reader has to arrive at the same rounded quotient as
        // float(code) / float(largest) above. The file has no alpha channel, so the expected alpha
        // of 1 has to be supplied on reading.
        EXPECT_EQ(RGBAOf(read), values);

        std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
        ASSERT_TRUE(in);
        const OIIO::ImageSpec header = HeaderOfFile(path);
        EXPECT_EQ(header.format.basetype, c.stored);
        // Where the attribute is absent, the width of the stored type stands in, which is right
        // for 8 and 16 bits. The 10-bit DPX case needs the attribute: its samples are handed out
        // as UINT16, and the fallback of 16 would fail the check.
        EXPECT_EQ(header.get_int_attribute("oiio:BitsPerSample", header.format.size() * 8), c.bits);
        EXPECT_EQ(header.nchannels, 3);
    }
}

TEST_F(ImageFilesTest, EmbeddedProfilesRoundTripByteForByte) {
    const Bytes profile = pngtest::LinearSRGBProfile();
    const zel::ColorSpace icc = zel::ColorSpace::ICC(profile.data(), profile.size(), "linear");
    // Both containers carry the profile in their own way, yet OpenImageIO shows it under one
    // attribute name. Only the profile is compared and not the pixel, since JPEG is lossy.
    for (const char* name : {"profiled.tif", "profiled.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path =
            Write(name, FloatFrame({0.25f, 0.5f, 0.75f, 1.0f}, 1, icc), WriteAt(CSC::ImageSampleDepth::k8, false));
        std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
        ASSERT_TRUE(in);
        const OIIO::ImageSpec header = HeaderOfFile(path);
        const OIIO::ParamValue* embedded = header.find_attribute("ICCProfile");
        ASSERT_TRUE(embedded);
        const auto* data = static_cast<const std::uint8_t*>(embedded->data());
        // datasize() counts bytes, so the whole attribute is compared, and a profile that was cut
        // short or padded fails.
        EXPECT_EQ(Bytes(data, data + embedded->datasize()), profile);

        CSC::ImageFileInfo info;
        const Frame read = Read(path, info);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(info.colorSource, CSC::ImageColorSource::kEmbeddedProfile);
        // This has to stop the test on failure, because the next line dereferences the profile.
        ASSERT_TRUE(read->GetColorSpace().IsICC());
        EXPECT_EQ(pngtest::FromMemory(*read->GetColorSpace().iccProfile), profile);
    }
}

// Colour metadata written by OpenImageIO itself, read into colour spaces.
TEST_F(ImageFilesTest, MetadataOfOtherWritersGivesTheColorSpace) {
    const float bt2020[8] = {0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f};  // BT.2020 Table 3
    // A set of primaries and white unlike the BT.2020 one above. The expected result is an ICC
    // colour space carrying these values, not the nearest named space.
    const float odd[8] = {0.7f, 0.3f, 0.2f, 0.7f, 0.1f, 0.1f, 0.33f, 0.33f};
    const struct Case {
        const char* name;
        const float* chromaticities;
        // Doubles as the switch between the formats: null means an OpenEXR row, anything else a
        // DPX row, which must then have a colorimetric string as well.
        const char* transfer;  // DPX
        const char* colorimetric;
        CSC::ImageColorSource source;
        zel::ColorSpace expected;  // empty: an ICC colour space
    } cases[] = {
        {"bt2020.exr", bt2020, nullptr, nullptr, CSC::ImageColorSource::kChromaticities, Codes(9, 8)},
        {"plain.exr", nullptr, nullptr, nullptr, CSC::ImageColorSource::kDefault, Codes(1, 8)},
        {"odd.exr", odd, nullptr, nullptr, CSC::ImageColorSource::kChromaticities, {}},
        {"bt709.dpx", nullptr, "ITU-R 709-4", "ITU-R 709-4", CSC::ImageColorSource::kDPXCodes, Codes(1, 1)},
        {"linear.dpx", nullptr, "Linear", "ITU-R 709-4", CSC::ImageColorSource::kDPXCodes, Codes(1, 8)},
        {"printing.dpx", nullptr, "Printing density", "Printing density", CSC::ImageColorSource::kDefault,
         zel::WorkingSpace::OR709()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_.Path(c.name);
        const bool dpx = c.transfer != nullptr;
        // Two pixels by one with three channels. Half and UINT16 are what the two formats store
        // here; for DPX the BitsPerSample attribute below narrows the 16-bit type to 10 bits.
        OIIO::ImageSpec fileHeader(2, 1, 3, dpx ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::HALF);
        if (c.chromaticities)
            fileHeader.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), c.chromaticities);
        if (dpx) {
            fileHeader.attribute("oiio:BitsPerSample", 10);
            fileHeader.attribute("dpx:Transfer", c.transfer);
            fileHeader.attribute("dpx:Colorimetric", c.colorimetric);
        }
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
        ASSERT_TRUE(out && out->open(path, fileHeader));
        // Any samples would do, as the test looks at the colour space and its source and never at
        // the decoded values.
        const float pixels[6] = {0.5f, 0.25f, 0.125f, 1.0f, 0.0f, 0.75f};
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, pixels));
        ASSERT_TRUE(out->close());

        CSC::ImageFileInfo info;
        const Frame read = Read(path, info);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(info.colorSource, c.source);
        // An ICC space made from chromaticities has no fixed identifier to compare with, so the
        // odd row checks its kind alone.
        if (c.expected.empty()) {
            EXPECT_TRUE(read->GetColorSpace().IsICC());
        } else {
            EXPECT_EQ(read->GetColorSpace().ToGuid(), c.expected.ToGuid()) << read->GetColorSpace().identifier;
        }
    }
}

TEST_F(ImageFilesTest, TheFormatFollowsTheContentAndBadFilesSaySo) {
    // A valid PNG under an OpenEXR name: a reader that trusted the extension would hand it to the
    // wrong decoder.
    const Bytes png = pngtest::WritePNG(pngtest::Ramp(4, 3, pngtest::kRGB, 8));
    CSC::ImageFileInfo info;
    const Frame misnamed = Read(scratch_.Write("really-a-png.exr", png), info);
    ASSERT_FALSE(misnamed.empty());
    EXPECT_EQ(info.format, CSC::ImageFileFormat::kPNG);

    std::shared_ptr<zel::RecycledMemory> exr;
    std::string error;
    ASSERT_EQ(CSC::EncodeImageFile("x.exr", FloatFrame(std::vector<float>(64, 0.5f), 4, Named("BT.709 RGB Full")),
                                   WriteAt(CSC::ImageSampleDepth::k16Float), exr, error),
              0);
    // A complete, valid file from the library's own encoder, so that the half cut from it below
    // has an intact start and is recognised as OpenEXR before the loss is noticed. That is why the
    // code expected is the one for damage and not the one for an unknown format.
    const Bytes whole = pngtest::FromMemory(*exr);
    const struct Case {
        const char* name;
        Bytes bytes;
        int code;
        const char* says;
    } cases[] = {
        {"text.tif", pngtest::Text("plain text, no image"), CSC::kImageFileUnknownFormat, "is not an image file"},
        {"empty.exr", {}, CSC::kImageFileUnreadable, "is empty"},
        {"cut.exr", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)), CSC::kImageFileDamaged,
         "is a damaged OpenEXR file"},
        {"header.tif", pngtest::Concat({{'I', 'I', '*', 0}, pngtest::Text("and then nothing a TIFF holds")}),
         CSC::kImageFileDamaged, "is a damaged TIFF file"},
        {"bad.jpg", pngtest::Concat({{0xFF, 0xD8, 0xFF, 0xE0}, Bytes(40, 0x11)}), CSC::kImageFileDamaged,
         "is a damaged JPEG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // error and info are shared by all the rows. The message has to contain this row's path,
        // and the paths differ, so a message left by the row before cannot pass.
        const std::string path = scratch_.Write(c.name, c.bytes);
        Frame frame;
        EXPECT_EQ(CSC::ReadImageFile(path, {}, frame, info, error), c.code);
        EXPECT_TRUE(frame.empty());
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // These paths lead to no regular file. A blocking open of a FIFO for reading waits until
    // someone opens it for writing, so a reader that simply opened the pipe could hang here
    // instead of failing.
    Frame frame;
    EXPECT_EQ(CSC::ReadImageFile(scratch_.Path("missing.exr"), {}, frame, info, error), CSC::kImageFileUnreadable);
    EXPECT_EQ(CSC::ReadImageFile(scratch_.Directory("folder.exr"), {}, frame, info, error), CSC::kImageFileUnreadable);
    EXPECT_EQ(CSC::ReadImageFile(scratch_.Fifo("pipe.exr"), {}, frame, info, error), CSC::kImageFileUnreadable);
}

TEST_F(ImageFilesTest, EncodingRefusesNamesAndDepthsWithoutAFormat) {
    const Frame frame = FloatFrame({0.5f, 0.5f, 0.5f, 1.0f}, 1, Named("BT.709 RGB Full"));
    // The first two names select no format at all. The other four select one that does not take
    // the depth asked for, which has a code of its own, so callers can tell a wrong name from a
    // wrong depth.
    const struct Case {
        const char* name;
        CSC::ImageSampleDepth depth;
        int code;
    } cases[] = {
        {"out.webp", CSC::ImageSampleDepth::k8, CSC::kImageFileUnknownFormat},
        {"no-extension", CSC::ImageSampleDepth::k8, CSC::kImageFileUnknownFormat},
        {"float.png", CSC::ImageSampleDepth::k32Float, CSC::kImageFileCannotWrite},
        {"deep.jpg", CSC::ImageSampleDepth::k16, CSC::kImageFileCannotWrite},
        {"eight.exr", CSC::ImageSampleDepth::k8, CSC::kImageFileCannotWrite},
        {"sixteen.dpx", CSC::ImageSampleDepth::k16, CSC::kImageFileCannotWrite},
    };
    for (const Case& c : cases) {
        std::shared_ptr<zel::RecycledMemory> bytes;
        std::string error;
        EXPECT_EQ(CSC::EncodeImageFile(c.name, frame, WriteAt(c.depth), bytes, error), c.code) << c.name;
        // A refusal hands out no buffer, so nobody can save a partial file by mistake.
        EXPECT_FALSE(bytes) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
}

TEST(ImageFileDepths, TheDefaultKeepsTheInputsCodesWhereTheFormatCan) {
    using D = CSC::ImageSampleDepth;
    using F = CSC::ImageFileFormat;
    // Where the format lacks the input's depth, the next one that holds its values is expected:
    // 10-bit codes go to 16 bits in PNG and TIFF, half floats to 32-bit floats in TIFF. Where
    // nothing as deep exists the result is the deepest the format offers, so 16 bits become 10 in
    // DPX and 8 in JPEG, and floats become 16 bits in PNG.
    const struct Case {
        F format;
        D input, written;
    } cases[] = {
        {F::kPNG, D::k8, D::k8},
        {F::kPNG, D::k10, D::k16},
        {F::kPNG, D::k32Float, D::k16},
        {F::kOpenEXR, D::k8, D::k16Float},
        {F::kOpenEXR, D::k32Float, D::k32Float},
        {F::kTIFF, D::k16Float, D::k32Float},
        {F::kTIFF, D::k10, D::k16},
        {F::kDPX, D::k16, D::k10},
        {F::kJPEG, D::k16, D::k8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSC::DefaultDepthForFormat(c.format, c.input), c.written)
            << CSC::ImageFileFormatName(c.format) << " " << CSC::ImageSampleDepthName(c.input);
}

// CTA-861.3: MaxCLL the brightest R, G or B of any pixel, MaxFALL the frame's mean of each pixel's
// brightest, in display light. PQ 1.0 is 10000 cd/m2 (SMPTE ST 2084); HLG 1.0 on all three is the
// 1000 cd/m2 peak, on red alone 1000 x 0.2627^0.2 = 765.43 (ITU-R BT.2100 Table 5 OOTF, gamma 1.2).
TEST(ImageFileHDRMetadata, ContentLightLevelsFromTheCodesAsWritten) {
    // Each row is a frame of two pixels side by side. In the first, red alone at 1.0 counts as
    // 10000 even though its luminance is far lower, and with the black pixel the mean is (10000 +
    // 0) / 2 = 5000. In the second, the brightest channel is red in one pixel and blue in the
    // other, both 100, so the mean stays 100 and the green of 0.2 has no effect.
    const struct Case {
        const char* space;
        std::vector<float> rgba;
        double maxCLL, maxFALL;
    } cases[] = {
        {"BT.2100 PQ RGB Full", {1, 0, 0, 1, 0, 0, 0, 1}, 10000.0, 5000.0},
        // ST 2084: 100 cd/m2 is code 0.50807842.
        {"BT.2100 PQ RGB Full", {0.50807842f, 0.2f, 0, 1, 0, 0, 0.50807842f, 1}, 100.0, 100.0},
        {"BT.2100 HLG RGB Full", {1, 1, 1, 1, 1, 0, 0, 1}, 1000.0, (1000.0 + 765.43) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        const std::optional<VF::PNGContentLightLevel> level =
            CSC::ContentLightLevel(FloatFrame(c.rgba, 2, Named(c.space)));
        ASSERT_TRUE(level);
        // The tolerance has a fixed part for small levels and a relative one for large: 0.02 +
        // 0.02 = 0.04 at 100 cd/m2, and 0.02 + 2 = 2.02 at 10000.
        EXPECT_NEAR(level->maxCLL, c.maxCLL, 0.02 + c.maxCLL * 2e-4);
        EXPECT_NEAR(level->maxFALL, c.maxFALL, 0.02 + c.maxFALL * 2e-4);
    }
    // A space that is neither PQ nor HLG gives no level at all, which callers must keep apart from
    // a level of zero.
    EXPECT_FALSE(CSC::ContentLightLevel(FloatFrame({1, 1, 1, 1}, 1, Named("BT.709 RGB Full"))));
}

TEST(ImageFileHDRMetadata, MasteringDisplayOfTheColorSpace) {
    const std::optional<VF::PNGMasteringDisplay> pq = CSC::MasteringDisplayFor(Named("BT.2100 PQ RGB Full"));
    ASSERT_TRUE(pq);
    // ITU-R BT.2020 Table 3 primaries, D65.
    EXPECT_NEAR(pq->primaries[0][0], 0.708, 1e-6);
    EXPECT_NEAR(pq->primaries[1][1], 0.797, 1e-6);
    EXPECT_NEAR(pq->primaries[2][0], 0.131, 1e-6);
    EXPECT_NEAR(pq->white[0], 0.3127, 1e-6);
    EXPECT_EQ(pq->maxLuminance, 10000.0);
    const std::optional<VF::PNGMasteringDisplay> hlg = CSC::MasteringDisplayFor(Named("BT.2100 HLG RGB Full"));
    ASSERT_TRUE(hlg);
    // Both spaces share the primaries; the peak is what separates them, 10000 for PQ and 1000 for
    // HLG.
    EXPECT_EQ(hlg->maxLuminance, 1000.0);
    EXPECT_FALSE(CSC::MasteringDisplayFor(Named("BT.709 RGB Full")));
    EXPECT_FALSE(CSC::MasteringDisplayFor(Named("sRGB")));
}

}  // namespace

namespace {

// The banded PNG-to-PNG conversion gives what the whole-frame one gives: the same codes (both
// round the same float conversion once), the same chunks, cLLI before the image data.
TEST_F(ImageFilesTest, BandedConversionMatchesTheWholeFrameOne) {
    pngtest::Image image = pngtest::Ramp(97, 75, pngtest::kRGB, 8);
    const Bytes png = pngtest::WritePNG(image);
    // Only the flag changes between the two writes, so both files hold the same samples and differ
    // in row order alone. This is what makes the interlaced file a fair reference for the banded
    // result.
    image.interlaced = true;
    const Bytes interlaced = pngtest::WritePNG(image);
    const struct Case {
        const char* name;
        const char* to;
        // Empty leaves the depth to the conversion. From this 8-bit source that is expected to
        // give 8 bits for BT.2020 and 16 for PQ, while the HLG row asks for 8 outright.
        std::optional<CSC::ImageSampleDepth> depth;
        int bitDepth;
    } cases[] = {
        {"8-bit BT.2020", "BT.2020 RGB Full", std::nullopt, 8},
        {"PQ, 16 by default", "BT.2100 PQ RGB Full", std::nullopt, 16},
        {"HLG at 8", "BT.2100 HLG RGB Full", CSC::ImageSampleDepth::k8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSC::ImageConversion conversion;
        conversion.to = Named(c.to);
        conversion.depth = c.depth;
        std::shared_ptr<zel::RecycledMemory> banded, whole;
        CSC::ImageFileInfo info;
        std::string error;
        ASSERT_EQ(
            CSC::ConvertImageFile(pngtest::ToMemory(png), "in.png", "out.png", {}, conversion, banded, info, error), 0)
            << error;
        // Interlaced files are not read row by row: they take the whole-frame path.
        ASSERT_EQ(CSC::ConvertImageFile(pngtest::ToMemory(interlaced), "in.png", "out.png", {}, conversion, whole, info,
                                        error),
                  0)
            << error;
        const Bytes a = pngtest::FromMemory(*banded), b = pngtest::FromMemory(*whole);
        const pngtest::Image pixelsA = pngtest::ReadPNG(a), pixelsB = pngtest::ReadPNG(b);
        EXPECT_EQ(pixelsA.bitDepth, c.bitDepth);
        EXPECT_EQ(pixelsA.colorType, pngtest::kRGB);
        ASSERT_EQ(pixelsA.samples.size(), pixelsB.samples.size());
        // The sizes were asserted equal first, so one index serves both images. A sample may be
        // off by one code at most.
        for (std::size_t i = 0; i < pixelsA.samples.size(); ++i)
            ASSERT_LE(std::abs(int(pixelsA.samples[i]) - int(pixelsB.samples[i])), 1) << i;
        const std::vector<pngtest::Chunk> chunksA = pngtest::ListChunks(a), chunksB = pngtest::ListChunks(b);
        for (const char* type : {"cICP", "mDCV", "cLLI"}) {
            const auto inA = pngtest::FindChunk(chunksA, type), inB = pngtest::FindChunk(chunksB, type);
            // Both files have the chunk or neither has. Absence in both is accepted, since not
            // every target space calls for all three types.
            ASSERT_EQ(bool(inA), bool(inB)) << type;
            if (!inA) continue;
            EXPECT_LT(inA->offset, pngtest::FindChunk(chunksA, "IDAT")->offset) << type;
            // The light levels are numbers computed from the samples, so they are compared further
            // down with a tolerance. The other two chunks depend on the target space alone and
            // must match byte for byte.
            if (std::string(type) != "cLLI") {
                EXPECT_EQ(pngtest::ChunkData(a, *inA), pngtest::ChunkData(b, *inB));
            }
        }
        VF::PNGDecodeReport reportA, reportB;
        VF::PNGDecodeOptions options;
        options.colorSpaceChunks = true;
        VF::DecompressPNG(pngtest::ToMemory(a), options, &reportA);
        VF::DecompressPNG(pngtest::ToMemory(b), options, &reportB);
        EXPECT_TRUE(reportA.warnings.empty());
        // Ties the chunk to the target: the PQ and HLG rows must carry light levels and the
        // BT.2020 row must not.
        ASSERT_EQ(bool(reportA.contentLightLevel), CSC::IsHighDynamicRange(conversion.to));
        if (reportA.contentLightLevel) {
            EXPECT_NEAR(reportA.contentLightLevel->maxCLL, reportB.contentLightLevel->maxCLL, 0.5);
            EXPECT_NEAR(reportA.contentLightLevel->maxFALL, reportB.contentLightLevel->maxFALL, 0.5);
        }
    }
}

TEST_F(ImageFilesTest, AConversionDoesNotGuessForAnUnusableProfile) {
    // The iCCP chunk is laid out as PNG asks: a name, its zero terminator, compression method 0
    // and a zlib stream. The stream inflates to a single byte, so the chunk can be read but the
    // profile in it cannot be used. It goes before IDAT because a colour chunk must precede the
    // image data.
    const Bytes png = pngtest::InsertBefore(
        pngtest::WritePNG(pngtest::Ramp(5, 3, pngtest::kRGB, 8)), "IDAT",
        pngtest::MakeChunk("iCCP",
                           pngtest::Concat({pngtest::Text("bad"), {0, 0}, pngtest::Deflate(pngtest::Text("x"))})));
    CSC::ImageConversion conversion;
    conversion.to = Named("BT.2020 RGB Full");
    std::shared_ptr<zel::RecycledMemory> out;
    CSC::ImageFileInfo info;
    std::string error;
    EXPECT_EQ(CSC::ConvertImageFile(pngtest::ToMemory(png), "in.png", "out.png", {}, conversion, out, info, error),
              CSC::kImageFileUnusableProfile);
    EXPECT_FALSE(out);
    EXPECT_NE(error.find("in.png embeds an ICC profile"), std::string::npos) << error;
    // The same bytes convert once the caller names the source space, which shows that the profile
    // alone caused the refusal. The explicit space takes precedence over what the file embeds.
    CSC::ImageReadOptions given;
    given.colorSpace = Named("sRGB");
    EXPECT_EQ(CSC::ConvertImageFile(pngtest::ToMemory(png), "in.png", "out.png", given, conversion, out, info, error),
              0)
        << error;
    EXPECT_TRUE(out);
}

}  // namespace
