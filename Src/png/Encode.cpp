#include <png.h>

#include <algorithm>
#include <vector>

#include "VF/PNG.h"
#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"
#include "png/Chunks.h"
#include "png/LibpngGlue.h"
#include "png/ParallelDeflate.h"
#include "renderer.h"

namespace VF {

namespace {

using zel::InterfaceRef;
using zel::IVideoFrame;

// The frame as 8-bit A R G B of its own size and colour space, or an empty reference when the copy
// fails or does not give that format (a copy through a colour conversion may hand back another
// frame).
InterfaceRef<IVideoFrame> CopyToARGB(const InterfaceRef<IVideoFrame>& frame) {
    const zel::Rect bounds = frame->GetBounds();
    InterfaceRef<IVideoFrame> argb;
    // The copy writes every pixel, or the frame is not used.
    if (CreateVideoFrameForOverwrite(argb, zel::kPixelFormat_ARGB_4444_8u, bounds.width, bounds.height,
                                     frame->GetPixelAspectRatio(), frame->GetColorSpace()) < 0 ||
        argb.empty()) {
        return {};
    }
    argb->SetFieldType(zel::kFieldType_Progressive);
    if (VideoFrameManipulators::CopyFrame(frame, argb, zel::kRenderQuality_High, zel::ColorManagementSettings()) < 0) {
        return {};
    }
    const zel::Rect copied = argb->GetBounds();
    if (argb->GetPixelType() != zel::kPixelFormat_ARGB_4444_8u || copied.width != bounds.width ||
        copied.height != bounds.height) {
        return {};
    }
    return argb;
}

// IDAT chunks of the parallel path hold at most this much of the stream.
constexpr std::size_t kIDATChunkBytes = std::size_t(1) << 20;

// A R G B rows as the file holds them: R G B A, or R G B without the leading byte.
void PackRGBA(const std::uint8_t* argb, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x, argb += 4, rgba += 4) {
        rgba[0] = argb[1];
        rgba[1] = argb[2];
        rgba[2] = argb[3];
        rgba[3] = argb[0];
    }
}
void PackRGB(const std::uint8_t* argb, int width, std::uint8_t* rgb) {
    for (int x = 0; x < width; ++x, argb += 4, rgb += 3) {
        rgb[0] = argb[1];
        rgb[1] = argb[2];
        rgb[2] = argb[3];
    }
}

// The chunks before the image data through libpng, the image data deflated in bands, then IEND.
void WriteInParallel(png_structp png, png_infop info, const std::vector<png_bytep>& rows, int width, bool hasAlpha,
                     const PNGEncodeOptions& options) {
    png::DeflateRows image;
    image.rows.assign(rows.begin(), rows.end());
    image.width = width;
    image.bytesPerPixel = hasAlpha ? 4 : 3;
    image.rowBytes = std::size_t(width) * image.bytesPerPixel;
    image.pack = hasAlpha ? PackRGBA : PackRGB;
    png::DeflateSettings settings;
    settings.level = int(options.compression);
    settings.bandRows = options.deflateBandRows;
    settings.threads = options.deflateThreads;
    const std::vector<std::uint8_t> stream = png::DeflateImageData(image, settings);

    png_write_info(png, info);
    for (std::size_t at = 0; at < stream.size(); at += kIDATChunkBytes) {
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), stream.data() + at,
                        std::min(kIDATChunkBytes, stream.size() - at));
    }
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
}

std::shared_ptr<zel::RecycledMemory> Encode(png_structp png, png_infop info, const InterfaceRef<IVideoFrame>& argb,
                                            bool hasAlpha, const PNGEncodeOptions& options) {
    const auto memory = argb.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = argb.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    const zel::Rect bounds = argb->GetBounds();

    std::shared_ptr<zel::RecycledMemory> output = zel::RecycledMemory::Create(0);
    if (!output || !output->Allocate(std::size_t(memory->GetDataSize()))) return nullptr;
    png::MemorySink sink(output);
    png_set_write_fn(png, &sink, png::WriteToSink, png::IgnorePNGFlush);

    png_set_IHDR(png, info, png_uint_32(bounds.width), png_uint_32(bounds.height), 8,
                 hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows =
        png::PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), bounds.height, kIRFormat_ARGB_8u);
    png_set_rows(png, info, rows.data());
    png::SetPixelAspectRatio(png, info, argb->GetPixelAspectRatio());
    png::SetCreator(png, info, zel::string::UTF16toStdString(zel::config::GetClientName()));

    if (options.parallelDeflate) {
        WriteInParallel(png, info, rows, bounds.width, hasAlpha, options);
    } else {
        if (options.compression != PNGCompression::kDefault) png_set_compression_level(png, int(options.compression));
        // A R G B becomes R G B A, or R G B without the leading byte.
        const int transforms = hasAlpha ? PNG_TRANSFORM_SWAP_ALPHA | PNG_TRANSFORM_SWAP_ENDIAN
                                        : PNG_TRANSFORM_SWAP_ENDIAN | PNG_TRANSFORM_STRIP_FILLER_BEFORE;
        png_write_png(png, info, transforms, nullptr);
    }
    png_write_flush(png);

    if (!output->data() || output->size() == 0) return nullptr;
    std::shared_ptr<zel::RecycledMemory> result = zel::RecycledMemory::Create(0);
    if (!result) return nullptr;
    // Shares the block libpng wrote into, cut to what it wrote.
    result->AttachToExternalBuffer(output, output->data(), std::min(output->size(), sink.written));
    return result;
}

}  // namespace

std::shared_ptr<zel::RecycledMemory> CompressPNG(const InterfaceRef<IVideoFrame>& frame) {
    return CompressPNG(frame, PNGEncodeOptions());
}

std::shared_ptr<zel::RecycledMemory> CompressPNG(const InterfaceRef<IVideoFrame>& frame,
                                                 const PNGEncodeOptions& options) {
    const bool hasAlpha = frame->GetHasAlpha();
    const InterfaceRef<IVideoFrame> argb = CopyToARGB(frame);
    if (argb.empty()) return nullptr;
    png::LibpngStructs structs(png::Direction::kWrite);
    if (!structs.ok()) return nullptr;
    try {
        return Encode(structs.png(), structs.info(), argb, hasAlpha, options);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace VF
