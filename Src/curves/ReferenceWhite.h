// SPDX-License-Identifier: BSD-3-Clause
// The reference white of a model colour space: the linear value it gives to its white, which the
// converters use to scale between SDR and HDR spaces.
#pragma once

#include <array>

#include "mediaframework.h"

namespace CSC {

// The linear value a colour space gives to its white for a graphics white of luminance cd/m²;
// PQ and HLG whites are quantised to the 876 steps of a 10-bit narrow-range signal.
// Throws boost::bad_function_call when the tags decode but have no encoding curve to derive it.
std::array<float, 3> GetReferenceWhite(const zel::TaggedColorSpace& tags, float luminance);

}  // namespace CSC
