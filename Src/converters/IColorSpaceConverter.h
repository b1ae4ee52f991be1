// SPDX-License-Identifier: BSD-3-Clause
// The one interface every converter kind implements.
#pragma once

#include "CSC/ResultCodes.h"
#include "mediaframework.h"

namespace CSC {

class IColorSpaceConverter {
public:
    // Raw pixel buffers. The key is the conversion key the converter was cached under.
    virtual int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                               int height, const zel::Guid* key) = 0;
    // A frame; the converter may re-point the reference to a frame that holds the result.
    virtual int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) = 0;
    // A piece of one row of float B G R A pixels in place, with the results ConvertVideoFrame
    // gives a frame of them (pieces as CSC::PreparedConversion::kRowPieceAlignment says), for the
    // kinds that convert such rows without a frame. The others convert no pieces.
    virtual bool ConvertsRowPieces() const { return false; }
    virtual int ConvertRowPiece(float* /*pixels*/, int /*count*/) { return kResultBadArgument; }
    virtual ~IColorSpaceConverter() = default;
};

using ConverterHandle = std::shared_ptr<IColorSpaceConverter>;

}  // namespace CSC
