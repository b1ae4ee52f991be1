/*
 * Moves frame samples into and out of the float layouts that conversion stages work in.
 * WorkingFloatFrame runs before a stage and either passes a float frame through or fills a new
 * one; ResultInDestinationFormat runs after it and writes the samples out. Both rely on
 * ConvertIntoNewFrame, which creates a frame, checks it with MemoryOf and has the renderer convert
 * into it. Pixel format and sample layout are passed separately, so V U Y A samples may stand in a
 * frame created as B G R A.
 */
#include "converters/WorkingFrames.h"

#include <cstdint>

#include "conversion/ColorSpaceConverterBase.h"
#include "framelibrary.h"
#include "renderer.h"

namespace CSC {
namespace workingframes {

int LayoutCode(zel::PixelFormat format) {
    if (!(format.properties & zel::pixelprops::kYUV)) return kIRFormat_BGRA_32f;
    return (format.properties & zel::pixelprops::kMatrixMask) != 0 ? kIRFormat_VUYA_32f_709 : kIRFormat_VUYA_32f;
}

bool IsWorkingFloatFormat(zel::PixelFormat format) {
    return format == zel::kPixelFormat_BGRA_4444_32f || format == zel::kPixelFormat_VUYA_4444_32f ||
           format == zel::kPixelFormat_VUYA_4444_32f_709;
}

zel::PixelFormat WorkingFormatFor(zel::PixelFormat destinationFormat) {
    if (zel::pixelprops::Depth(destinationFormat.properties) == zel::pixelprops::kDepth32f &&
        zel::pixelprops::Interleave(destinationFormat.properties) == 0)
        return destinationFormat;
    return zel::kPixelFormat_BGRA_4444_32f;
}

bool MemoryOf(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, int width, int height,
              FrameMemory& memory) {
    const auto access = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (!access || !access2D) return false;
    memory.base = static_cast<unsigned char*>(access->GetBaseAddress());
    memory.rowBytes = access2D->GetRowBytes();
    if (!memory.base) return false;
    // An empty picture has no rows to check; leaving here also keeps height - 1 below from going
    // negative before its unsigned cast.
    if (width <= 0 || height <= 0) return true;
    const std::int64_t lineBytes = zel::UncompressedPixelFormatRowBytes(format, width);
    // The last row needs only its own pixels, not a full stride: 3 rows of 48 bytes at a stride of
    // 64 need 2 * 64 + 48 = 176 bytes. Requiring rowBytes >= lineBytes > 0 also rules out negative
    // strides before the cast.
    return lineBytes > 0 && memory.rowBytes >= lineBytes &&
           std::uint64_t(height - 1) * std::uint64_t(memory.rowBytes) + std::uint64_t(lineBytes) <=
               access->GetDataSize();
}

int ConvertIntoNewFrame(const FrameMemory& source, int sourceLayout, zel::PixelFormat format, int targetLayout,
                        int width, int height, zel::PixelAspectRatio aspect, const zel::ColorSpace& colorSpace,
                        zel::InterfaceRef<zel::IVideoFrame>& created, FrameMemory& memory) {
    zel::InterfaceRef<zel::IVideoFrame> frame;
    const int result = VF::CreateVideoFrame(frame, format, width, height, aspect, colorSpace, false, false);
    if (result != 0) return result;
    FrameMemory target;
    if (!MemoryOf(frame, format, width, height, target)) return kResultFailure;
    if (IR_Convert(source.base, source.rowBytes, sourceLayout, target.base, target.rowBytes, targetLayout, width, height,
                   4) != 0)
        return kResultFailure;
    // Outputs are set only after success. WorkingFloatFrame passes the same object as source and
    // memory, so an earlier write would replace the source address before the renderer reads it.
    created = frame;
    memory = target;
    return 0;
}

int WorkingFloatFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format,
                      zel::PixelFormat destinationFormat, int width, int height, zel::PixelAspectRatio aspect,
                      const zel::ColorSpace& colorSpace, zel::InterfaceRef<zel::IVideoFrame>& working,
                      zel::PixelFormat& workingFormat, FrameMemory& memory) {
    working = frame;
    workingFormat = format;
    if (IsWorkingFloatFormat(format)) return 0;
    workingFormat = WorkingFormatFor(destinationFormat);
    // The target layout follows the source format, not workingFormat: the renderer changes depth
    // and packing here but leaves YUV as YUV, even in a B G R A frame.
    return ConvertIntoNewFrame(memory, IR_ZELPixelFormatToIRPixelFormat(format), workingFormat, LayoutCode(format),
                               width, height, aspect, colorSpace, working, memory);
}

int ResultInDestinationFormat(const FrameMemory& working, zel::PixelFormat workingFormat,
                              zel::PixelFormat destinationFormat, int width, int height, zel::PixelAspectRatio aspect,
                              const zel::ColorSpace& destinationColorSpace,
                              zel::InterfaceRef<zel::IVideoFrame>& result) {
    // result is not written on this path, so the caller must already hold the working frame in it.
    // The BT.709 V U Y A format does not qualify and goes through the renderer.
    if (workingFormat == destinationFormat &&
        (destinationFormat == zel::kPixelFormat_BGRA_4444_32f || destinationFormat == zel::kPixelFormat_VUYA_4444_32f))
        return 0;
    FrameMemory output;
    // The source layout comes from destinationFormat because the stage has already left its
    // samples in that colour model, whatever format the working frame was created with.
    return ConvertIntoNewFrame(working, LayoutCode(destinationFormat), destinationFormat,
                               IR_ZELPixelFormatToIRPixelFormat(destinationFormat), width, height, aspect,
                               destinationColorSpace, result, output);
}

}  // namespace workingframes
}  // namespace CSC
