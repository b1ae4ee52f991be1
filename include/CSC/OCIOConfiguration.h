// SPDX-License-Identifier: BSD-3-Clause
// What an OpenColorIO configuration offers: its colour spaces, displays and views, and the colour
// space a display's view ends in. The configuration is a path, or "" for the default one ($OCIO,
// else the configuration installed with the library), as in zel::ColorSpace::OCIO.
#pragma once

#include <string>
#include <vector>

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

}  // namespace CSC
