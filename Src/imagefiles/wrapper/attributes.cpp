// SPDX-License-Identifier: BSD-3-Clause
#include "attributes.h"

#include <algorithm>

namespace oiiowrapper {

namespace {

// OpenEXR's attribute names; the chromaticities are x, y of red, green, blue and white.
constexpr const char* kChromaticities = "chromaticities";
constexpr const char* kColorSpaceAttribute = "cscColorSpace";
constexpr const char* kICCProfile = "ICCProfile";
constexpr const char* kDPXTransfer = "dpx:Transfer";
constexpr const char* kDPXColorimetric = "dpx:Colorimetric";

const OIIO::TypeDesc kChromaticitiesType(OIIO::TypeDesc::FLOAT, 8);

}  // namespace

CSC::imagefiles::oiio::ColorAttributes ColorAttributesOf(const OIIO::ImageSpec& spec) {
    CSC::imagefiles::oiio::ColorAttributes color;
    if (const OIIO::ParamValue* xy = spec.find_attribute(kChromaticities, kChromaticitiesType)) {
        const auto* values = static_cast<const float*>(xy->data());
        color.chromaticities.emplace();
        std::copy(values, values + color.chromaticities->size(), color.chromaticities->begin());
    }
    color.colorSpaceName = spec.get_string_attribute(kColorSpaceAttribute);
    color.dpxTransfer = spec.get_string_attribute(kDPXTransfer);
    color.dpxColorimetric = spec.get_string_attribute(kDPXColorimetric);
    return color;
}

void PutColorAttributes(const CSC::imagefiles::oiio::ColorAttributes& color, OIIO::ImageSpec& spec) {
    if (color.chromaticities) spec.attribute(kChromaticities, kChromaticitiesType, color.chromaticities->data());
    if (!color.colorSpaceName.empty()) spec.attribute(kColorSpaceAttribute, color.colorSpaceName);
    if (!color.iccProfile.empty())
        spec.attribute(kICCProfile, OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(color.iccProfile.size())),
                       color.iccProfile.data());
    if (!color.dpxTransfer.empty()) spec.attribute(kDPXTransfer, color.dpxTransfer);
    if (!color.dpxColorimetric.empty()) spec.attribute(kDPXColorimetric, color.dpxColorimetric);
}

}  // namespace oiiowrapper
