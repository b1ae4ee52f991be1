// SPDX-License-Identifier: BSD-3-Clause
// Colour tags of model colour spaces: the predefined names, the canonical code text and the
// exchange with colour-code records.
#include "color_tags_internal.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace zel {

namespace {

namespace P = Primaries;
namespace T = Transfer;
namespace M = Matrix;
namespace R = Referred;

// Converts model colour spaces between three forms: identifier, tags and colour-code record. The
// table of predefined models links names to tags. TaggedColorSpaceFromID tries a predefined name,
// then the working identifier, then code text; TaggedColorSpaceToID goes back and prefers a name
// to code text. The record functions pass through these two, so a record with the tags of a
// predefined name ends in that name. ParseCodeText checks its result by writing it again with
// CodeTextForTags, so the reader and the writer must change together.
constexpr std::uint8_t kNarrow = 0, kFull = 1;
// Bit depths for the table's last column. The last three columns are all std::uint8_t, so values
// put in the wrong order there would still compile.
constexpr std::uint8_t kSDR = 8, kHDR = 10;

// Names without "Full" are narrow range, except the display and cinema RGB spaces that are full
// range by definition (sRGB, Image P3, DCDM, Cinema Mezzanine).
const PredefinedModel kModels[] = {
    {"BT.2020 Linear RGB Full", P::kBT2020, T::kLinear, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"BT.2020 RGB Full", P::kBT2020, T::kBT2020_10, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"BT.2100 HLG RGB Full", P::kBT2020, T::kHLG, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"BT.2100 PQ RGB Full", P::kBT2020, T::kPQ, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"BT.709 RGB Full", P::kBT709, T::kBT709, M::kRGB, kFull, R::kUnspecified, kSDR},
    {"BT.2020 NCL", P::kBT2020, T::kBT2020_10, M::kBT2020NCL, kNarrow, R::kUnspecified, kHDR},
    {"BT.2020 RGB", P::kBT2020, T::kBT2020_10, M::kRGB, kNarrow, R::kUnspecified, kHDR},
    {"BT.2100 HLG RGB", P::kBT2020, T::kHLG, M::kRGB, kNarrow, R::kUnspecified, kHDR},
    {"BT.2100 HLG", P::kBT2020, T::kHLG, M::kBT2020NCL, kNarrow, R::kUnspecified, kHDR},
    {"BT.2100 ICtCp HLG", P::kBT2020, T::kHLG, M::kICtCp, kNarrow, R::kUnspecified, kHDR},
    {"BT.2100 ICtCp PQ", P::kBT2020, T::kPQ, M::kICtCp, kNarrow, R::kUnspecified, kHDR},
    {"BT.2100 PQ RGB", P::kBT2020, T::kPQ, M::kRGB, kNarrow, R::kUnspecified, kHDR},
    {"BT.2100 PQ", P::kBT2020, T::kPQ, M::kBT2020NCL, kNarrow, R::kUnspecified, kHDR},
    {"BT.601 525 RGB", P::kBT601_525, T::kBT601, M::kRGB, kNarrow, R::kUnspecified, kSDR},
    {"BT.601 525", P::kBT601_525, T::kBT601, M::kBT601_525, kNarrow, R::kUnspecified, kSDR},
    {"BT.601 625 RGB", P::kBT601_625, T::kBT601, M::kRGB, kNarrow, R::kUnspecified, kSDR},
    {"BT.601 625", P::kBT601_625, T::kBT601, M::kBT601_625, kNarrow, R::kUnspecified, kSDR},
    {"BT.709 RGB", P::kBT709, T::kBT709, M::kRGB, kNarrow, R::kUnspecified, kSDR},
    {"BT.709", P::kBT709, T::kBT709, M::kBT709, kNarrow, R::kUnspecified, kSDR},
    {"Canon Log2/Rec. 2020", P::kBT2020, T::kCanonLog2, M::kBT2020NCL, kNarrow, R::kScene, kHDR},
    {"Canon Log3/Rec. 2020", P::kBT2020, T::kCanonLog3, M::kBT2020NCL, kNarrow, R::kScene, kHDR},
    {"Canon Log/Rec. 2020", P::kBT2020, T::kCanonLog, M::kBT2020NCL, kNarrow, R::kScene, kHDR},
    {"Canon Log2/Rec. 709", P::kBT709, T::kCanonLog2, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log3/Rec. 709", P::kBT709, T::kCanonLog3, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log/Rec. 709", P::kBT709, T::kCanonLog, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log2/Cinema Gamut", P::kCinemaGamut, T::kCanonLog2, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log3/Cinema Gamut", P::kCinemaGamut, T::kCanonLog3, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log/Cinema Gamut", P::kCinemaGamut, T::kCanonLog, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log2/DCI-P3", P::kDCIP3, T::kCanonLog2, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log3/DCI-P3", P::kDCIP3, T::kCanonLog3, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Canon Log/DCI-P3", P::kDCIP3, T::kCanonLog, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Cinema Mezzanine", P::kP3D65, T::kST428, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"DCDM X'Y'Z'", P::kCIEXYZ, T::kST428, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"Image P3", P::kP3D65, T::kSRGB, M::kRGB, kFull, R::kUnspecified, kSDR},
    {"P3D65 PQ Full", P::kP3D65, T::kPQ, M::kRGB, kFull, R::kUnspecified, kHDR},
    {"P3D65 PQ", P::kP3D65, T::kPQ, M::kRGB, kNarrow, R::kUnspecified, kHDR},
    {"Panasonic V-Log/V-Gamut", P::kVGamut, T::kVLog, M::kBT709, kNarrow, R::kScene, kHDR},
    {"sRGB", P::kBT709, T::kSRGB, M::kRGB, kFull, R::kUnspecified, kSDR},
    {"Sony S-Log3/Rec. 2020", P::kBT2020, T::kSLog3, M::kBT2020NCL, kNarrow, R::kScene, kHDR},
    {"Sony S-Log3/S-Gamut3.Cine", P::kSGamut3Cine, T::kSLog3, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Sony S-Log3/S-Gamut3", P::kSGamut3, T::kSLog3, M::kBT709, kNarrow, R::kScene, kHDR},
    {"Sony S-Log2/S-Gamut", P::kSGamut, T::kSLog2, M::kBT709, kNarrow, R::kScene, kHDR},
    {"xvYCC709", P::kBT709, T::kXvYCC, M::kBT709, kNarrow, R::kUnspecified, kSDR},
};

// The formats in ParseCodeText and CodeTextForTags spell this prefix out again; all three must
// agree or no code text is accepted.
const char kCodeTextPrefix[] = "H273 ";

TaggedColorSpace TagsOf(const PredefinedModel& model) {
    TaggedColorSpace tags;
    tags.primaries = model.primaries;
    tags.transfer = model.transfer;
    tags.matrix = model.matrix;
    tags.bitDepth = model.bitDepth;
    tags.fullRange = model.fullRange;
    tags.reserved = 0;
    tags.referred = model.referred;
    return tags;
}

// Bit depth and the reserved byte are not part of a colour space's identity.
bool SameIdentity(const TaggedColorSpace& tags, const PredefinedModel& model) {
    // Range is compared as a flag, so any non-zero value counts as full. The rows hold only
    // scene-referred or unspecified, so display-referred tags match no name and stay code text,
    // such as "H273 P1 T1 M1 narrow ref0 d8".
    return tags.primaries == model.primaries && tags.transfer == model.transfer && tags.matrix == model.matrix &&
           (tags.fullRange != 0) == (model.fullRange != 0) && tags.referred == model.referred;
}

// Writes to tags only on success; on failure the caller's value is untouched.
bool ParseCodeText(const std::string& text, TaggedColorSpace& tags) {
    // The size of the array includes the terminating null, hence the minus 1.
    if (text.compare(0, sizeof(kCodeTextPrefix) - 1, kCodeTextPrefix) != 0) return false;
    int primaries = 0, transfer = 0, matrix = 0;
    unsigned referred = 0, bitDepth = 0;
    // Holds the seven characters that %7s may store plus the null; the array size and the width in
    // the format must change together.
    char range[8] = {};
    int consumed = 0;
    // %n stores how many characters were read but does not count as a conversion, so a full match
    // returns 6, not 7.
    if (std::sscanf(text.c_str(), "H273 P%d T%d M%d %7s ref%u d%u%n", &primaries, &transfer, &matrix, range, &referred,
                    &bitDepth, &consumed) != 6) {
        return false;
    }
    // Rejects anything after the bit depth, as in "d10x", which sscanf alone would accept.
    if (static_cast<std::size_t>(consumed) != text.size()) return false;
    // Must come before the casts to 8 bits: 258 would otherwise wrap to 2 and pass as a valid
    // value.
    if (referred > 255 || bitDepth > 255) return false;
    TaggedColorSpace parsed;
    parsed.primaries = primaries;
    parsed.transfer = transfer;
    parsed.matrix = matrix;
    parsed.referred = static_cast<std::uint8_t>(referred);
    parsed.bitDepth = static_cast<std::uint8_t>(bitDepth);
    if (std::strcmp(range, "full") == 0) {
        parsed.fullRange = 1;
    } else if (std::strcmp(range, "narrow") == 0) {
        parsed.fullRange = 0;
    } else {
        return false;
    }
    // Only the canonical spelling is accepted, so one colour space has one identifier.
    if (CodeTextForTags(parsed) != text) return false;
    tags = parsed;
    return true;
}

}  // namespace

// The comparison is exact, including case. The result points into the constant table, so it stays
// valid and must not be freed; null means the name has no row, which is also the case for ACES,
// Non Color Managed and the working identifier.
const PredefinedModel* FindPredefinedModel(const std::string& name) {
    for (const PredefinedModel& model : kModels) {
        if (name == model.name) return &model;
    }
    return nullptr;
}

bool IsCodeText(const std::string& identifier) {
    TaggedColorSpace ignored;
    return ParseCodeText(identifier, ignored);
}

std::string CodeTextForTags(const TaggedColorSpace& tags) {
    // The longest text, with three codes of eleven characters each, "narrow", ref255 and d255, has
    // 62 characters, so it is never cut off.
    char text[96];
    std::snprintf(text, sizeof(text), "H273 P%d T%d M%d %s ref%u d%u", tags.primaries, tags.transfer, tags.matrix,
                  tags.fullRange ? "full" : "narrow", unsigned(tags.referred), unsigned(tags.bitDepth));
    return text;
}

TaggedColorSpace TaggedColorSpaceFromID(const std::string& identifier) {
    if (const PredefinedModel* model = FindPredefinedModel(identifier)) return TagsOf(*model);
    // The working identifier has no row of its own and borrows this one. The result is
    // dereferenced unchecked, so the row "BT.709 RGB Full" must keep its name.
    if (identifier == kOR709WorkingIdentifier) return TagsOf(*FindPredefinedModel("BT.709 RGB Full"));
    TaggedColorSpace tags;
    if (ParseCodeText(identifier, tags)) return tags;
    // The default tags also carry narrow range and 10 bits, so unreadable text gives the same tags
    // as "H273 P2 T2 M2 narrow ref2 d10".
    return TaggedColorSpace();
}

// A name does not keep the bit depth: BT.2020 NCL tags at 12 bits give "BT.2020 NCL", which reads
// back as 10. The tags of the working space give "BT.709 RGB Full", so the working identifier does
// not survive a round trip through tags.
std::string TaggedColorSpaceToID(const TaggedColorSpace& tags) {
    for (const PredefinedModel& model : kModels) {
        // The first matching row wins, so a new row with the identity of an earlier one would
        // never be returned.
        if (SameIdentity(tags, model)) return model.name;
    }
    TaggedColorSpace canonical = tags;
    canonical.fullRange = tags.fullRange ? 1 : 0;
    return CodeTextForTags(canonical);
}

ColorSpace ZELColorSpaceFromSEIColorCodes(const SEIColorCodesRec& codes, bool /*reserved*/) {
    // Codes beyond the 32-bit signed tags describe no colour space.
    if (codes.colorPrimaries > INT32_MAX || codes.transferCharacteristics > INT32_MAX ||
        codes.matrixCoefficients > INT32_MAX) {
        return ColorSpace();
    }
    TaggedColorSpace tags;
    tags.primaries = static_cast<std::int32_t>(codes.colorPrimaries);
    tags.transfer = static_cast<std::int32_t>(codes.transferCharacteristics);
    tags.matrix = static_cast<std::int32_t>(codes.matrixCoefficients);
    // Too large a depth is clamped, not refused: 300 becomes 255, where a plain cast would give
    // 44.
    tags.bitDepth = static_cast<std::uint8_t>(codes.bitDepth > 255 ? 255 : codes.bitDepth);
    tags.fullRange = codes.fullRange != 0 ? 1 : 0;
    // The record can only say scene-referred or not, so 0 becomes unspecified rather than
    // display-referred. This is what lets codes 1, 1, 1 in narrow range find the row "BT.709".
    tags.referred = codes.sceneReferred != 0 ? Referred::kScene : Referred::kUnspecified;
    return ColorSpace::Model(TaggedColorSpaceToID(tags));
}

bool ZELColorSpaceToSEIColorCodes(const ColorSpace& colorSpace, SEIColorCodesRec& codes, bool /*reserved*/) {
    if (!colorSpace.IsModel()) return false;
    const TaggedColorSpace tags = TaggedColorSpaceFromID(colorSpace.identifier);
    codes.colorPrimaries = static_cast<std::uint32_t>(tags.primaries);
    codes.transferCharacteristics = static_cast<std::uint32_t>(tags.transfer);
    codes.matrixCoefficients = static_cast<std::uint32_t>(tags.matrix);
    codes.bitDepth = tags.bitDepth;
    codes.fullRange = tags.fullRange != 0 ? 1 : 0;
    codes.reservedFlag = 0;
    // Display-referred and unspecified both become 0, so the difference between them is lost in a
    // record.
    codes.sceneReferred = tags.referred == Referred::kScene ? 1 : 0;
    return true;
}

const std::vector<std::string>& PredefinedColorSpaceNames() {
    // Built on the first call, once even with several threads, and never deleted, so the returned
    // reference stays valid until the program ends.
    static const std::vector<std::string>* names = [] {
        // These two are not model colour spaces and have no rows, so they are added by hand; with
        // the 43 rows they make 45.
        auto* list = new std::vector<std::string>{kACESName, kNonColorManagedName};
        for (const PredefinedModel& model : kModels) list->push_back(model.name);
        return list;
    }();
    return *names;
}

// Accepts exactly the names listed by PredefinedColorSpaceNames, so a special name added there
// needs a branch here. Code text and the working identifier are not predefined names and give the
// empty colour space.
ColorSpace ZELColorSpaceFromSDKPredefinedColorSpace(const std::string& name) {
    if (name == kACESName) return ColorSpace::OCIO("", "ACES2065-1");
    if (name == kNonColorManagedName) return ColorSpace::NonColorManaged();
    if (FindPredefinedModel(name)) return ColorSpace::Model(name);
    return ColorSpace();
}

}  // namespace zel
