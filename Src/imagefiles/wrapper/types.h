// SPDX-License-Identifier: BSD-3-Clause
// The module's sample types as OpenImageIO's.
#pragma once

#include <OpenImageIO/typedesc.h>

#include "imagefiles/OpenImageIOModule.h"

namespace oiiowrapper {

using CSC::imagefiles::oiio::SampleType;

// Names the type ReadRows has OpenImageIO convert to, whatever the file holds. kFloat has no case
// of its own and comes out of the default.
inline OIIO::TypeDesc TypeOf(SampleType type) {
    switch (type) {
        case SampleType::kUInt8:
            return OIIO::TypeDesc::UINT8;
        case SampleType::kUInt16:
            return OIIO::TypeDesc::UINT16;
        case SampleType::kHalf:
            return OIIO::TypeDesc::HALF;
        default:
            return OIIO::TypeDesc::FLOAT;
    }
}

}  // namespace oiiowrapper
