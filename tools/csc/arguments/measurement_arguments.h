// SPDX-License-Identifier: BSD-3-Clause
// The arguments itp and delta-itp share: the images (--from), the graphics white the measurement
// converts with (--white) and the scene preference (--scene).
#pragma once

#include <string>

#include "imaging/image_files.h"

class Arguments;

struct Measurement {
    zel::ColorSpace from;             // empty: each image's own colour space
    zel::ColorSpace fromA, fromB;     // --from-a, --from-b (delta-itp): one image's, before --from
    unsigned int whiteLuminance = 0;  // cd/m2, as the script methods take it
};

// Reads --from, --from-a and --from-b where the command has them, --white (a whole number here, as the script methods take it; throws UsageError for
// one that is not) and --scene, which makes colour spaces that may be either scene or display
// referred count as scene referred (the debug switch "CSC.IsScenePreferredConversion"), so that
// they are measured in the HLG ICtCp working space. False with error set.
bool MeasurementFromArguments(const Arguments& arguments, Measurement& measurement, std::string& error);
