// SPDX-License-Identifier: BSD-3-Clause
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "VF/PNG.h"
#include "VF/VideoFrameManipulators.h"
#include "VideoFrameManipulators/FloatFrames.h"
#include "framelibrary.h"
#include "png/Chunks.h"
#include "png/ColorChunks.h"
#include "png/LibpngGlue.h"
#include "png/ParallelDeflate.h"
#include "png/Rows.h"
#include "renderer.h"

namespace VF {

namespace {

using zel::InterfaceRef;
using zel::IVideoFrame;

// The frame's rows, to be packed by pack into rows of bytesPerPixel a pixel.
png::DeflateRows RowsToDeflate(const std::vector<png_bytep>& lines, int width, std::size_t bytesPerPixel,
                               png::RowPacker pack) {
    // Only the row pointers are copied, so the frame must outlive the result. pack has to fit
    // bytesPerPixel, from which the packed row length follows: 1920 pixels at 3 bytes give 5760.
    png::DeflateRows image;
    image.rows.assign(lines.begin(), lines.end());
    image.width = width;
    image.bytesPerPixel = bytesPerPixel;
    image.rowBytes = std::size_t(width) * bytesPerPixel;
    image.pack = pack;
    return image;
}

// The chunks before the image data through libpng, the image data deflated in bands, then IEND.
// The sink's block is sized for the stream once it is known, so an encoding holds the compressed
// image, not a block the size of the raw one.
void WriteInParallel(png_structp png, png_infop info, const png::DeflateRows& image, const PNGEncodeOptions& options,
                     png::MemorySink& sink) {
    png::DeflateSettings settings;
    settings.level = int(options.compression);
    settings.bandRows = options.deflateBandRows;
    settings.threads = options.deflateThreads;
    // The whole stream is made before libpng writes anything, because the block is sized from its
    // length.
    const std::vector<std::uint8_t> stream = png::DeflateImageData(image, settings);
    constexpr std::size_t kChunkFraming = 12;  // length, type and CRC
    constexpr std::size_t kRoomForOtherChunks = 64 << 10;
    // A stream of 2.5 pieces counts 2 + 2 = 4 framings, for three IDAT chunks and IEND.
    const std::size_t room =
        stream.size() + (stream.size() / png::kIDATChunkBytes + 2) * kChunkFraming + kRoomForOtherChunks;
    // The block may only be set up while the sink is empty, as written counts from its start. The
    // exception becomes a null result in CompressPNG.
    if (sink.written != 0 || !sink.output->Allocate(room)) throw std::bad_alloc();

    png_write_info(png, info);
    for (std::size_t at = 0; at < stream.size(); at += png::kIDATChunkBytes) {
        // The pieces are cut at any byte of the one stream; readers join them again, so they must
        // stay consecutive and in order.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), stream.data() + at,
                        std::min(png::kIDATChunkBytes, stream.size() - at));
    }
    // png_write_end would raise an error here, since libpng did not compress these IDAT chunks
    // itself and counts none as written.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
}

// Has to run before png_write_info or png_write_png, which write out what is set here. Size and
// colour space come from the converted frame, not the caller's.
void SetChunks(png_structp png, png_infop info, const InterfaceRef<IVideoFrame>& frame, int bitDepth, bool hasAlpha,
               const PNGEncodeOptions& options) {
    const zel::Rect bounds = frame->GetBounds();
    png::SetHeaderAndChunks(png, info, bounds.width, bounds.height, frame->GetPixelAspectRatio(),
                            frame->GetColorSpace(), bitDepth, hasAlpha, options);
}

std::shared_ptr<zel::RecycledMemory> Encode(png_structp png, png_infop info, const InterfaceRef<IVideoFrame>& argb,
                                            bool hasAlpha, const PNGEncodeOptions& options) {
    const auto memory = argb.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = argb.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const zel::Rect bounds = argb->GetBounds();

    std::shared_ptr<zel::RecycledMemory> output = zel::RecycledMemory::Create(0);
    // Without parallel deflate the raw frame's size is the first guess, and WriteToSink grows the
    // block if it proves short. Otherwise the block waits until WriteInParallel knows the stream's
    // length.
    if (!output || (!options.parallelDeflate && !output->Allocate(std::size_t(memory->GetDataSize())))) return nullptr;
    png::MemorySink sink(output);
    // libpng keeps the sink's address, so sink has to live until the last write.
    png_set_write_fn(png, &sink, png::WriteToSink, png::IgnorePNGFlush);

    SetChunks(png, info, argb, 8, hasAlpha, options);
    std::vector<png_bytep> rows =
        png::PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), bounds.height, kIRFormat_ARGB_8u);
    // libpng keeps this array by pointer, so rows must stay alive and unchanged until
    // png_write_png returns.
    png_set_rows(png, info, rows.data());

    if (options.parallelDeflate) {
        // Pixel size and packer hang on the same flag and must stay a pair: 4 bytes with PackRGBA,
        // 3 with PackRGB.
        WriteInParallel(png, info,
                        RowsToDeflate(rows, bounds.width, hasAlpha ? 4 : 3, hasAlpha ? png::PackRGBA : png::PackRGB),
                        options, sink);
    } else {
        if (options.compression != PNGCompression::kDefault) png_set_compression_level(png, int(options.compression));
        // A R G B becomes R G B A, or R G B without the leading byte.
        const int transforms = hasAlpha ? PNG_TRANSFORM_SWAP_ALPHA | PNG_TRANSFORM_SWAP_ENDIAN
                                        : PNG_TRANSFORM_SWAP_ENDIAN | PNG_TRANSFORM_STRIP_FILLER_BEFORE;
        png_write_png(png, info, transforms, nullptr);
    }
    png_write_flush(png);
    return png::Written(output, sink);
}

// Rows of 16-bit samples made one at a time from the float frame, so that no 16-bit copy of the
// image is held.
std::shared_ptr<zel::RecycledMemory> EncodeSixteenBits(png_structp png, png_infop info,
                                                       const InterfaceRef<IVideoFrame>& floats, bool hasAlpha,
                                                       const PNGEncodeOptions& options) {
    const auto memory = floats.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = floats.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const zel::Rect bounds = floats->GetBounds();
    // Four or three samples of two bytes: 1920 pixels take 15360 bytes with alpha, 11520 without.
    const std::size_t rowBytes = std::size_t(bounds.width) * (hasAlpha ? 8 : 6);

    std::shared_ptr<zel::RecycledMemory> output = zel::RecycledMemory::Create(0);
    // Deflate seldom gives more than it takes: the samples and a filter byte a row, plus room
    // for the chunks, make growing rare.
    constexpr std::size_t kRoomForChunks = 64 << 10;
    // This is a starting size, not a limit: 1920 x 1080 without alpha reserves 11521 * 1080 / 2 +
    // 65536 = 6286876 bytes, and WriteToSink grows the block when more is needed.
    if (!output || (!options.parallelDeflate &&
                    !output->Allocate((rowBytes + 1) * std::size_t(bounds.height) / 2 + kRoomForChunks)))
        return nullptr;
    png::MemorySink sink(output);
    png_set_write_fn(png, &sink, png::WriteToSink, png::IgnorePNGFlush);

    SetChunks(png, info, floats, 16, hasAlpha, options);
    const std::vector<png_bytep> lines =
        png::PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), bounds.height, kIRFormat_BGRA_32f);
    if (options.parallelDeflate) {
        // The lines hold floats, but 8 or 6 is the size of a packed pixel, not the 16 bytes of a
        // float one.
        WriteInParallel(png, info,
                        RowsToDeflate(lines, bounds.width, hasAlpha ? 8 : 6,
                                      hasAlpha ? png::SixteenBitRowWithAlpha : png::SixteenBitRowWithoutAlpha),
                        options, sink);
        png_write_flush(png);
        return png::Written(output, sink);
    }
    if (options.compression != PNGCompression::kDefault) png_set_compression_level(png, int(options.compression));
    png_write_info(png, info);
    std::vector<png_byte> row(rowBytes);
    for (png_bytep line : lines) {
        // One buffer serves every row because png_write_row copies the row before it returns.
        png::SixteenBitRow(reinterpret_cast<const float*>(line), bounds.width, hasAlpha, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_write_flush(png);
    return png::Written(output, sink);
}

}  // namespace

std::shared_ptr<zel::RecycledMemory> CompressPNG(const InterfaceRef<IVideoFrame>& frame) {
    return CompressPNG(frame, PNGEncodeOptions());
}

std::shared_ptr<zel::RecycledMemory> CompressPNG(const InterfaceRef<IVideoFrame>& frame,
                                                 const PNGEncodeOptions& options) {
    const bool hasAlpha = options.alpha.value_or(frame->GetHasAlpha());
    const bool sixteen = options.bitDepth == PNGBitDepth::k16;
    // Each encoder reads a single layout, so the frame is converted first: floats for 16 bits, A R
    // G B bytes for 8.
    const InterfaceRef<IVideoFrame> samples = sixteen ? FloatFrameOf(frame) : png::CopyToARGB(frame);
    if (samples.empty()) return nullptr;
    png::LibpngStructs structs(png::Direction::kWrite);
    if (!structs.ok()) return nullptr;
    // Errors thrown by ThrowPNGException and failed allocations both end as a null result; structs
    // is declared outside, so it outlives the encoder's locals.
    try {
        return sixteen ? EncodeSixteenBits(structs.png(), structs.info(), samples, hasAlpha, options)
                       : Encode(structs.png(), structs.info(), samples, hasAlpha, options);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace VF
