// SPDX-License-Identifier: BSD-3-Clause
// Converts between two ICC colour spaces with one colour-engine transform, in place on the pixel
// layouts the engine takes, through renderer-converted frames for every other format. Which layout
// the engine takes depends on the host, which may change between calls: the constructor settles
// the way for both kinds of host.
#pragma once

#include "converters/ColorSpaceConverterBase.h"
#include "converters/IColorSpaceConverter.h"
#include "krow.h"

namespace CSC {

class ICCToICCColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    // Keeps default settings: the transform depends on the profiles alone.
    explicit ICCToICCColorSpaceConverter(const ConversionRequest& request);

    // kPixelFormat_BGRA_4444_32f rows with equal row bytes on both sides (0 for packed rows,
    // negative for rows that run to lower addresses; padding is left alone); the source is copied
    // into the destination, which is then transformed in place. Row bytes that cannot hold width
    // pixels give 0xA00F000E before any memory is touched.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    // The frame's pixels are taken to be in the source format the converter was built for.
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;

    // The engine format, packing code and component kind of the three rules, for a pixel format
    // under the current host application type.
    static zel::PixelFormat EngineFormatFor(zel::PixelFormat format);
    static KRO_PackingCode PackingCodeFor(zel::PixelFormat engineFormat);
    static int ComponentKindFor(zel::PixelFormat engineFormat);

    const KROW::ProfileHandle& SourceProfile() const { return sourceProfile; }
    const KROW::ProfileHandle& DestinationProfile() const { return destinationProfile; }
    const KROW::TransformHandle& Transform() const { return transform; }

private:
    // A frame's way for one kind of host: the engine's format, and renderer conversions into it
    // and out of it where the converter's formats differ from it.
    struct EnginePlan {
        zel::PixelFormat engineFormat;
        KRO_PackingCode packing;
        int componentKind;
        bool convertSource;
        bool convertResult;
    };
    EnginePlan PlanFor(bool argbHost) const;

    KROW::ProfileHandle sourceProfile;
    KROW::ProfileHandle destinationProfile;
    KROW::TransformHandle transform;
    // For hosts of type 1 (the A R G B family throughout), then for every other host.
    EnginePlan argbHostPlan_{};
    EnginePlan otherHostPlan_{};
};

}  // namespace CSC
