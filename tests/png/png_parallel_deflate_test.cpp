// SPDX-License-Identifier: BSD-3-Clause
// The encoder's parallel deflate: its image data is one zlib stream that zlib's own inflate accepts
// (Adler-32 and all), holding exactly the filtered rows libpng writes for the same frame, split
// into bands that end on full flushes; every other chunk is libpng's; the files decode to the
// frame's pixels. Images of one row and of a band boundary and one row either side of it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "framelibrary.h"
#include "png_frames.h"

namespace {

using pngtest::Bytes;
using pngtest::Frame;

// Rows of five kinds, so that each of libpng's filters wins somewhere: flat, a ramp across, a
// ramp down, a diagonal and noise.
Frame PatternFrame(int width, int height, bool alpha) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrame(frame, alpha ? zel::kPixelFormat_BGRA_4444_8u : zel::kPixelFormat_BGRX_4444_8u,
                                   width, height, zel::PixelAspectRatio(), zel::WorkingSpace::OR709(), false, false),
              0);
    auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
    const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
    std::uint32_t noise = 12345;
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                noise = noise * 1103515245u + 12345u;
                const int kinds[] = {40 + c, x * (c + 1), line * 3 + c, x + line * 2 + c * 50, int(noise >> 24)};
                base[line * rowBytes + 4 * x + c] = std::uint8_t(kinds[(line + x / 16) % 5]);
            }
            if (!alpha) base[line * rowBytes + 4 * x + 3] = 255;
        }
    }
    return frame;
}

Bytes Encode(const Frame& frame, const VF::PNGEncodeOptions& options) {
    const auto png = VF::CompressPNG(frame, options);
    return png ? pngtest::FromMemory(*png) : Bytes();
}

// The IDAT chunks' data, one after another.
Bytes ImageData(const Bytes& png) {
    Bytes data;
    for (const pngtest::Chunk& chunk : pngtest::ListChunks(png)) {
        if (chunk.type != "IDAT") continue;
        const Bytes part = pngtest::ChunkData(png, chunk);
        data.insert(data.end(), part.begin(), part.end());
    }
    return data;
}

// Every chunk but IDAT, type and data, in order.
std::vector<Bytes> OtherChunks(const Bytes& png) {
    std::vector<Bytes> chunks;
    for (const pngtest::Chunk& chunk : pngtest::ListChunks(png)) {
        if (chunk.type == "IDAT") continue;
        Bytes entry = pngtest::Text(chunk.type);
        const Bytes data = pngtest::ChunkData(png, chunk);
        entry.insert(entry.end(), data.begin(), data.end());
        chunks.push_back(entry);
    }
    return chunks;
}

// zlib's inflate over the whole stream: false unless it ends the stream (checking the Adler-32)
// exactly where the data ends.
bool InflateStream(const Bytes& stream, Bytes& inflated) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    int result = Z_OK;
    std::uint8_t buffer[65536];
    while (result == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        inflated.insert(inflated.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

// Empty stored blocks (00 00 FF FF) that a flush leaves: one at the end of every band but the last.
std::size_t Flushes(const Bytes& stream) {
    const std::uint8_t marker[] = {0x00, 0x00, 0xFF, 0xFF};
    std::size_t count = 0;
    for (auto at = stream.begin(); (at = std::search(at, stream.end(), marker, marker + 4)) != stream.end(); ++at)
        ++count;
    return count;
}

struct Case {
    const char* name;
    int width, height;
    bool alpha;
    int bandRows;  // 0: automatic
    int threads;
    VF::PNGCompression compression;
};

TEST(ParallelDeflate, StreamsHoldLibpngsRowsAndDecodeToTheFrame) {
    using C = VF::PNGCompression;
    const Case cases[] = {
        {"one pixel", 1, 1, true, 8, 4, C::kDefault},
        {"one row", 37, 1, false, 8, 4, C::kDefault},
        {"a band less one row", 29, 7, true, 8, 4, C::kDefault},
        {"one band exactly", 29, 8, true, 8, 4, C::kDefault},
        {"a band and one row", 29, 9, false, 8, 4, C::kDefault},
        {"two bands and one row", 29, 17, true, 8, 3, C::kDefault},
        {"one column", 1, 20, false, 8, 2, C::kDefault},
        {"fast", 64, 33, true, 8, 4, C::kFast},
        {"best", 64, 33, false, 8, 4, C::kBest},
        {"one thread", 64, 33, true, 8, 1, C::kDefault},
        {"automatic bands", 700, 400, true, 0, 0, C::kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = PatternFrame(c.width, c.height, c.alpha);
        VF::PNGEncodeOptions single;
        single.compression = c.compression;
        VF::PNGEncodeOptions parallel = single;
        parallel.parallelDeflate = true;
        parallel.deflateBandRows = c.bandRows;
        parallel.deflateThreads = c.threads;
        const Bytes expected = Encode(frame, single);
        const Bytes actual = Encode(frame, parallel);
        ASSERT_FALSE(expected.empty());
        ASSERT_FALSE(actual.empty());

        Bytes rows;
        const Bytes stream = ImageData(actual);
        ASSERT_TRUE(InflateStream(stream, rows));
        Bytes libpngRows;
        ASSERT_TRUE(InflateStream(ImageData(expected), libpngRows));
        EXPECT_TRUE(rows == libpngRows) << "the rows are not filtered as libpng filters them";
        EXPECT_EQ(OtherChunks(actual), OtherChunks(expected));
        if (c.bandRows > 0) {
            EXPECT_GE(Flushes(stream), std::size_t((c.height - 1) / c.bandRows));
        }

        const Frame decoded = pngtest::Decode(actual);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(pngtest::Pixels(decoded), pngtest::Pixels(frame));
    }
}

// 16-bit files: float frames of exact codes (code / 65535), across a band boundary.
TEST(ParallelDeflate, SixteenBitFilesHoldLibpngsRowsAndDecodeToTheCodes) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        constexpr int kWidth = 23, kHeight = 9;
        Frame frame;
        ASSERT_EQ(VF::CreateVideoFrame(frame, zel::kPixelFormat_BGRA_4444_32f, kWidth, kHeight, zel::PixelAspectRatio(),
                                       zel::WorkingSpace::OR709(), false, false),
                  0);
        auto* base = static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int rowBytes = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        for (int line = 0; line < kHeight; ++line) {
            auto* samples = reinterpret_cast<float*>(base + line * rowBytes);
            for (int i = 0; i < 4 * kWidth; ++i) samples[i] = float((line * 7919 + i * 613) % 65536) / 65535.0f;
        }
        VF::PNGEncodeOptions single;
        single.bitDepth = VF::PNGBitDepth::k16;
        single.alpha = alpha;
        VF::PNGEncodeOptions parallel = single;
        parallel.parallelDeflate = true;
        parallel.deflateBandRows = 4;
        parallel.deflateThreads = 3;
        const Bytes expected = Encode(frame, single);
        const Bytes actual = Encode(frame, parallel);
        Bytes rows, libpngRows;
        ASSERT_TRUE(InflateStream(ImageData(actual), rows));
        ASSERT_TRUE(InflateStream(ImageData(expected), libpngRows));
        EXPECT_TRUE(rows == libpngRows);
        EXPECT_EQ(OtherChunks(actual), OtherChunks(expected));

        VF::PNGDecodeOptions decoding;
        decoding.samples = VF::PNGDecodedSamples::kFloat;
        const Frame decoded = VF::DecompressPNG(pngtest::ToMemory(actual), decoding);
        ASSERT_FALSE(decoded.empty());
        const auto* got =
            static_cast<const std::uint8_t*>(decoded.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
        const int gotRowBytes = decoded.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes();
        int differences = 0;
        for (int line = 0; line < kHeight; ++line)
            for (int i = 0; i < 4 * kWidth; ++i) {
                if (!alpha && i % 4 == 3) continue;
                differences += reinterpret_cast<const float*>(got + line * gotRowBytes)[i] !=
                               reinterpret_cast<const float*>(base + line * rowBytes)[i];
            }
        EXPECT_EQ(differences, 0);
    }
}

// The zlib header says which level made the stream (RFC 1950 FLEVEL), as zlib writes it.
TEST(ParallelDeflate, HeaderNamesTheLevel) {
    const Frame frame = PatternFrame(16, 16, true);
    const struct {
        VF::PNGCompression compression;
        std::uint8_t flags;
    } cases[] = {
        {VF::PNGCompression::kFast, 0x01}, {VF::PNGCompression::kDefault, 0x9C}, {VF::PNGCompression::kBest, 0xDA}};
    for (const auto& c : cases) {
        VF::PNGEncodeOptions options;
        options.compression = c.compression;
        options.parallelDeflate = true;
        const Bytes stream = ImageData(Encode(frame, options));
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(stream[0], 0x78);
        EXPECT_EQ(stream[1], c.flags);
    }
}

}  // namespace
