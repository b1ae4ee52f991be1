// SPDX-License-Identifier: BSD-3-Clause
#include "VideoFrameManipulators/CopyAttributes.h"

#include <cstdint>
#include <string>

#include "renderer.h"

namespace VF {
namespace VideoFrameManipulators {

namespace {

// Renderer format bits 4 and 5: formats with them set carry their alpha handling elsewhere.
constexpr int kRendererAlphaVariantBits = 0x30;

constexpr zel::RenderQuality kFieldPreservingQuality = zel::kRenderQuality_Medium;

// The rules apply in order: dropped fields force progressive, then a destination of type Any
// accepts the wanted type, and only then is a definite type weighed. Below medium quality, 1080
// lines into 540 become progressive (1080 >= 1080), while 1080 into 541 go on to the next rule
// (1080 < 1082).
void ApplyFieldTypeRule(const Frame& source, const Frame& destination, zel::RenderQuality quality,
                        zel::FieldType fieldType) {
    const bool given = fieldType != zel::kFieldType_Default;
    if (!given) fieldType = source->GetFieldType();
    const int sourceHeight = source->GetBounds().height;
    const int destinationHeight = destination->GetBounds().height;
    // Nearest-neighbour reduction to half the height or less drops whole fields.
    if (quality < kFieldPreservingQuality && std::int64_t(sourceHeight) >= 2 * std::int64_t(destinationHeight)) {
        destination->SetFieldType(zel::kFieldType_Progressive);
        return;
    }
    if (destination->GetFieldType() == zel::kFieldType_Any) {
        destination->SetFieldType(fieldType);
        return;
    }
    // A definite field type gives way only to one taken from the source, and only if the source is
    // no taller: 540 lines into 1080 take the source's type, 1080 into 720 keep the destination's.
    // An explicit fieldType does not override it.
    if (given || sourceHeight > destinationHeight) return;
    destination->SetFieldType(fieldType);
}

}  // namespace

void TakeAttributes(const Frame& source, const Frame& destination, zel::RenderQuality quality,
                    zel::FieldType fieldType) {
    ApplyFieldTypeRule(source, destination, quality, fieldType);
    destination->SetAlphaType(source->GetAlphaType());
    destination->SetExtendedAttributes(source->GetExtendedAttributes());
}

int AlphaAdjustedRendererFormat(const Frame& frame) {
    const int format = IR_ZELPixelFormatToIRPixelFormat(frame->GetPixelType());
    // Only plain straight-alpha formats are adjusted; every other format is returned as the
    // renderer's mapping gave it.
    if ((format & kRendererAlphaVariantBits) != 0 || (format & kIRFormatAlphaMask) != kIRFormatAlphaStraight)
        return format;
    const bool hasAlpha = frame->GetHasAlpha();
    const int alphaType = frame->GetAlphaType();
    if (hasAlpha && alphaType == 1) return format;
    // Alpha type 3, which OpaqueAlpha sets, ends up as ignored alpha here even though the frame
    // has an alpha channel.
    const int handling = hasAlpha && alphaType == 2 ? kIRFormatAlphaPremultiplied : kIRFormatAlphaIgnore;
    return (format & ~kIRFormatAlphaMask) | handling;
}

void CopyName(const Frame& source, const Frame& destination) {
    const std::string name = source->GetName();
    if (name.empty()) return;
    // Read on every copy: the switch may change while the application runs.
    const bool mark = zel::DebugDatabase::Instance().GetEntry(kMarkCopiedFramesSwitch, "false") == "true";
    destination->SetName(mark ? name + kCopiedNameSuffix : name);
}

void CopyOptionalRect(const Frame& source, const Frame& destination) {
    if (source->GetBounds() != destination->GetBounds()) return;
    zel::Rect rect;
    // A source without an optional rectangle leaves the destination's own in place.
    if (source->GetOptionalRect(rect)) destination->SetOptionalRect(rect);
}

// Only width and height are compared, so frames whose bounds start at different positions still
// match. Alpha type, name and extended attributes play no part.
bool FramesMatch(const Frame& a, const Frame& b) {
    const zel::Rect boundsA = a->GetBounds(), boundsB = b->GetBounds();
    return a->GetPixelType() == b->GetPixelType() && boundsA.width == boundsB.width &&
           boundsA.height == boundsB.height && a->GetPixelAspectRatio() == b->GetPixelAspectRatio() &&
           a->GetFieldType() == b->GetFieldType() && a->GetColorSpace().SameAs(b->GetColorSpace());
}

}  // namespace VideoFrameManipulators
}  // namespace VF
