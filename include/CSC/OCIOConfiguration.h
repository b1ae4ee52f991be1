// SPDX-License-Identifier: BSD-3-Clause
// What an OpenColorIO configuration offers: its colour spaces, displays and views, and the colour
// space a display's view ends in. The configuration is a path, or "" for the default one ($OCIO,
// else the configuration installed with the library), as in zel::ColorSpace::OCIO.
#pragma once

#include <string>
#include <vector>

#include "CSC/ConvertAnyToAny.h"
#include "CSC/ResultCodes.h"
#include "mediaframework.h"

namespace CSC {

struct OCIODisplay {
    std::string name;
    std::vector<std::string> views;  // in the configuration's order; the first is the default
};

struct OCIOConfigurationContents {
    std::string path;                      // the file they come from
    std::vector<std::string> colorSpaces;  // names, not aliases or roles, in the configuration's order
    std::vector<OCIODisplay> displays;     // the active displays, in order
};

// 0, or kResultProviderFailed when no OpenColorIO provider is available or the configuration
// cannot be read (contents then unchanged).
int GetOCIOConfigurationContents(const std::string& configuration, OCIOConfigurationContents& contents);

// The OpenColorIO colour space that a display's view ends in (for ConvertAnyToAny's destination):
// 0, kResultNoOCIODisplayView when the configuration has no such display or no such view of it,
// or kResultProviderFailed as above.
int OCIODisplayViewColorSpace(const std::string& configuration, const std::string& display, const std::string& view,
                              zel::ColorSpace& colorSpace);

// The model colour space whose code values mean what those of an OpenColorIO display colour space
// mean (the same primaries, white and curve, and for PQ and HLG the same light), so that pixels
// rendered for that display can be tagged with ITU-T H.273 codes: sRGB, BT.709, BT.709 with
// gamma 2.2, P3-D65 with the sRGB curve or PQ, BT.2020, BT.2100 PQ and HLG are tried, each on a few
// test colours. Empty when none matches (gamma 2.6 cinema displays have no H.273 curve), and for
// colour spaces that are not OpenColorIO ones.
zel::ColorSpace ModelColorSpaceWithSameCodes(const zel::ColorSpace& colorSpace);

}  // namespace CSC
