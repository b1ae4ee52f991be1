#include <png.h>

#include <cstdint>
#include <vector>

#include "VF/PNG.h"
#include "framelibrary.h"
#include "png/DecodeTransforms.h"
#include "png/LibpngStructs.h"
#include "png/PNGChunks.h"
#include "png/PictureRows.h"
#include "png/ReadSource.h"
#include "renderer.h"

namespace VF {

namespace {

using zel::InterfaceRef;
using zel::IVideoFrame;

// Everything after the header: colour space, aspect ratio, the frame and its rows. Returns an
// empty reference for frames that cannot be had; libpng's errors are thrown.
InterfaceRef<IVideoFrame> DecodeImage(png_structp png, png_infop info, const png::PNGHeader& header, int passes) {
    const zel::ColorSpace colorSpace = png::GetColorSpace(png, info);
    png_read_update_info(png, info);
    // The transforms promise four bytes a pixel; rows are sized for exactly that.
    if (png_get_rowbytes(png, info) != std::size_t(header.width) * 4) return {};
    const zel::PixelAspectRatio pixelAspectRatio = png::GetPixelAspectRatio(png, info);
    const zel::PixelFormat format = png::DecodedPixelFormat(png, info, header);

    if (std::uint64_t(header.width) * header.height > GetMaxDecodedPNGPixels()) return {};
    InterfaceRef<IVideoFrame> frame;
    if (CreateVideoFrame(frame, format, int(header.width), int(header.height), pixelAspectRatio, colorSpace, false,
                         false) < 0 ||
        frame.empty()) {
        return {};
    }
    frame->SetFieldType(zel::kFieldType_Progressive);
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    std::vector<png_bytep> rows =
        png::PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), int(header.height), kIRFormat_BGRA_8u);
    for (int pass = 0; pass < passes; ++pass) png_read_rows(png, rows.data(), nullptr, header.height);
    png_read_end(png, info);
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
        return DecodeImage(png, info, header, passes);
    } catch (...) {
        return {};
    }
}

}  // namespace VF
