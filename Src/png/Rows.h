// SPDX-License-Identifier: BSD-3-Clause
// What the encoder's whole-frame and row-by-row forms share: the header and chunks, rows of samples
// made from float B G R A, and the encoded bytes handed out.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "VF/PNG.h"
#include "png/LibpngGlue.h"

namespace VF::png {

// IHDR (R G B or R G B A, not interlaced), pHYs, the "Creator" text and the chunks the options ask
// for.
void SetHeaderAndChunks(png_structp png, png_infop info, int width, int height,
                        const zel::PixelAspectRatio& pixelAspectRatio, const zel::ColorSpace& colorSpace, int bitDepth,
                        bool alpha, const PNGEncodeOptions& options);

// One PNG row of R G B (A) samples from float B G R A, each the nearest code after clamping to
// [0, 1] (NaN 0): 16-bit samples most significant byte first, or 8-bit ones.
void SixteenBitRow(const float* pixels, int width, bool alpha, png_bytep row);
void EightBitRow(const float* pixels, int width, bool alpha, png_bytep row);

// 16-bit rows from float B G R A memory rows, as ParallelDeflate's RowPacker.
void SixteenBitRowWithAlpha(const std::uint8_t* pixels, int width, std::uint8_t* row);
void SixteenBitRowWithoutAlpha(const std::uint8_t* pixels, int width, std::uint8_t* row);

// A R G B rows as the file holds them: R G B A, or R G B without the leading byte.
void PackRGBA(const std::uint8_t* argb, int width, std::uint8_t* rgba);
void PackRGB(const std::uint8_t* argb, int width, std::uint8_t* rgb);

// The frame as 8-bit A R G B of its own size and colour space, the samples 8-bit files are written
// from, or an empty reference when the copy fails or does not give that format (a copy through a
// colour conversion may hand back another frame).
zel::InterfaceRef<zel::IVideoFrame> CopyToARGB(const zel::InterfaceRef<zel::IVideoFrame>& frame);

// IDAT chunks of the parallel path hold at most this much of the stream.
constexpr std::size_t kIDATChunkBytes = std::size_t(1) << 20;

// The encoded bytes in the sink's block, shared and cut to what libpng wrote; empty when none.
std::shared_ptr<zel::RecycledMemory> Written(const std::shared_ptr<zel::RecycledMemory>& output,
                                             const MemorySink& sink);

}  // namespace VF::png
