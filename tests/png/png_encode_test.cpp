// SPDX-License-Identifier: BSD-3-Clause
// Frames to PNG files: what the file holds, that ordinary readers see the same picture, and that
// decoding gives the frame back.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "framelibrary.h"
#include "png_frames.h"

extern char** environ;

namespace {

using namespace pngtest;

// Pixel (x, y) of the test pictures, y from the top.
BGRA Pattern(int x, int y) {
    return {std::uint8_t(x * 13 + y), std::uint8_t(x * 7 + y * 31), std::uint8_t(255 - x - 3 * y),
            std::uint8_t((x + 1) * (y + 5) * 17)};
}

Frame MakeFrame(zel::PixelFormat format, int width, int height, zel::PixelAspectRatio ratio = {1, 1},
                VF::FrameTraits traits = {}) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrameWithTraits(frame, format, width, height, ratio, zel::WorkingSpace::OR709(), traits),
              0);
    return frame;
}

// An 8-bit frame of B G R A (or B G R X) bytes holding the pattern.
Frame PatternFrame(zel::PixelFormat format, int width, int height, zel::PixelAspectRatio ratio = {1, 1}) {
    Frame frame = MakeFrame(format, width, height, ratio);
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(memory->GetBaseAddress()) + std::ptrdiff_t(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) std::memcpy(row + 4 * x, Pattern(x, y).data(), 4);
    }
    return frame;
}

Bytes Encode(const Frame& frame) {
    const std::shared_ptr<zel::RecycledMemory> png = VF::CompressPNG(frame);
    return png ? FromMemory(*png) : Bytes();
}

std::uint32_t BigEndian32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

struct RoundTripCase {
    const char* name;
    zel::PixelFormat format;
    int width, height;
    zel::PixelAspectRatio ratio;
    int colorType;  // what the file must hold
};

TEST(EncodePNG, HoldsTheFrameAndDecodesToItExactly) {
    const RoundTripCase cases[] = {
        {"alpha", zel::kPixelFormat_BGRA_4444_8u, 17, 5, {1, 1}, kRGBA},
        {"no alpha", zel::kPixelFormat_BGRX_4444_8u, 17, 5, {10, 11}, kRGB},
        {"one pixel", zel::kPixelFormat_BGRA_4444_8u, 1, 1, {40, 33}, kRGBA},
        {"one column", zel::kPixelFormat_BGRX_4444_8u, 1, 9, {2, 1}, kRGB},
        {"rows without padding", zel::kPixelFormat_BGRA_4444_8u, 64, 3, {1, 1}, kRGBA},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame source = PatternFrame(c.format, c.width, c.height, c.ratio);
        const Bytes png = Encode(source);
        ASSERT_GT(png.size(), 8u);
        const std::vector<Chunk> chunks = ListChunks(png);
        ASSERT_FALSE(chunks.empty());
        ASSERT_EQ(chunks.front().type, "IHDR");
        const Bytes header = ChunkData(png, chunks.front());
        EXPECT_EQ(BigEndian32(header, 0), std::uint32_t(c.width));
        EXPECT_EQ(BigEndian32(header, 4), std::uint32_t(c.height));
        EXPECT_EQ(header[8], 8);            // bit depth
        EXPECT_EQ(header[9], c.colorType);  // colour type
        EXPECT_EQ(header[12], 0);           // not interlaced

        const Frame decoded = Decode(png);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded->GetPixelType(), c.format);
        EXPECT_EQ(decoded->GetBounds(), source->GetBounds());
        const zel::PixelAspectRatio ratio = decoded->GetPixelAspectRatio();
        EXPECT_EQ(ratio.numerator, c.ratio.numerator);
        EXPECT_EQ(ratio.denominator, c.ratio.denominator);
        std::vector<BGRA> expected = Pixels(source);
        if (c.colorType == kRGB) {
            for (BGRA& pixel : expected) pixel[3] = 255;
        }
        EXPECT_EQ(Pixels(decoded), expected);
    }
}

// Frames in other formats go through the copy into 8-bit A R G B first.
TEST(EncodePNG, OtherFormatsAreCopiedToEightBits) {
    Frame source = MakeFrame(zel::kPixelFormat_BGRA_4444_32f, 3, 2);
    auto* pixels = static_cast<float*>(source.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowFloats = source.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes() / 4;
    for (int line = 0; line < 2; ++line) {
        for (int x = 0; x < 3; ++x) {
            float* p = pixels + line * rowFloats + 4 * x;
            p[0] = 0.25f, p[1] = 0.5f, p[2] = 1.0f, p[3] = 0.75f;
        }
    }
    const Frame decoded = Decode(Encode(source));
    ASSERT_FALSE(decoded.empty());
    for (const BGRA& pixel : Pixels(decoded)) {
        EXPECT_NEAR(pixel[0], 64, 1);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_EQ(pixel[2], 255);
        EXPECT_NEAR(pixel[3], 191, 1);
    }
}

std::string ChunkText(const Bytes& png, const std::string& type) {
    const std::optional<Chunk> chunk = FindChunk(ListChunks(png), type);
    if (!chunk) return "";
    const Bytes data = ChunkData(png, *chunk);
    return std::string(data.begin(), data.end());
}

class ScopedClientName {
public:
    explicit ScopedClientName(const std::string& name) : previous_(zel::config::GetClientName()) {
        zel::config::SetClientName(zel::string::UTF8to16(name));
    }
    ~ScopedClientName() { zel::config::SetClientName(previous_); }

private:
    zel::UTF16String previous_;
};

TEST(EncodePNG, WritesTheAspectRatioAndTheCreator) {
    ScopedClientName client("Frame Tool 7");
    const Bytes png = Encode(PatternFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4, {10, 11}));
    // pHYs of a 10:11 pixel: x = 11, y = 10 pixels per unit, unit 0 (ISO/IEC 15948 11.3.5.3:
    // the pixel's width over its height is y over x).
    EXPECT_EQ(ChunkText(png, "pHYs"), std::string("\0\0\0\x0B\0\0\0\x0A\0", 9));
    // zTXt: keyword, a zero separator, compression method 0, then the deflated text (11.3.4.4).
    const std::string ztxt = ChunkText(png, "zTXt");
    ASSERT_GT(ztxt.size(), 9u);
    EXPECT_EQ(ztxt.substr(0, 9), std::string("Creator\0\0", 9));
    const Bytes text = Inflate(Bytes(ztxt.begin() + 9, ztxt.end()), 64);
    EXPECT_EQ(std::string(text.begin(), text.end()), "Frame Tool 7");
    EXPECT_EQ(ChunkText(png, "tEXt"), "");
}

// A ratio with a zero or negative term means nothing to a reader: no pHYs, and the frame decodes
// with square pixels.
TEST(EncodePNG, WritesNoAspectRatioThatIsNotPositive) {
    for (const zel::PixelAspectRatio ratio :
         {zel::PixelAspectRatio(0, 1), zel::PixelAspectRatio(4, 0), zel::PixelAspectRatio(-4, 3)}) {
        const Bytes png = Encode(PatternFrame(zel::kPixelFormat_BGRA_4444_8u, 2, 2, ratio));
        ASSERT_FALSE(png.empty());
        EXPECT_FALSE(FindChunk(ListChunks(png), "pHYs"));
        const Frame decoded = Decode(png);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded->GetPixelAspectRatio(), zel::PixelAspectRatio(1, 1));
    }
}

// The block libpng wrote into starts at the frame's size and is larger than the file; the result
// covers the file alone. Noise does not compress, so its file outgrows the first block.
TEST(EncodePNG, TheResultIsExactlyTheFile) {
    Frame noise = MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 64, 64);
    auto* bytes = static_cast<std::uint8_t*>(noise.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    std::uint32_t state = 12345;
    for (int i = 0; i < 64 * 64 * 4; ++i) bytes[i] = std::uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    const std::uint64_t frameBytes = noise.Query<zel::IVideoFrameMemoryAccess>()->GetDataSize();

    for (const Frame& frame : {PatternFrame(zel::kPixelFormat_BGRA_4444_8u, 8, 8), noise}) {
        const Bytes png = Encode(frame);
        const std::vector<Chunk> chunks = ListChunks(png);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks.back().type, "IEND");
        EXPECT_EQ(chunks.back().end(), png.size());
        const Frame decoded = Decode(png);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(Pixels(decoded), Pixels(frame));
    }
    EXPECT_GT(Encode(noise).size(), frameBytes);
}

// libpng's own simplified reader, which knows nothing of our frames, sees the picture top row
// first, as R G B A.
TEST(EncodePNG, OrdinaryReadersSeeThePicture) {
    const int width = 7, height = 5;
    const Bytes png = Encode(PatternFrame(zel::kPixelFormat_BGRA_4444_8u, width, height));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BGRA p = Pattern(x, y);
            const std::uint8_t* q = &rgba[std::size_t(y * width + x) * 4];
            EXPECT_EQ((BGRA{q[2], q[1], q[0], q[3]}), p) << x << "," << y;
        }
    }
}

TEST(EncodePNG, AnEmptyFrameThrows) {
    EXPECT_THROW(VF::CompressPNG(Frame()), zel::NullPtrException);
    EXPECT_THROW(VF::CompressPNG(zel::string::UTF8to16(std::string("/tmp/never-written.png")), Frame()),
                 zel::NullPtrException);
}

// A frame whose pixels cannot be copied has no picture to encode: no file rather than a black one.
TEST(EncodePNG, AFrameThatCannotBeCopiedGivesNoFile) {
    VF::FrameTraits noMemory;
    noMemory.offersMemoryAccess = false;
    EXPECT_EQ(VF::CompressPNG(MakeFrame(zel::kPixelFormat_BGRA_4444_8u, 4, 4, {1, 1}, noMemory)), nullptr);
}

}  // namespace
