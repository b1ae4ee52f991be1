// SPDX-License-Identifier: BSD-3-Clause
// Colour-space queries: equivalence, and colour spaces derived from names, from the display and
// from other colour spaces. None of them caches anything, and all are safe from any thread.
#pragma once

#include <memory>

#include "mediaframework.h"

namespace CSC {

// True when pixels in the first colour space and format may be taken as already being in the
// second, so no conversion is needed: always for empty or non-colour-managed colour spaces, a host
// without colour management and the BT.709/BT.601 family; otherwise by the media framework (two
// model colour spaces), the OpenColorIO provider (two OpenColorIO ones, false without a provider)
// or the colour engine through ICC equivalents. Equivalent colour spaces on an RGB and a YUV
// format that the renderer can address are not equivalent. Callers pass the match flag 15.
bool AreColorSpacesEquivalent(const zel::ColorSpace& first, const zel::ColorSpace& second,
                              const zel::PixelFormat& firstFormat, const zel::PixelFormat& secondFormat,
                              const zel::MatchColorSpaceFlag& flag);

// The colour space a predefined name (CSC/ColorSpaceNames.h) denotes; with iccEquivalent its ICC
// equivalent, or the engine's OR709 colour space when it has none.
zel::ColorSpace ZELColorSpaceFromColorSpaceString(const zel::UTF16String& name, bool iccEquivalent);

// The linear-light variant: for a model colour space the same codes with the linear transfer
// characteristic (8) and isLinear set; for an ICC one the profile with linear curves. Other kinds,
// and colour spaces without a linear variant, come back unchanged.
zel::ColorSpace ZELColorSpaceToEquivalentLinearColorSpace(const zel::ColorSpace& colorSpace);

// The ICC colour space standing for a colour space: a copy of an ICC colour space; for a model
// colour space the built-in profile its identifier names (first of "BT.709", "BT.2020 RGB Full",
// "sRGB", "Image P3", "BT.2100 HLG", "BT.2100 PQ", "DCDM X'Y'Z'"); empty otherwise. The result
// keeps the linear flag of the colour space.
std::shared_ptr<zel::ColorSpace> ICCEquivalentColorSpaceForColorSpace(const zel::ColorSpace& colorSpace);

// The main display's ICC colour space; the empty colour space when the display has no profile.
zel::ColorSpace GetMainDisplayColorSpace();

}  // namespace CSC
