// SPDX-License-Identifier: BSD-3-Clause
// Colour-space utilities of the media framework: the BT.709 and BT.601 families, the OR709
// working space, matching, synchronisation with pixel formats and readable names.
#include "color_tags_internal.h"

namespace zel {

namespace {

// Works on model colour spaces through their tags: an identifier is turned into tags by
// TaggedColorSpaceFromID, and these are compared, changed or described. Colour spaces of other
// kinds carry no such tags, so the functions that take a colour space deal with them before any
// tags are read. The BT.709 and BT.601 tests compare the identifier itself. The name tables serve
// only DescribeTags, which ZELColorSpaceToString uses for identifiers that are code text. Nothing
// here keeps state between calls.
struct CodeName {
    std::int32_t code;
    const char* name;
};

namespace P = Primaries;
namespace T = Transfer;
namespace M = Matrix;

const CodeName kPrimariesNames[] = {
    {P::kBT709, "BT.709"},
    {P::kUnspecified, "unspecified"},
    {P::kBT470M, "BT.470 System M"},
    {P::kBT601_625, "BT.601 625"},
    {P::kBT601_525, "BT.601 525"},
    {P::kSMPTE240M, "SMPTE 240M"},
    {P::kGenericFilm, "generic film"},
    {P::kBT2020, "BT.2020"},
    {P::kCIEXYZ, "CIE XYZ"},
    {P::kDCIP3, "DCI-P3"},
    {P::kP3D65, "P3 D65"},
    {P::kEBU3213, "EBU Tech. 3213-E"},
    {P::kSGamut, "S-Gamut"},
    {P::kSGamut3, "S-Gamut3"},
    {P::kSGamut3Cine, "S-Gamut3.Cine"},
    {P::kVGamut, "V-Gamut"},
    {P::kCinemaGamut, "Cinema Gamut"},
};
const CodeName kTransferNames[] = {
    {T::kBT709, "BT.709"},
    {T::kUnspecified, "unspecified"},
    {T::kGamma22, "gamma 2.2"},
    {T::kGamma28, "gamma 2.8"},
    {T::kBT601, "BT.601"},
    {T::kSMPTE240M, "SMPTE 240M"},
    {T::kLinear, "linear"},
    {T::kXvYCC, "xvYCC"},
    {T::kSRGB, "sRGB"},
    {T::kBT2020_10, "BT.2020 10-bit"},
    {T::kBT2020_12, "BT.2020 12-bit"},
    {T::kPQ, "PQ"},
    {T::kST428, "SMPTE ST 428-1"},
    {T::kHLG, "HLG"},
    {T::kSLog2, "S-Log2"},
    {T::kSLog3, "S-Log3"},
    {T::kVLog, "V-Log"},
    {T::kCanonLog2, "Canon Log 2"},
    {T::kCanonLog3, "Canon Log 3"},
    {T::kCanonLog, "Canon Log"},
};
const CodeName kMatrixNames[] = {
    {M::kRGB, "RGB"},
    {M::kBT709, "BT.709"},
    {M::kUnspecified, "unspecified"},
    {M::kBT601_625, "BT.601 625"},
    {M::kBT601_525, "BT.601 525"},
    {M::kSMPTE240M, "SMPTE 240M"},
    {M::kBT2020NCL, "BT.2020 NCL"},
    {M::kBT2020CL, "BT.2020 CL"},
    {M::kICtCp, "ICtCp"},
};

template <std::size_t N>
std::string NameOfCode(const CodeName (&table)[N], std::int32_t code) {
    for (const CodeName& entry : table) {
        if (entry.code == code) return entry.name;
    }
    // A code without a row still gives usable text: transfer 9 has no entry in kTransferNames and
    // reads "code 9".
    return "code " + std::to_string(code);
}

// Builds the text in a fixed order. "H273 P9 T16 M0 full ref0 d10" gives "Primaries BT.2020,
// transfer PQ, matrix RGB, full range, display-referred, 10-bit".
std::string DescribeTags(const TaggedColorSpace& tags) {
    // By Referred code.
    static const char* const kReferred[] = {"display-referred", "scene-referred", "reference unspecified"};
    std::string text = "Primaries " + NameOfCode(kPrimariesNames, tags.primaries);
    text += ", transfer " + NameOfCode(kTransferNames, tags.transfer);
    text += ", matrix " + NameOfCode(kMatrixNames, tags.matrix);
    text += tags.fullRange ? ", full range" : ", narrow range";
    text += ", ";
    // Parsed code text can hold any referred value up to 255, but the array has three entries, so
    // the test must come before the indexing.
    text += tags.referred <= Referred::kUnspecified ? kReferred[tags.referred] : "reference unspecified";
    text += ", " + std::to_string(tags.bitDepth) + "-bit";
    return text;
}

}  // namespace

namespace WorkingSpace {
ColorSpace OR709() { return ColorSpace::Model(kOR709WorkingIdentifier); }
}  // namespace WorkingSpace

bool IsRec709ColorSpace(const ColorSpace& colorSpace) {
    if (!colorSpace.IsModel()) return false;
    const std::string& id = colorSpace.identifier;
    return id == "BT.709" || id == "BT.709 RGB" || id == "BT.709 RGB Full" || id == kOR709WorkingIdentifier;
}

bool IsRec601ColorSpace(const ColorSpace& colorSpace) {
    if (!colorSpace.IsModel()) return false;
    const std::string& id = colorSpace.identifier;
    return id == "BT.601 525" || id == "BT.601 525 RGB" || id == "BT.601 625" || id == "BT.601 625 RGB";
}

ColorSpace SynchronizeColorSpaceWithPixelFormat(const ColorSpace& colorSpace, const PixelFormat& format) {
    if (!colorSpace.IsModel()) return colorSpace;
    // The wildcard is ruled out first, so that its bits are not read as those of a real format.
    if (format.properties == kPixelFormatProperties_Any || (format.properties & pixelprops::kYUV) == 0) {
        return colorSpace;
    }
    TaggedColorSpace tags = TaggedColorSpaceFromID(colorSpace.identifier);
    // A matrix that already names a coding wins over the format: BT.2020 NCL stays as it is on a
    // BT.709 YUV format.
    if (tags.matrix != M::kRGB && tags.matrix != M::kUnspecified) return colorSpace;
    tags.matrix = pixelprops::MatrixVariant(format.properties) == pixelprops::kMatrix709 ? M::kBT709 : M::kBT601_525;
    // Going through the tags finds a predefined name where there is one. On a BT.709 YUV format
    // "BT.709 RGB" becomes "BT.709", while "BT.709 RGB Full" becomes "H273 P1 T1 M1 full ref2 d8".
    ColorSpace synchronized = ColorSpace::Model(TaggedColorSpaceToID(tags));
    // Model is given only the identifier, so the linear flag has to be carried over separately.
    synchronized.isLinear = colorSpace.isLinear;
    return synchronized;
}

bool DoColorSpacesMatch(const ColorSpace& a, const ColorSpace& b, const MatchColorSpaceFlag& flag) {
    // The flag plays no part once either side is not a model colour space.
    if (!a.IsModel() || !b.IsModel()) return a.SameAs(b);
    if (a.isLinear != b.isLinear) return false;
    // Bit depth and referred-ness have no flag, so a difference in them alone does not prevent a
    // match, even with kMatchColorSpace_All.
    const TaggedColorSpace ta = TaggedColorSpaceFromID(a.identifier);
    const TaggedColorSpace tb = TaggedColorSpaceFromID(b.identifier);
    if ((flag & kMatchColorSpace_Primaries) && ta.primaries != tb.primaries) return false;
    if ((flag & kMatchColorSpace_Transfer) && ta.transfer != tb.transfer) return false;
    if ((flag & kMatchColorSpace_Matrix) && ta.matrix != tb.matrix) return false;
    if ((flag & kMatchColorSpace_Range) && (ta.fullRange != 0) != (tb.fullRange != 0)) return false;
    return true;
}

std::string ZELColorSpaceToString(const ColorSpace& colorSpace, int descriptiveName, int /*reserved*/) {
    switch (colorSpace.kind) {
        case kColorSpaceKind_Empty:
            return "Empty";
        case kColorSpaceKind_Model:
            // Predefined names and the working identifier are not code text, so they come back
            // unchanged even when a description is asked for.
            if (descriptiveName == 1 && IsCodeText(colorSpace.identifier)) {
                return DescribeTags(TaggedColorSpaceFromID(colorSpace.identifier));
            }
            return colorSpace.identifier;
        case kColorSpaceKind_OCIO:
            return colorSpace.ocioColorSpaceName;
        case kColorSpaceKind_NonColorManaged:
            return kNonColorManagedName;
        default:
            return colorSpace.identifier;  // ICC: the profile's name
    }
}

int GetSupportedColorimetryForTransferCharacteristic(int transferCharacteristic) {
    // Camera logs exist only as scene-referred curves.
    constexpr int kSceneColorimetry = 1;
    // This is a threshold and not a lookup, so a new vendor curve needs no change here as long as
    // its code is 1000 or more.
    return transferCharacteristic >= kFirstVendorCode ? kSceneColorimetry : 0;
}

}  // namespace zel
