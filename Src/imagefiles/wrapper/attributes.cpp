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

// An array of eight floats. Looking the attribute up with this type is what makes it sound to copy
// eight values from its data.
const OIIO::TypeDesc kChromaticitiesType(OIIO::TypeDesc::FLOAT, 8);

}  // namespace

CSC::imagefiles::oiio::ColorAttributes ColorAttributesOf(const OIIO::ImageSpec& imageSpec) {
    CSC::imagefiles::oiio::ColorAttributes color;
    // An attribute of the same name but another type or length is not found, and chromaticities
    // then stays unset.
    if (const OIIO::ParamValue* xy = imageSpec.find_attribute(kChromaticities, kChromaticitiesType)) {
        const auto* values = static_cast<const float*>(xy->data());
        // The optional must hold an array before its size and begin are used below.
        color.chromaticities.emplace();
        std::copy(values, values + color.chromaticities->size(), color.chromaticities->begin());
    }
    // An absent attribute comes back as an empty string, which the library's side takes as no tag.
    color.colorSpaceName = imageSpec.get_string_attribute(kColorSpaceAttribute);
    color.dpxTransfer = imageSpec.get_string_attribute(kDPXTransfer);
    color.dpxColorimetric = imageSpec.get_string_attribute(kDPXColorimetric);
    return color;
}

void PutColorAttributes(const CSC::imagefiles::oiio::ColorAttributes& color, OIIO::ImageSpec& imageSpec) {
    // Unset or empty values are skipped, so the file does not gain blank attributes that a reader
    // would have to tell from real ones.
    if (color.chromaticities) imageSpec.attribute(kChromaticities, kChromaticitiesType, color.chromaticities->data());
    if (!color.colorSpaceName.empty()) imageSpec.attribute(kColorSpaceAttribute, color.colorSpaceName);
    // The profile goes in as one array of bytes whose length is part of its type.
    if (!color.iccProfile.empty())
        imageSpec.attribute(kICCProfile, OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(color.iccProfile.size())),
                            color.iccProfile.data());
    if (!color.dpxTransfer.empty()) imageSpec.attribute(kDPXTransfer, color.dpxTransfer);
    if (!color.dpxColorimetric.empty()) imageSpec.attribute(kDPXColorimetric, color.dpxColorimetric);
}

}  // namespace oiiowrapper
