// SPDX-License-Identifier: BSD-3-Clause
// The decoder's steps: how every PNG becomes rows of 8-bit B G R and a fourth byte, and which frame
// format holds them.
#pragma once

#include <png.h>

#include "zelmediatypes.h"

namespace VF::png {

// The IHDR fields the decoder works from.
struct PNGHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = PNG_INTERLACE_NONE;
};

// False when libpng has no header.
bool ReadHeader(png_structp png, png_infop info, PNGHeader& header);

// The fewest bytes the header's image data unpacks to: its samples alone, without filter bytes.
std::uint64_t LeastImageDataBytes(const PNGHeader& header);
// False when dataBytes of compressed data cannot unpack to the image the header declares.
bool DataCanHoldImage(const PNGHeader& header, std::uint64_t dataBytes);

// Asks libpng for 8-bit B G R rows with alpha (from the file, or from tRNS) or a 255 filler, grey
// copied into all three; with keep16, 16-bit files give such rows of 16-bit samples in the
// machine's byte order. Returns the number of passes over the rows: 7 for Adam7, else 1.
int SetDecodeTransforms(png_structp png, png_infop info, const PNGHeader& header, bool keep16 = false);

// An alpha channel, or a tRNS chunk.
bool HasTransparency(png_structp png, png_infop info, const PNGHeader& header);

// kPixelFormat_BGRA_4444_8u when the file holds transparency (an alpha channel or tRNS), else
// kPixelFormat_BGRX_4444_8u.
zel::PixelFormat DecodedPixelFormat(png_structp png, png_infop info, const PNGHeader& header);

// Chunks other than image data are bounded by VF::kMaxPNGChunkBytes, and the ones the decoder
// never reads (text, palettes, metadata, unknown chunks) are skipped without being unpacked.
// With readICCP false, iCCP is skipped too (the colour chunks are then read from the bytes).
void LimitChunks(png_structp png, bool readICCP = true);

}  // namespace VF::png
