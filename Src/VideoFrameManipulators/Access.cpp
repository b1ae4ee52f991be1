// SPDX-License-Identifier: BSD-3-Clause
// Frame access: addressable and writeable frames, bytes per pixel and row bytes.
#include "VF/VideoFrameManipulators.h"
#include "VideoFrameManipulators/RendererViews.h"
#include "framelibrary.h"
#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

namespace props = zel::pixelprops;

// Bits 1 to 4: depth code and the float flag.
constexpr std::uint32_t kDepthBits = props::kDepthMask | props::kFloat;
constexpr std::uint32_t kKindBit19 = 1u << 19, kKindBit20 = 1u << 20;
constexpr std::uint32_t kInvalidFormatName = zel::FourCC('b', 'a', 'd', 'f');

// An uncompressed, interleaved four-component format: the renderer addresses its pixels directly.
bool IsAddressable(zel::PixelFormat format) {
    const std::uint32_t p = format.properties;
    return props::Kind(p) == props::kKindUncompressed && props::Interleave(p) == props::kInterleaved &&
           props::Fourth(p) != 0;
}

// The requested format in place of the lossless target, when the caller asks for less depth below
// the highest quality and the renderer can handle the format that results.
zel::PixelFormat ShallowerTarget(zel::PixelFormat target, zel::PixelFormat requested, zel::RenderQuality quality) {
    if (target == requested || !IsAddressable(requested) || quality >= zel::kRenderQuality_Max ||
        zel::BytesPerPixelForPixelFormat(target) <= zel::BytesPerPixelForPixelFormat(requested))
        return target;
    const std::uint32_t properties = (target.properties & ~kDepthBits) | (requested.properties & kDepthBits);
    const std::uint32_t name = zel::GuessNameForProperties(properties);
    zel::PixelFormat candidate{name, 0};
    if (name == kInvalidFormatName)
        candidate.properties = zel::kPixelFormatProperties_Invalid;
    else if (name == 0)
        candidate.properties = zel::kPixelFormatProperties_Any;
    else
        candidate.properties = (properties & ~kKindBit20) | kKindBit19;
    return IR_ZELPixelFormatToIRPixelFormat(candidate) != 0 ? candidate : target;
}

}  // namespace

int MakeAddressableVideoFrame(const Frame& source, Frame& destination, zel::PixelFormat requestedFormat,
                              zel::RenderQuality quality) {
    const zel::PixelFormat sourceFormat = source->GetPixelType();
    if (IsAddressable(sourceFormat)) {
        destination = source;
        return 0;
    }
    const zel::PixelFormat target =
        ShallowerTarget(zel::Select4444PixelFormat(sourceFormat, quality), requestedFormat, quality);
    const zel::Rect bounds = source->GetBounds();
    Frame addressable;
    const int created = VF::CreateVideoFrame(addressable, target, bounds.width, bounds.height,
                                             source->GetPixelAspectRatio(), source->GetColorSpace(), false, false);
    if (created < 0) return created;
    addressable->SetFieldType(source->GetFieldType());
    const int result =
        CopyFrameWithFields(source, addressable, quality, zel::kFieldType_Default, zel::ColorManagementSettings());
    if (result >= 0) destination = addressable;
    return result;
}

Frame MakeWriteableVideoFrame(Frame frame, zel::RenderQuality quality) {
    if (!frame->GetReadOnly()) return frame;
    if (frame.Query<zel::INonWriteableVideoFrame>()) return Frame();
    if (frame.Query<zel::ISelfDuplicatingVideoFrame>()) return frame->Duplicate();
    Frame duplicate = frame->Duplicate();
    // A frame that cannot be duplicated has no writeable form.
    if (duplicate.empty()) return duplicate;
    CopyFrameWithFields(frame, duplicate, quality, zel::kFieldType_Default, zel::ColorManagementSettings());
    return duplicate;
}

int GetBytesPerPixelForFrame(const Frame& frame) {
    if (frame.empty()) return 0;
    if (const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()) return access2D->GetBytesPerPixel();
    return zel::BytesPerPixelForPixelFormat(frame->GetPixelType());
}

int GetRowBytesForFrame(const Frame& frame) {
    if (frame.empty()) return 0;
    if (const auto access2D = frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()) return access2D->GetRowBytes();
    return static_cast<int>(LineBytesOf(frame));
}

}  // namespace VideoFrameManipulators
}  // namespace VF
