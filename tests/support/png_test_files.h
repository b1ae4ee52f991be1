// SPDX-License-Identifier: BSD-3-Clause
// PNG files for the codec's tests, benchmark and fuzz corpus: written by libpng itself from
// samples given in the file's own layout, and edited at the chunk level to damage them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zelcore.h"

namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

// PNG colour types (ISO/IEC 15948 11.2.2).
constexpr int kGrey = 0, kRGB = 2, kPalette = 3, kGreyAlpha = 4, kRGBA = 6;

int ChannelsOf(int colorType);

struct Image {
    int width = 1;
    int height = 1;
    int colorType = kRGB;
    int bitDepth = 8;
    bool interlaced = false;
    // width * ChannelsOf(colorType) samples a row, top row first; palette indices for kPalette.
    std::vector<std::uint16_t> samples;

    std::vector<std::array<std::uint8_t, 3>> palette;                      // R G B
    Bytes paletteAlpha;                                                    // tRNS of a palette file
    std::optional<std::array<std::uint16_t, 3>> transparentColor;          // tRNS: grey in [0], or R G B
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pixelsPerUnit;  // pHYs x, y, no unit
    std::string iccName;
    Bytes iccProfile;
    std::vector<std::pair<std::string, std::string>> compressedTexts;  // zTXt keyword, text
};

// Throws std::runtime_error when libpng refuses the image.
Bytes WritePNG(const Image& image);

// The samples of a PNG file as libpng reads them without transformations (8- and 16-bit files of
// the colour types without a palette): colorType, bitDepth, width and height from IHDR, samples
// top row first. Throws std::runtime_error when libpng cannot read it.
Image ReadPNG(const Bytes& png);

// Samples spread over the whole range of the depth, changing from pixel to pixel and channel to
// channel.
std::vector<std::uint16_t> RampSamples(int width, int height, int channels, int bitDepth);
// An image of such samples; palette images get a full palette of distinct colours.
Image Ramp(int width, int height, int colorType, int bitDepth);

struct Chunk {
    std::string type;
    std::size_t offset = 0;  // of its length field
    std::uint32_t length = 0;
    std::size_t end() const { return offset + 12 + length; }
};
// The chunks after the signature, as far as they are whole.
std::vector<Chunk> ListChunks(const Bytes& png);
// The first chunk of the type, copied (so it outlives a temporary list).
std::optional<Chunk> FindChunk(const std::vector<Chunk>& chunks, const std::string& type);
// The chunk's data bytes.
Bytes ChunkData(const Bytes& png, const Chunk& chunk);

// The bytes of text; parts one after another; a PNG four-byte integer (most significant byte first).
Bytes Text(const std::string& text);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes BigEndian(std::uint32_t value);

// length, type, data and CRC.
Bytes MakeChunk(const std::string& type, const Bytes& data);
// tEXt: keyword, NUL, text. iTXt: keyword, NUL, compression flag and method 0, an empty language
// tag and translated keyword, each ended by a NUL, then the text, deflated when compressed
// (ISO/IEC 15948 11.3.4).
Bytes TextChunk(const std::string& keyword, const std::string& text);
Bytes InternationalTextChunk(const std::string& keyword, const std::string& text, bool compressed = false);
// png with chunk inserted before the first chunk of the type.
Bytes InsertBefore(const Bytes& png, const std::string& type, const Bytes& chunk);
// png with the first chunk of the type replaced by chunk (removed, when chunk is empty).
Bytes ReplaceChunk(const Bytes& png, const std::string& type, const Bytes& chunk);

Bytes Deflate(const Bytes& data);
Bytes Inflate(const Bytes& data, std::size_t expectedSize);

// An ICC profile with the BT.709 / sRGB primaries and D65 (IEC 61966-2-1) and linear curves,
// built by LittleCMS directly.
Bytes LinearSRGBProfile();

// A block of exactly these bytes (no slack a reader could run into unnoticed).
std::shared_ptr<const zel::RecycledMemory> ToMemory(const Bytes& bytes);
Bytes FromMemory(const zel::RecycledMemory& memory);

}  // namespace pngtest
