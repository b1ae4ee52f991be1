// SPDX-License-Identifier: BSD-3-Clause
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "VF/PNG.h"
#include "framelibrary.h"
#include "png/Chunks.h"
#include "png/ColorChunks.h"
#include "png/Decode.h"
#include "png/LibpngGlue.h"
#include "renderer.h"

namespace VF::png {

bool ReadHeader(png_structp png, png_infop info, PNGHeader& header) {
    int compression = 0, filter = 0;
    return png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colorType,
                        &header.interlace, &compression, &filter) != 0;
}

int SetDecodeTransforms(png_structp png, png_infop info, const PNGHeader& header, bool keep16) {
    png_set_expand(png);
    if (header.colorType & PNG_COLOR_MASK_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    if (header.bitDepth == 16 && !keep16) png_set_strip_16(png);
    // PNG samples are big-endian.
    constexpr std::uint16_t kOne = 1;
    if (header.bitDepth == 16 && keep16 && *reinterpret_cast<const std::uint8_t*>(&kOne) == 1) png_set_swap(png);
    const bool grey = (header.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (header.bitDepth < 8 || grey) png_set_packing(png);
    if (grey) png_set_gray_to_rgb(png);
    png_set_filler(png, header.bitDepth == 16 ? 0xFFFFFFFFu : 0xFFu, PNG_FILLER_AFTER);
    return header.interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
}

bool HasTransparency(png_structp png, png_infop info, const PNGHeader& header) {
    return (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

zel::PixelFormat DecodedPixelFormat(png_structp png, png_infop info, const PNGHeader& header) {
    // tRNS counts as alpha: a palette or key-colour file's transparency is as real as an alpha
    // channel's, and BGRX would tell every later step to ignore it.
    return HasTransparency(png, info, header) ? zel::kPixelFormat_BGRA_4444_8u : zel::kPixelFormat_BGRX_4444_8u;
}

void LimitChunks(png_structp png, bool readICCP) {
    png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);
    // Every ancillary chunk libpng knows except tRNS, and every unknown chunk, is skipped: text
    // chunks in particular would each be unpacked and kept (up to a thousand of them).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte kChunksRead[] = "pHYs\0iCCP";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksRead, readICCP ? 2 : 1);
}

std::uint64_t LeastImageDataBytes(const PNGHeader& header) {
    const int channels = header.colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : header.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                         : 1;
    const std::uint64_t bits =
        std::uint64_t(header.width) * header.height * std::uint64_t(channels) * std::uint64_t(header.bitDepth);
    return bits / 8;
}

bool DataCanHoldImage(const PNGHeader& header, std::uint64_t dataBytes) {
    // Deflate codes at most 258 bytes in one symbol of at least two bits: 1032 to 1 (zlib's own
    // figure), with room for the stream's head and a last partial block.
    constexpr std::uint64_t kLargestDeflateRatio = 1032;
    constexpr std::uint64_t kSlack = 1024;
    return LeastImageDataBytes(header) <= kLargestDeflateRatio * dataBytes + kSlack;
}

}  // namespace VF::png

namespace VF {

namespace {
std::atomic<std::uint64_t> maxDecodedPixels{kDefaultMaxDecodedPNGPixels};
}  // namespace

std::uint64_t GetMaxDecodedPNGPixels() { return maxDecodedPixels.load(std::memory_order_relaxed); }

std::uint64_t SetMaxDecodedPNGPixels(std::uint64_t pixels) {
    return maxDecodedPixels.exchange(pixels, std::memory_order_relaxed);
}

namespace {

using zel::InterfaceRef;
using zel::IVideoFrame;

// How the rows of the frame are filled: libpng's 8-bit rows as they are, or its rows of 8 or 16
// bits widened in place into floats.
struct RowLayout {
    bool floats = false;
    int bytesPerSample = 1;  // of libpng's rows
};

// Line by line from the end, so that no code is overwritten before it is read: sample i's code
// lies at byte i * sizeof(Code), its float at byte 4 i.
template <class Code>
void WidenLine(void* line, int samples) {
    const Code* codes = static_cast<const Code*>(line);
    float* values = static_cast<float*>(line);
    constexpr float kLargestCode = float(std::numeric_limits<Code>::max());
    for (int i = samples - 1; i >= 0; --i) {
        const Code code = codes[i];
        values[i] = float(code) / kLargestCode;
    }
}

// What a decode may spend: the pixels of the frame, and the bytes left after the header, which
// bound what their compressed image data can unpack to.
struct DecodeLimits {
    std::uint64_t maxPixels = 0;
    std::uint64_t dataBytes = 0;
};

DecodeLimits LimitsOf(const png::ReadSource& source, std::uint64_t callBound) {
    DecodeLimits limits;
    limits.maxPixels = GetMaxDecodedPNGPixels();
    if (callBound > 0 && callBound < limits.maxPixels) limits.maxPixels = callBound;
    limits.dataBytes = source.input->size() - std::min<std::size_t>(source.position, source.input->size());
    return limits;
}

// Everything after the header: aspect ratio, the frame and its rows. Returns an empty reference
// for frames that cannot be had; libpng's errors are thrown. Nothing is allocated for a frame above
// the bound, nor for one whose image data cannot be in the bytes left (a truncated file of a
// large header), so either costs nothing near its size.
InterfaceRef<IVideoFrame> DecodeImage(png_structp png, png_infop info, const png::PNGHeader& header, int passes,
                                      const zel::ColorSpace& colorSpace, const RowLayout& layout,
                                      const DecodeLimits& limits, PNGDecodeReport* report) {
    if (std::uint64_t(header.width) * header.height > limits.maxPixels) {
        if (report) report->tooLarge = true;
        return {};
    }
    if (!png::DataCanHoldImage(header, limits.dataBytes)) {
        if (report) report->dataTooShort = true;
        return {};
    }
    png_read_update_info(png, info);
    // The transforms promise four samples a pixel; rows are sized for exactly that.
    if (png_get_rowbytes(png, info) != std::size_t(header.width) * 4 * std::size_t(layout.bytesPerSample)) return {};
    const zel::PixelAspectRatio pixelAspectRatio = png::GetPixelAspectRatio(png, info);
    const zel::PixelFormat format =
        layout.floats ? zel::kPixelFormat_BGRA_4444_32f : png::DecodedPixelFormat(png, info, header);

    InterfaceRef<IVideoFrame> frame;
    if (CreateVideoFrame(frame, format, int(header.width), int(header.height), pixelAspectRatio, colorSpace, false,
                         false) < 0 ||
        frame.empty()) {
        return {};
    }
    frame->SetFieldType(zel::kFieldType_Progressive);
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const int renderFormat = layout.floats ? kIRFormat_BGRA_32f : kIRFormat_BGRA_8u;
    std::vector<png_bytep> rows =
        png::PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), int(header.height), renderFormat);
    for (int pass = 0; pass < passes; ++pass) png_read_rows(png, rows.data(), nullptr, header.height);
    png_read_end(png, info);
    if (layout.floats) {
        const int samples = int(header.width) * 4;
        for (png_bytep row : rows) {
            if (layout.bytesPerSample == 2) {
                WidenLine<std::uint16_t>(row, samples);
            } else {
                WidenLine<std::uint8_t>(row, samples);
            }
        }
    }
    return frame;
}

}  // namespace

InterfaceRef<IVideoFrame> DecompressPNG(const std::shared_ptr<const zel::RecycledMemory>& input) {
    png::LibpngStructs structs(png::Direction::kRead);
    if (!structs.ok()) return {};
    png_structp png = structs.png();
    png_infop info = structs.info();

    png::ReadSource source{input};
    if (!png::StartReading(png, source)) return {};
    png::LimitChunks(png);

    // A damaged or short header throws from here to the caller.
    png_read_info(png, info);
    png::PNGHeader header;
    if (!png::ReadHeader(png, info, header)) return {};
    const int passes = png::SetDecodeTransforms(png, info, header);

    try {
        return DecodeImage(png, info, header, passes, png::GetColorSpace(png, info), RowLayout{}, LimitsOf(source, 0),
                           nullptr);
    } catch (...) {
        return {};
    }
}

InterfaceRef<IVideoFrame> DecompressPNG(const std::shared_ptr<const zel::RecycledMemory>& input,
                                        const PNGDecodeOptions& options, PNGDecodeReport* report) {
    PNGDecodeReport unused;
    PNGDecodeReport& found = report ? *report : unused;
    found = PNGDecodeReport();
    png::LibpngStructs structs(png::Direction::kRead);
    if (!structs.ok()) return {};
    png_structp png = structs.png();
    png_infop info = structs.info();

    png::ReadSource source{input};
    if (!png::StartReading(png, source)) return {};
    png::LimitChunks(png, !options.colorSpaceChunks);

    // A damaged or short header throws from here to the caller.
    png_read_info(png, info);
    png::PNGHeader header;
    if (!png::ReadHeader(png, info, header)) return {};
    found.width = header.width;
    found.height = header.height;
    found.bitDepth = header.bitDepth;
    found.colorType = header.colorType;
    found.hasAlpha = png::HasTransparency(png, info, header);
    RowLayout layout;
    layout.floats = options.samples == PNGDecodedSamples::kFloat ||
                    (options.samples == PNGDecodedSamples::kFileDepth && header.bitDepth == 16);
    layout.bytesPerSample = layout.floats && header.bitDepth == 16 ? 2 : 1;
    const int passes = png::SetDecodeTransforms(png, info, header, layout.bytesPerSample == 2);

    try {
        zel::ColorSpace colorSpace = options.colorSpaceChunks
                                         ? png::ReadColorChunks(input->data(), input->size(), found)
                                         : png::GetColorSpace(png, info);
        if (!options.colorSpace.empty()) colorSpace = options.colorSpace;
        return DecodeImage(png, info, header, passes, colorSpace, layout, LimitsOf(source, options.maxPixels), &found);
    } catch (...) {
        return {};
    }
}

}  // namespace VF
