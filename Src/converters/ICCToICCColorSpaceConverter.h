// Converts between two ICC colour spaces with one colour-engine transform, in place on the pixel
// layouts the engine takes, through renderer-converted frames for every other format.
#pragma once

#include "conversion/ColorSpaceConverterBase.h"
#include "conversion/IColorSpaceConverter.h"
#include "krow.h"

namespace CSC {

class ICCToICCColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    ICCToICCColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                const zel::ColorSpace& destination, zel::PixelFormat destinationFormat);

    // Packed kPixelFormat_BGRA_4444_32f rows only, equal row bytes; the source is copied into the
    // destination, which is then transformed in place.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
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
    KROW::ProfileHandle sourceProfile;
    KROW::ProfileHandle destinationProfile;
    KROW::TransformHandle transform;
};

}  // namespace CSC
