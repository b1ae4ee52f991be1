// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ICCToICCColorSpaceConverter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "frames/FrameMemory.h"
#include "rows/WorkingFrames.h"
#include "qex.h"
#include "renderer.h"

namespace CSC {
namespace {

namespace pp = zel::pixelprops;

bool IsArgbHost() { return QEX::GetApplicationType() == QEX::ApplicationType::kArgbEngine; }

// An A R G B host forces the A R G B family on every format; on other hosts the format's own flag
// decides.
bool InARGBFamily(zel::PixelFormat format, bool argbHost) { return argbHost || (format.properties & pp::kARGB) != 0; }

std::uint32_t DepthOf(zel::PixelFormat format) { return pp::Depth(format.properties); }

// Picks the format the engine works in, from depth and channel order. The middle depths split by
// order: a 10-bit format goes to 15u in the A R G B family but to 32-bit float as B G R A. Depths
// not listed are handled as 8-bit.
zel::PixelFormat EngineFormat(zel::PixelFormat format, bool argbHost) {
    const bool argb = InARGBFamily(format, argbHost);
    switch (DepthOf(format)) {
        case pp::kDepth10:
        case pp::kDepth16:
        case pp::kDepth15u:
            return argb ? zel::kPixelFormat_ARGB_4444_15u : zel::kPixelFormat_BGRA_4444_32f;
        case pp::kDepth24:
        case pp::kDepth32f:
            return argb ? zel::kPixelFormat_ARGB_4444_32f : zel::kPixelFormat_BGRA_4444_32f;
        default:
            return argb ? zel::kPixelFormat_ARGB_4444_8u : zel::kPixelFormat_BGRA_4444_8u;
    }
}

// Expects a format returned by EngineFormat, with the same host flag. kPacking_BGRA serves both
// the 16-bit and the float cases, so the packing alone does not tell the sample type; the
// component kind has to go with it.
KRO_PackingCode PackingCode(zel::PixelFormat engineFormat, bool argbHost) {
    const bool argb = InARGBFamily(engineFormat, argbHost);
    switch (DepthOf(engineFormat)) {
        case pp::kDepth10:
        case pp::kDepth16:
        case pp::kDepth15u:
            return argb ? KROW::kPacking_XRGB : KROW::kPacking_BGRA;
        case pp::kDepth24:
        case pp::kDepth32f:
            return argb ? KROW::kPacking_fRGB : KROW::kPacking_BGRA;
        default:
            return argb ? KROW::kPacking_prgb : KROW::kPacking_bgra;
    }
}

}  // namespace

// Answers for the host at the moment of the call. PlanFor passes its own flag instead, so that
// both plans can be made whatever the host is.
zel::PixelFormat ICCToICCColorSpaceConverter::EngineFormatFor(zel::PixelFormat format) {
    return EngineFormat(format, IsArgbHost());
}

KRO_PackingCode ICCToICCColorSpaceConverter::PackingCodeFor(zel::PixelFormat engineFormat) {
    return PackingCode(engineFormat, IsArgbHost());
}

// Ask with the engine format, not the source format. A 10-bit B G R A source is converted to
// floats on a host that is not A R G B, so its engine format gives kComponent32f, while the source
// format itself would give kComponent16u.
int ICCToICCColorSpaceConverter::ComponentKindFor(zel::PixelFormat engineFormat) {
    switch (DepthOf(engineFormat)) {
        case pp::kDepth10:
        case pp::kDepth16:
        case pp::kDepth15u:
            return KROW::kComponent16u;
        case pp::kDepth24:
            return KROW::kComponent24;
        case pp::kDepth32f:
            return KROW::kComponent32f;
        default:
            return KROW::kComponent8u;
    }
}

ICCToICCColorSpaceConverter::ICCToICCColorSpaceConverter(const ConversionRequest& request)
    : ColorSpaceConverterBase(request, zel::ColorManagementSettings()) {
    // Each early return in this constructor skips the assignment of kConverterReady at the end,
    // and both conversions test the state before they use the transform.
    if (sourcePixelFormat.properties & pp::kYUV) return;
    sourceProfile = KROW::GetKROProfileFromColorSpace(sourceColorSpace);
    destinationProfile = KROW::GetKROProfileFromColorSpace(destinationColorSpace);
    if (sourceColorSpace.isLinear) sourceProfile = KROW::GetLinearRGBProfile(sourceProfile);
    if (destinationColorSpace.isLinear) destinationProfile = KROW::GetLinearRGBProfile(destinationProfile);
    // Tested after the linear variants have replaced the profiles, so a missing linear profile is
    // caught as well.
    if (!sourceProfile || !destinationProfile) return;
    transform = KROW::GetKROTransform(sourceProfile, destinationProfile);
    if (!transform) {
        sourceProfile.reset();
        destinationProfile.reset();
        return;
    }
    // Both plans are made up front because the host is looked up anew for each frame.
    argbHostPlan_ = PlanFor(true);
    otherHostPlan_ = PlanFor(false);
    state = kConverterReady;
}

ICCToICCColorSpaceConverter::EnginePlan ICCToICCColorSpaceConverter::PlanFor(bool argbHost) const {
    // Only the source format decides the engine format. An 8-bit source with a float destination
    // therefore passes the engine at 8 bits and is widened afterwards.
    const zel::PixelFormat engine = EngineFormat(sourcePixelFormat, argbHost);
    // With B G R A float on both sides, a host that is not A R G B needs neither conversion and
    // the engine works directly in the frame. On an A R G B host the engine format is A R G B
    // float, so both flags are true.
    return {engine, PackingCode(engine, argbHost), ComponentKindFor(engine), sourcePixelFormat != engine,
            destinationPixelFormat != engine};
}

int ICCToICCColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (state == kConverterNotReady) return kResultFailure;
    const EnginePlan& plan = IsArgbHost() ? argbHostPlan_ : otherHostPlan_;
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    // Rows of the source format must lie inside the frame's memory before the engine or the
    // renderer touches them.
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, sourcePixelFormat, shape, memory)) return kResultFailure;

    // Without a source conversion this stays the caller's own frame, and the engine then
    // overwrites its pixels.
    zel::InterfaceRef<zel::IVideoFrame> working = frame;
    if (plan.convertSource) {
        // The same memory variable is input and output: it describes the source rows going in and
        // the new frame's rows coming out, which is what the engine call below relies on.
        const int created = workingframes::ConvertIntoNewFrame(
            memory, IR_ZELPixelFormatToIRPixelFormat(sourcePixelFormat), plan.engineFormat,
            IR_ZELPixelFormatToIRPixelFormat(plan.engineFormat), shape, destinationColorSpace, working, memory);
        if (created != 0) return created;
    }

    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    int result = KROW::ApplyKROTransform(transform, memory.base, memory.rowBytes, plan.componentKind, shape.width,
                                         shape.height, plan.packing, &options);
    // Negative answers end the conversion. A zero or positive one goes on, and is what the caller
    // gets if no result conversion replaces it.
    if (result < 0) return result;
    if (plan.convertResult) {
        workingframes::FrameMemory output;
        result = workingframes::ConvertIntoNewFrame(
            memory, IR_ZELPixelFormatToIRPixelFormat(plan.engineFormat), destinationPixelFormat,
            IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat), shape, destinationColorSpace, working, output);
        if (result != 0) return result;
    }
    frame = working;
    return result;
}

// Copies the source into the destination and lets the engine work there in place, without the host
// plans or any format conversion. For that reason both formats must be B G R A float and both row
// sizes equal.
int ICCToICCColorSpaceConverter::ConvertBuffers(void* source, int sourceRowBytes, void* destination,
                                                int destinationRowBytes, int width, int height, const zel::Guid*) {
    if (state == kConverterNotReady) return kResultFailure;
    if (!source || !destination) return kResultBadArgument;
    if (sourcePixelFormat != zel::kPixelFormat_BGRA_4444_32f ||
        destinationPixelFormat != zel::kPixelFormat_BGRA_4444_32f || sourceRowBytes != destinationRowBytes)
        return kResultBadArgument;
    // Rows shorter than their pixels would make the copy run past what the caller described. The
    // engine checks the row bytes of a single row too, so they are checked as for two.
    constexpr int kPixelBytes = 16;
    std::ptrdiff_t step = 0;
    // A pixel is four floats, 16 bytes, so a row of 100 pixels needs 1600 bytes. The product is
    // taken in 64 bits so that a large width cannot overflow an int.
    if (width > 0 && height > 0 &&
        !VF::BufferRowStep(destinationRowBytes, std::int64_t(width) * kPixelBytes, std::max(height, 2), step))
        return kResultBadArgument;
    // An empty image skips the checks and the copy but still reaches the engine, with the caller's
    // row bytes, so the engine decides the answer.
    if (width <= 0 || height <= 0) step = destinationRowBytes;
    // The engine refuses float rows that split floats; refused here with its code before the copy,
    // the destination keeps what it held.
    if (width > 0 && height > 0 &&
        (reinterpret_cast<std::uintptr_t>(destination) | std::uintptr_t(step)) % alignof(float) != 0)
        return KROW::kKROErrorBadArgument;
    // When both pointers are equal the pixels are already in place and only the transform is left
    // to do.
    if (source != destination && width > 0) {
        const auto* from = static_cast<const unsigned char*>(source);
        auto* to = static_cast<unsigned char*>(destination);
        for (int y = 0; y < height; ++y) {
            // The offset is widened before multiplying: row 40000 at 64000 bytes a row lies
            // 2560000000 bytes in, beyond a 32-bit int.
            const std::ptrdiff_t offset = std::ptrdiff_t(y) * step;
            // Only the pixels are copied, so padding at the end of a destination row is kept: with
            // 100 pixels and a step of 2048, 448 bytes stay as they were.
            std::memmove(to + offset, from + offset, std::size_t(width) * kPixelBytes);
        }
    }
    // The buffers hold B G R A floats, whatever the host: the A R G B engine order of an
    // ApplicationType::kArgbEngine host would transform alpha as a colour and leave blue alone.
    const _t_KRO_Options options = KROW::GetDefaultKROOptions(false);
    // The engine's answer is returned as it is, negative error codes included.
    return KROW::ApplyKROTransform(transform, destination, int(step), KROW::kComponent32f, width, height,
                                   KROW::kPacking_BGRA, &options);
}

}  // namespace CSC
