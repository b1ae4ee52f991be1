// SPDX-License-Identifier: BSD-3-Clause
// Sample depth through the codec's options: 16-bit files decoded without loss into float frames
// and written back exactly, rounding to the nearest code, and default options that change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framelibrary.h"
#include "png_frames.h"

namespace {

using namespace pngtest;

const float* FloatPixelAt(const Frame& frame, int x, int y) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    const int line = frame->GetBounds().height - 1 - y;
    return reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(memory->GetBaseAddress()) +
                                          std::ptrdiff_t(line) * rowBytes) +
           4 * x;
}

// Sets only the sample choice and leaves the other options at their defaults. The report may be
// left out when the caller needs just the frame.
Frame DecodeWith(const Bytes& png, VF::PNGDecodedSamples samples, VF::PNGDecodeReport* report = nullptr) {
    VF::PNGDecodeOptions options;
    options.samples = samples;
    return VF::DecompressPNG(ToMemory(png), options, report);
}

// A null result becomes empty Bytes, so a failed encode shows up in the caller's checks instead of
// as a null dereference.
Bytes EncodeWith(const Frame& frame, const VF::PNGEncodeOptions& options) {
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(frame, options);
    return png ? FromMemory(*png) : Bytes();
}

VF::PNGEncodeOptions SixteenBits(bool alpha) {
    VF::PNGEncodeOptions options;
    options.bitDepth = VF::PNGBitDepth::k16;
    options.alpha = alpha;
    return options;
}

// The file's samples as R G B (A): grey repeated three times.
std::vector<std::uint16_t> AsRGB(const Image& image, bool alpha) {
    const int channels = ChannelsOf(image.colorType);
    const bool grey = image.colorType == kGrey || image.colorType == kGreyAlpha;
    std::vector<std::uint16_t> rgb;
    for (std::size_t p = 0; p < image.samples.size() / std::size_t(channels); ++p) {
        const std::uint16_t* s = &image.samples[p * std::size_t(channels)];
        for (int c = 0; c < 3; ++c) rgb.push_back(grey ? s[0] : s[c]);
        // Alpha is the last channel of a grey alpha or RGBA pixel. Other types get 65535, which is
        // opaque only on the 16-bit scale, so the images passed in must be 16 bits deep.
        if (alpha) rgb.push_back(channels == 2 || channels == 4 ? s[channels - 1] : 65535);
    }
    return rgb;
}

TEST(PNGDepth, SixteenBitFilesDecodeToExactFloatsAndEncodeBackBitForBit) {
    const struct Case {
        const char* name;
        int colorType;
        bool interlaced;
    } cases[] = {
        {"RGB", kRGB, false},           {"RGBA", kRGBA, false},
        {"grey", kGrey, false},         {"grey alpha", kGreyAlpha, false},
        {"RGB interlaced", kRGB, true}, {"RGBA interlaced", kRGBA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = Ramp(37, 11, c.colorType, 16);
        image.interlaced = c.interlaced;
        VF::PNGDecodeReport report;
        const Frame frame = DecodeWith(WritePNG(image), VF::PNGDecodedSamples::kFileDepth, &report);
        ASSERT_FALSE(frame.empty());
        // The float frame has an alpha channel for each of these files, even RGB and grey. Whether
        // the file itself had alpha can therefore be learned only from the report.
        EXPECT_EQ(frame->GetPixelType(), zel::kPixelFormat_BGRA_4444_32f);
        EXPECT_EQ(report.bitDepth, 16);
        EXPECT_EQ(report.colorType, c.colorType);
        const bool alpha = c.colorType == kRGBA || c.colorType == kGreyAlpha;
        EXPECT_EQ(report.hasAlpha, alpha);

        // Alpha is asked for in every case because the frame always holds it: files without alpha
        // must read 1.0, that is 65535 / 65535.
        const std::vector<std::uint16_t> expected = AsRGB(image, true);
        for (int y = 0, i = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x, i += 4) {
                const float* bgra = FloatPixelAt(frame, x, y);
                const float rgba[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
                // Exact equality is meant: a 16-bit code fits a float without rounding, so the
                // single division gives one defined result and no tolerance is needed.
                for (int s = 0; s < 4; ++s) ASSERT_EQ(rgba[s], float(expected[std::size_t(i + s)]) / 65535.0f);
            }
        }

        // The report's hasAlpha picks the colour type to write. Without it an opaque file would
        // come back as RGBA with a fourth sample per pixel.
        const Image written = ReadPNG(EncodeWith(frame, SixteenBits(report.hasAlpha)));
        EXPECT_EQ(written.bitDepth, 16);
        // Grey files come back as RGB or RGBA, since the frame holds three colour channels; AsRGB
        // repeats the grey to match.
        EXPECT_EQ(written.colorType, alpha ? kRGBA : kRGB);
        EXPECT_EQ(written.samples, AsRGB(image, alpha));
    }
}

TEST(PNGDepth, EightBitFilesStayEightBitsUnlessFloatsAreAskedFor) {
    const Bytes png = WritePNG(Ramp(9, 4, kRGB, 8));
    // kFileDepth gives floats for 16-bit files but keeps an 8-bit file in the same 8-bit frame as
    // a plain decode.
    const Frame kept = DecodeWith(png, VF::PNGDecodedSamples::kFileDepth);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept->GetPixelType(), zel::kPixelFormat_BGRX_4444_8u);
    EXPECT_EQ(Pixels(kept), Pixels(Decode(png)));

    const Image low = Ramp(9, 4, kGrey, 2);  // 2-bit grey: codes 0 to 3
    const Frame floats = DecodeWith(WritePNG(low), VF::PNGDecodedSamples::kFloat);
    ASSERT_FALSE(floats.empty());
    EXPECT_EQ(floats->GetPixelType(), zel::kPixelFormat_BGRA_4444_32f);
    for (int y = 0, i = 0; y < low.height; ++y)
        for (int x = 0; x < low.width; ++x, ++i) {
            // Low depths scale by their own maximum, here 3, and not by way of 8 bits: code 1 must
            // be exactly 1.0f / 3.0f.
            EXPECT_EQ(FloatPixelAt(floats, x, y)[1], float(low.samples[std::size_t(i)]) / 3.0f);
            EXPECT_EQ(FloatPixelAt(floats, x, y)[3], 1.0f);
        }
}

TEST(PNGDepth, DefaultOptionsAreTheCallsWithoutOptions) {
    Image image = Ramp(13, 6, kRGBA, 16);
    // Unequal densities give pixels that aren't square, so the ratio comparison below can't pass
    // merely because both sides fell back to 1:1.
    image.pixelsPerUnit = {{11, 10}};
    const Bytes png = WritePNG(image);
    const Frame plain = Decode(png);
    const Frame optioned = VF::DecompressPNG(ToMemory(png), VF::PNGDecodeOptions());
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(optioned.empty());
    EXPECT_EQ(optioned->GetPixelType(), plain->GetPixelType());
    EXPECT_EQ(Pixels(optioned), Pixels(plain));
    EXPECT_TRUE(optioned->GetPixelAspectRatio() == plain->GetPixelAspectRatio());

    const std::shared_ptr<zel::RecycledMemory> a = VF::CompressPNG(plain);
    const std::shared_ptr<zel::RecycledMemory> b = VF::CompressPNG(plain, VF::PNGEncodeOptions());
    ASSERT_TRUE(a && b);
    // Compares whole files, so chunks and compressed data must match too, not just pixels.
    EXPECT_EQ(FromMemory(*a), FromMemory(*b));
}

// Float samples written at 16 bits: rounded to nearest, clamped, NaN as 0. 8-bit codes widen to
// code * 257 (code / 255 * 65535), so an 8-bit frame written at 16 bits keeps its values.
TEST(PNGDepth, SixteenBitEncodingRoundsToNearestAndClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 65535 is 32767.5, a tie, and goes to 32768. The 1000.49 and 1000.51 pair sits either
    // side of a rounding boundary; a float step there is about 0.00006 of a code, so the two stay
    // distinct.
    const struct Case {
        float value;
        std::uint16_t code;
    } cases[] = {
        {0.0f, 0},
        {1.0f, 65535},
        {-0.25f, 0},
        {7.5f, 65535},
        {nan, 0},
        {1000.49f / 65535, 1000},
        {1000.51f / 65535, 1001},
        {0.5f, 32768},
        {0.49f / 65535, 0},
        {65534.6f / 65535, 65535},
    };
    const int width = int(std::size(cases));
    Frame frame;
    ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, width, 1, {1, 1}, zel::WorkingSpace::OR709(),
                                   false, false),
              0);
    auto* pixels = static_cast<float*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    for (int x = 0; x < width; ++x) {
        // The value under test goes into B and alpha, with fixed values in G and R, so a mixed-up
        // channel order shows as well.
        pixels[4 * x + 0] = cases[x].value;  // B
        pixels[4 * x + 1] = 0.0f;
        pixels[4 * x + 2] = 1.0f;  // R
        pixels[4 * x + 3] = cases[x].value;
    }
    const Image written = ReadPNG(EncodeWith(frame, SixteenBits(true)));
    ASSERT_EQ(written.samples.size(), std::size_t(4 * width));
    for (int x = 0; x < width; ++x) {
        SCOPED_TRACE(cases[x].value);
        // R stays 65535 even where alpha is 0 or NaN: colour is written as it stands, not
        // multiplied by alpha.
        EXPECT_EQ(written.samples[std::size_t(4 * x + 0)], 65535);
        EXPECT_EQ(written.samples[std::size_t(4 * x + 2)], cases[x].code);
        EXPECT_EQ(written.samples[std::size_t(4 * x + 3)], cases[x].code);
    }

    const Bytes eightBit = WritePNG(Ramp(16, 16, kRGB, 8));
    // Opaque output keeps three samples per pixel, so both lists line up index by index. Code 200
    // becomes 51400, and 255 becomes 65535.
    const Image widened = ReadPNG(EncodeWith(Decode(eightBit), SixteenBits(false)));
    const Image original = ReadPNG(eightBit);
    ASSERT_EQ(widened.samples.size(), original.samples.size());
    for (std::size_t i = 0; i < original.samples.size(); ++i)
        ASSERT_EQ(widened.samples[i], original.samples[i] * 257) << i;
}

}  // namespace
