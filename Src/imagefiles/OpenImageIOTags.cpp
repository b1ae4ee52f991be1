// SPDX-License-Identifier: BSD-3-Clause
#include "imagefiles/OpenImageIOTags.h"

#include <cmath>
#include <cstring>

#include "CSC/ColorSpaceQueries.h"
#include "curves/ColorTagTables.h"
#include "krow.h"

namespace CSC::imagefiles {

namespace {

// Chromaticities of files written by others are rounded (often to 4 digits); closer than this
// they are taken as the H.273 primaries.
constexpr float kChromaticityTolerance = 5e-4f;

// The H.273 primaries codes chromaticities are matched against.
constexpr zel::Primaries::Code kKnownPrimaries[] = {
    zel::Primaries::kBT709,     zel::Primaries::kBT2020,    zel::Primaries::kP3D65,  zel::Primaries::kDCIP3,
    zel::Primaries::kBT601_625, zel::Primaries::kBT601_525, zel::Primaries::kCIEXYZ,
};

// SMPTE ST 268 header codes as OpenImageIO names them, with the H.273 codes they stand for: one
// table for the transfer byte, one for the colorimetric byte.
struct DPXCode {
    const char* name;
    std::int32_t code;
};
// Several names share one code, so reading is many to one, and writing through DPXNameOf takes the
// first row with the code. Row order therefore decides what is written: kBT709 goes out as "ITU-R
// 709-4", kBT601 as "ITU-R 601-5 system B or G".
constexpr DPXCode kDPXTransfers[] = {
    {"ITU-R 709-4", zel::Transfer::kBT709},
    {"SMPTE 274M", zel::Transfer::kBT709},
    {"ITU-R 601-5 system B or G", zel::Transfer::kBT601},
    {"ITU-R 601-5 system M", zel::Transfer::kBT601},
    {"ITU-R 2020 NCL", zel::Transfer::kBT2020_10},
    {"Linear", zel::Transfer::kLinear},
};
// Unlike the transfer table, the two BT.601 systems have separate codes here, so 625 and 525 line
// primaries survive a write and a read. There is no "Linear" row; FromDPXCodes supplies primaries
// for that case.
constexpr DPXCode kDPXColorimetrics[] = {
    {"ITU-R 709-4", zel::Primaries::kBT709},
    {"SMPTE 274M", zel::Primaries::kBT709},
    {"ITU-R 601-5 system B or G", zel::Primaries::kBT601_625},
    {"ITU-R 601-5 system M", zel::Primaries::kBT601_525},
    {"ITU-R 2020 NCL", zel::Primaries::kBT2020},
};

// Every model space made here is full range with the RGB matrix, since the pictures hold R G B
// samples and not Y'CbCr; only primaries and transfer vary.
zel::ColorSpace ModelSpace(std::int32_t primaries, std::int32_t transfer) {
    zel::SEIColorCodesRec codes;
    codes.colorPrimaries = std::uint32_t(primaries);
    codes.transferCharacteristics = std::uint32_t(transfer);
    codes.matrixCoefficients = zel::Matrix::kRGB;
    codes.fullRange = 1;
    return zel::ZELColorSpaceFromSEIColorCodes(codes, false);
}

// The test is written as a negated "<=" so that a NaN from the file counts as a mismatch. With the
// tolerance of 0.0005, 0.3130 matches 0.3127 but 0.3140 does not.
bool Matches(const float* a, const float* b, int count) {
    for (int i = 0; i < count; ++i)
        if (!(std::fabs(a[i] - b[i]) <= kChromaticityTolerance)) return false;
    return true;
}

// xy holds eight floats: x, y of red, green and blue at 0 to 5, white at 6 and 7. Known primaries
// are tried first so that an ordinary file gets a model space and not a profile. An empty result,
// with a warning, leaves the fallback to the caller.
zel::ColorSpace FromChromaticities(const float* xy, ImageFileInfo& info) {
    for (const zel::Primaries::Code code : kKnownPrimaries) {
        zel::TaggedColorSpace tags;
        tags.primaries = code;
        const float* primaries = GetPrimaries(tags);
        const float* white = GetWhitePoint(tags);
        // White is compared as well as the primaries because P3-D65 and DCI-P3 have the same red,
        // green and blue and differ only in white.
        if (primaries && white && Matches(xy, primaries, 6) && Matches(xy + 6, white, 2))
            return ModelSpace(code, zel::Transfer::kLinear);
    }
    // Other primaries: a linear profile of them from the colour engine (white first there).
    const double chromaticities[8] = {xy[6], xy[7], xy[0], xy[1], xy[2], xy[3], xy[4], xy[5]};
    const KROW::ProfileHandle profile =
        KROW::CreateKROMatrixShaperProfile("OpenEXR chromaticities", chromaticities, 1.0);
    // A null profile handle skips the conversion, so both a refused profile and a failed
    // conversion end in the warning below.
    if (const std::shared_ptr<zel::ColorSpace> built = profile ? KROW::KROProfileToColorSpace(profile) : nullptr)
        return *built;
    info.warnings.push_back("chromaticities that describe no colour space: passed over");
    return {};
}

// The identifier must survive a round trip through its tags unchanged. Text that parses to codes
// but would be spelled otherwise gives an empty space, which the caller reports and passes over.
zel::ColorSpace FromNamedSpace(const std::string& identifier) {
    const zel::ColorSpace named = zel::ColorSpace::Model(identifier);
    // Only identifiers that name the codes they parse to (predefined names, canonical code texts).
    return zel::TaggedColorSpaceToID(zel::TaggedColorSpaceFromID(identifier)) == identifier ? named : zel::ColorSpace();
}

// The bytes are wrapped as an ICC colour space, opened by the colour engine and turned back into a
// colour space; that last one is returned, not the wrapper. Failure at either engine step sets
// unusableProfile and gives an empty space.
zel::ColorSpace FromProfile(const std::vector<std::uint8_t>& profile, ImageFileInfo& info) {
    const zel::ColorSpace embedded = zel::ColorSpace::ICC(profile.data(), profile.size(), "");
    const KROW::ProfileHandle handle = KROW::GetKROProfileFromColorSpace(embedded);
    const std::shared_ptr<zel::ColorSpace> named = handle ? KROW::KROProfileToColorSpace(handle) : nullptr;
    if (!named) {
        info.unusableProfile = true;
        info.warnings.push_back("an embedded ICC profile the colour engine cannot open: passed over");
        return {};
    }
    return *named;
}

// The match is exact, case included. On a miss code is left as it was, which FromDPXCodes relies
// on.
bool DPXCodeOf(const DPXCode* table, std::size_t size, const std::string& name, std::int32_t& code) {
    for (std::size_t i = 0; i < size; ++i)
        if (name == table[i].name) {
            code = table[i].code;
            return true;
        }
    return false;
}

// Gives the first row's name for a code, or null when the table has none, in which case
// ColorAttributesFor writes no DPX tags.
const char* DPXNameOf(const DPXCode* table, std::size_t size, std::int32_t code) {
    for (std::size_t i = 0; i < size; ++i)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}

zel::ColorSpace FromDPXCodes(const oiio::ColorAttributes& color, ImageFileInfo& info) {
    const std::string& transfer = color.dpxTransfer;
    const std::string& colorimetric = color.dpxColorimetric;
    // Both start at 0 because t is tested below even when the transfer was not found; 0 is not the
    // linear code, so an unknown transfer cannot bring in the BT.709 primaries.
    std::int32_t t = 0, p = 0;
    const bool knownTransfer = DPXCodeOf(kDPXTransfers, std::size(kDPXTransfers), transfer, t);
    // Linear light says nothing of primaries; BT.709 is what DPX files of that kind hold.
    const bool knownPrimaries = DPXCodeOf(kDPXColorimetrics, std::size(kDPXColorimetrics), colorimetric, p) ||
                                (t == zel::Transfer::kLinear && (p = zel::Primaries::kBT709));
    // Both halves are needed. "Linear" with an unknown colorimetric gives linear BT.709, while
    // "ITU-R 709-4" with an empty colorimetric gives no space and a warning.
    if (knownTransfer && knownPrimaries) return ModelSpace(p, t);
    // Two empty names mean the file carries no tags, which is no cause for a warning.
    if (!transfer.empty() || !colorimetric.empty())
        info.warnings.push_back("DPX transfer '" + transfer + "' and colorimetric '" + colorimetric +
                                "' name no colour space here: passed over");
    return {};
}

}  // namespace

// colorSource is set only when a tag really gave the colour space; when a default is returned it
// keeps the value the caller put there.
zel::ColorSpace ColorSpaceFromAttributes(const oiio::ColorAttributes& color, ImageFileFormat format,
                                         const std::vector<std::uint8_t>& profile, ImageFileInfo& info) {
    zel::ColorSpace colorSpace;
    switch (format) {
        case ImageFileFormat::kOpenEXR: {
            // The name is tried before the chromaticities because it can also state a transfer
            // that is not linear. ColorAttributesFor writes both for such a space, and the
            // chromaticities alone would be read as linear light.
            const std::string& named = color.colorSpaceName;
            if (!named.empty()) {
                colorSpace = FromNamedSpace(named);
                if (!colorSpace.empty()) {
                    info.colorSource = ImageColorSource::kColorSpaceName;
                    return colorSpace;
                }
                // No return here: a name that cannot be used still leaves the chromaticities to be
                // tried.
                info.warnings.push_back("cscColorSpace '" + named + "' names no colour space: passed over");
            }
            if (color.chromaticities) {
                colorSpace = FromChromaticities(color.chromaticities->data(), info);
                if (!colorSpace.empty()) info.colorSource = ImageColorSource::kChromaticities;
            }
            // OpenEXR 2.0: without chromaticities the primaries are those of BT.709, white D65.
            return colorSpace.empty() ? ModelSpace(zel::Primaries::kBT709, zel::Transfer::kLinear) : colorSpace;
        }
        case ImageFileFormat::kTIFF:
        case ImageFileFormat::kJPEG:
            // A file without a profile goes to the default silently; one with a profile that
            // cannot be opened goes there too, but with FromProfile's warning and flag.
            if (!profile.empty()) {
                colorSpace = FromProfile(profile, info);
                if (!colorSpace.empty()) info.colorSource = ImageColorSource::kEmbeddedProfile;
            }
            break;
        case ImageFileFormat::kDPX:
            colorSpace = FromDPXCodes(color, info);
            if (!colorSpace.empty()) info.colorSource = ImageColorSource::kDPXCodes;
            break;
        default:
            break;
    }
    // Reached by formats other than OpenEXR, which returns its own linear default above. Files
    // with no usable tags, and formats with no case here, get OR709.
    return colorSpace.empty() ? zel::WorkingSpace::OR709() : colorSpace;
}

oiio::ColorAttributes ColorAttributesFor(const zel::ColorSpace& colorSpace, ImageFileFormat format) {
    const zel::TaggedColorSpace tags = zel::TaggedColorSpaceFromID(colorSpace.identifier);
    oiio::ColorAttributes color;
    switch (format) {
        case ImageFileFormat::kOpenEXR: {
            // A space given by a profile alone has no codes to take primaries from, so the file is
            // left without colour tags.
            if (!colorSpace.IsModel()) return color;
            const float* primaries = GetPrimaries(tags);
            const float* white = GetWhitePoint(tags);
            if (primaries && white)
                color.chromaticities = {primaries[0], primaries[1], primaries[2], primaries[3],
                                        primaries[4], primaries[5], white[0],     white[1]};
            // A linear space needs no name, since chromaticities are read back as linear. Any
            // other would lose its transfer without one.
            if (!colorSpace.isLinear) color.colorSpaceName = colorSpace.identifier;
            return color;
        }
        case ImageFileFormat::kTIFF:
        case ImageFileFormat::kJPEG: {
            // A space that is itself a profile is written with its own bytes. A model space takes
            // the profile of its ICC equivalent, and keeps whatever profile it already had if
            // there is no equivalent.
            std::shared_ptr<const zel::RecycledMemory> profile = colorSpace.iccProfile;
            if (colorSpace.IsModel())
                if (const std::shared_ptr<zel::ColorSpace> equivalent =
                        ICCEquivalentColorSpaceForColorSpace(colorSpace))
                    profile = equivalent->iccProfile;
            // The bytes are copied, so the attributes stay valid after the profile's shared memory
            // is released.
            if (profile && profile->size() > 0)
                color.iccProfile.assign(profile->data(), profile->data() + profile->size());
            return color;
        }
        case ImageFileFormat::kDPX: {
            if (!colorSpace.IsModel()) return color;
            // The isLinear flag overrides the transfer code in the tags, so a linear space is
            // written as "Linear" whatever that code says.
            const std::int32_t transfer = colorSpace.isLinear ? std::int32_t(zel::Transfer::kLinear) : tags.transfer;
            const char* t = DPXNameOf(kDPXTransfers, std::size(kDPXTransfers), transfer);
            const char* p = DPXNameOf(kDPXColorimetrics, std::size(kDPXColorimetrics), tags.primaries);
            // Both names are written or neither. Linear P3-D65 has a transfer name but no
            // colorimetric one; "Linear" written alone would be read back as BT.709 by
            // FromDPXCodes.
            if (t && p) {
                color.dpxTransfer = t;
                color.dpxColorimetric = p;
            }
            return color;
        }
        default:
            return color;
    }
}

}  // namespace CSC::imagefiles
