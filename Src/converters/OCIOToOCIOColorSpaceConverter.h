// SPDX-License-Identifier: BSD-3-Clause
// Converts between two OpenColorIO colour spaces through the OpenColorIO provider. The processor is
// built once, with the converter; every conversion still asks for a provider first, so a converter
// whose provider has gone answers that it failed.
#pragma once

#include "converters/ColorSpaceConverterBase.h"
#include "converters/IColorSpaceConverter.h"
#include "ocioprovider.h"
#include "rows/WorkingFrames.h"

namespace CSC {

class OCIOToOCIOColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    // Ready when a provider could be had now; a converter built without one never becomes ready. A
    // ready one keeps the provider's processor for the two colour spaces (or why there is none,
    // which every conversion then answers).
    explicit OCIOToOCIOColorSpaceConverter(const ConversionRequest& request);

    // A R G B formats (properties bit 13) are handed to the provider in their B G R A form: the
    // source through a transient buffer, the destination converted back in place afterwards.
    // Each side's rows are walked by its row bytes (0 for packed rows, negative for rows that run
    // to lower addresses); row bytes that cannot hold width pixels give 0xA00F000E before any
    // memory is touched.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    // The frame's own pixel format is the source format. A converter built for one format on both
    // sides converts the frame in place, in that format; one built for two formats hands back a
    // frame of the destination format: the provider converts float B G R A samples, which the
    // renderer makes from the frame's and turns into the destination's.
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;

private:
    // Rows at increasing addresses, each side's row bytes at least a line.
    int ConvertRows(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                    int height) const;

    OCIOProcessor processor_;
    bool changesFormat_ = false;
    workingframes::ResultFramePlan resultFrame_;
};

}  // namespace CSC
