// SPDX-License-Identifier: BSD-3-Clause
// The transforms behind a processor request: interchange ends and display/view rendering, in
// configurations already read.
#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include <string>

#include "ocioprovider.h"

namespace ociowrapper {

namespace OCIO = OCIO_NAMESPACE;

// One end of a request, resolved in its configuration.
struct RequestEnd {
    OCIO::ConstConfigRcPtr config;
    std::string name;          // a colour space (or role, or alias) of config
    bool interchange = false;  // the end is config's CIE XYZ D65 interchange instead
};

// The processor from source to destination (rendered for display and view when both are given).
// Null, with status set to a negative ocioprovider code, when a name, the interchange, the display
// or the view is not in the configuration, or OpenColorIO refuses the transforms.
OCIO::ConstProcessorRcPtr BuildProcessor(const RequestEnd& source, const RequestEnd& destination, bool sameConfig,
                                         const std::string& display, const std::string& view, int& status);

// Whether config has display, and view among its views (the active ones as well as the others).
bool HasDisplayView(const OCIO::Config& config, const std::string& display, const std::string& view);

// The colour space a display's view ends in (the display's own for views that name none).
std::string DisplayViewColorSpace(const OCIO::Config& config, const std::string& display, const std::string& view);

}  // namespace ociowrapper
