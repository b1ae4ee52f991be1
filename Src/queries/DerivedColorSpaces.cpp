// SPDX-License-Identifier: BSD-3-Clause
// Colour spaces derived from names, from the display and from other colour spaces.
#include <cstring>

#include "CSC/ColorSpaceQueries.h"
#include "krow.h"
#include "queries/ColorCodes.h"

namespace CSC {
namespace {

// Derives colour spaces from others: the ICC equivalent of a model, the space behind a predefined
// name, the linear-light form of a space, and the space of the main display. The ICC routes go
// through a KROW profile handle and end in KROProfileToColorSpace, whose null result is checked
// before use. The name lookup builds on the ICC equivalent, which searches the table below for
// models and copies ICC spaces.
struct ICCEquivalent {
    const char* fragment;
    KROW::ProfileHandle (*profile)();
};

// Searched in this order; the first fragment contained in the identifier wins, so every BT.709
// name maps to OR709 before any later row is looked at.
constexpr ICCEquivalent kICCEquivalents[] = {
    {"BT.709", KROW::GetOR709KROProfile},
    {"BT.2020 RGB Full", KROW::GetOR2020KROProfile},
    {"sRGB", KROW::GetSRGBKroProfile},
    {"Image P3", KROW::GetImageP3KROProfile},
    {"BT.2100 HLG", KROW::GetRec2100HLGKROProfile},
    {"BT.2100 PQ", KROW::GetRec2100PQKROProfile},
    {"DCDM X'Y'Z'", KROW::GetDCDMD65KROProfile},
};

}  // namespace

std::shared_ptr<zel::ColorSpace> ICCEquivalentColorSpaceForColorSpace(const zel::ColorSpace& colorSpace) {
    std::shared_ptr<zel::ColorSpace> result;
    if (colorSpace.kind == zel::kColorSpaceKind_Model) {
        for (const ICCEquivalent& row : kICCEquivalents) {
            // A case-sensitive substring test: an identifier with "BT.2020 RGB Full" anywhere in
            // it finds OR2020, while one with only "BT.2020 RGB" matches no row and leaves the
            // result null.
            if (colorSpace.identifier.find(row.fragment) != std::string::npos) {
                result = KROW::KROProfileToColorSpace(row.profile());
                break;
            }
        }
    } else if (colorSpace.kind == zel::kColorSpaceKind_ICC) {
        result = std::make_shared<zel::ColorSpace>(colorSpace);
    }
    // Only the flag is carried over. A linear BT.709 model gets the ordinary OR709 profile marked
    // linear, so whoever uses the profile must still take its linear form.
    if (result) result->isLinear = colorSpace.isLinear;
    return result;
}

zel::ColorSpace ZELColorSpaceFromColorSpaceString(const zel::UTF16String& name, bool iccEquivalent) {
    const zel::UTF8String utf8 = zel::string::UTF16to8(name);
    const zel::ColorSpace named = zel::ZELColorSpaceFromSDKPredefinedColorSpace(std::string(utf8.data(), utf8.size()));
    if (!iccEquivalent) return named;
    if (std::shared_ptr<zel::ColorSpace> equivalent = ICCEquivalentColorSpaceForColorSpace(named)) return *equivalent;
    // Reached when the named space has no ICC equivalent; an empty space is the answer only if
    // OR709 cannot be turned into one either.
    std::shared_ptr<zel::ColorSpace> or709 = KROW::KROProfileToColorSpace(KROW::GetOR709KROProfile());
    return or709 ? *or709 : zel::ColorSpace();
}

zel::ColorSpace ZELColorSpaceToEquivalentLinearColorSpace(const zel::ColorSpace& colorSpace) {
    zel::ColorSpace result = colorSpace;
    if (colorSpace.empty()) return result;
    if (colorSpace.IsModel()) {
        // Starts from the preset because the conversion's result is ignored: any code it does not
        // write keeps its preset value.
        zel::SEIColorCodesRec codes = kPresetColorCodes;
        (void)zel::ZELColorSpaceToSEIColorCodes(colorSpace, codes, false);
        codes.transferCharacteristics = zel::Transfer::kLinear;
        result = zel::ZELColorSpaceFromSEIColorCodes(codes, false);
        result.isLinear = 1;
        (void)zel::AddColorSpaceToCache(result);
        return result;
    }
    if (colorSpace.IsICC()) {
        // Each stage runs only if the one before gave something, so a failure anywhere returns the
        // input unchanged, not an empty space.
        KROW::ProfileHandle profile = KROW::GetKROProfileFromColorSpace(colorSpace);
        if (profile) profile = KROW::GetLinearRGBProfile(profile);
        if (profile) {
            if (std::shared_ptr<zel::ColorSpace> linear = KROW::KROProfileToColorSpace(profile)) result = *linear;
        }
    }
    return result;
}

zel::ColorSpace GetMainDisplayColorSpace() {
    zel::ColorSpace result;
    KROW::ProfileHandle profile = KROW::CreateMainMonitorKROProfile();
    if (profile) {
        if (std::shared_ptr<zel::ColorSpace> display = KROW::KROProfileToColorSpace(profile)) result = *display;
    }
    return result;
}

}  // namespace CSC
