// SPDX-License-Identifier: BSD-3-Clause
// The predefined colour-space names: the vocabulary of ZELColorSpaceFromColorSpaceString; and the
// names as people write them, with common aliases, for tools and bindings.
#pragma once

#include <string>
#include <vector>

#include "mediaframework.h"

namespace CSC {

// Declares the names as shared constants with one definition each outside this header; without
// extern, a const at namespace scope would be local to every source file. They are UTF-8 strings
// while ZELColorSpaceFromColorSpaceString takes a UTF-16 one, so a conversion lies between the
// two. If they are initialised at run time, the language sets no order between source files, so
// another file's static initialiser should not read them.
extern const zel::UTF8String kColorSpaceName_ACES;
extern const zel::UTF8String kColorSpaceName_NonColorManaged;
extern const zel::UTF8String kColorSpaceName_BT2020LinearRGBFull;
// A name with the Full suffix and its counterpart without it, such as BT2020RGB, are separate
// constants, so choose between them deliberately.
extern const zel::UTF8String kColorSpaceName_BT2020RGBFull;
extern const zel::UTF8String kColorSpaceName_BT2100HLGRGBFull;
extern const zel::UTF8String kColorSpaceName_BT2100PQRGBFull;
extern const zel::UTF8String kColorSpaceName_BT709RGBFull;
extern const zel::UTF8String kColorSpaceName_BT2020NCL;
extern const zel::UTF8String kColorSpaceName_BT2020RGB;
extern const zel::UTF8String kColorSpaceName_BT2100HLGRGB;
extern const zel::UTF8String kColorSpaceName_BT2100HLG;
extern const zel::UTF8String kColorSpaceName_BT2100ICtCpHLG;
extern const zel::UTF8String kColorSpaceName_BT2100ICtCpPQ;
extern const zel::UTF8String kColorSpaceName_BT2100PQRGB;
extern const zel::UTF8String kColorSpaceName_BT2100PQ;
extern const zel::UTF8String kColorSpaceName_BT601525RGB;
extern const zel::UTF8String kColorSpaceName_BT601525;
extern const zel::UTF8String kColorSpaceName_BT601625RGB;
extern const zel::UTF8String kColorSpaceName_BT601625;
extern const zel::UTF8String kColorSpaceName_BT709RGB;
extern const zel::UTF8String kColorSpaceName_BT709;
// Twelve constants in four groups of three: CanonLog, CanonLog2 and CanonLog3, each for Rec2020,
// Rec709, CinemaGamut and DCIP3.
extern const zel::UTF8String kColorSpaceName_CanonLog2_Rec2020;
extern const zel::UTF8String kColorSpaceName_CanonLog3_Rec2020;
extern const zel::UTF8String kColorSpaceName_CanonLog_Rec2020;
extern const zel::UTF8String kColorSpaceName_CanonLog2_Rec709;
extern const zel::UTF8String kColorSpaceName_CanonLog3_Rec709;
extern const zel::UTF8String kColorSpaceName_CanonLog_Rec709;
extern const zel::UTF8String kColorSpaceName_CanonLog2_CinemaGamut;
extern const zel::UTF8String kColorSpaceName_CanonLog3_CinemaGamut;
extern const zel::UTF8String kColorSpaceName_CanonLog_CinemaGamut;
extern const zel::UTF8String kColorSpaceName_CanonLog2_DCIP3;
extern const zel::UTF8String kColorSpaceName_CanonLog3_DCIP3;
extern const zel::UTF8String kColorSpaceName_CanonLog_DCIP3;
extern const zel::UTF8String kColorSpaceName_CinemaMezzanine;
extern const zel::UTF8String kColorSpaceName_DCDMXYZ;
extern const zel::UTF8String kColorSpaceName_ImageP3;
extern const zel::UTF8String kColorSpaceName_P3D65PQFull;
extern const zel::UTF8String kColorSpaceName_P3D65PQ;
extern const zel::UTF8String kColorSpaceName_PanasonicVLog_VGamut;
extern const zel::UTF8String kColorSpaceName_sRGB;
// The Sony set is not a full grid: SLog3 comes with Rec2020, SGamut3Cine and SGamut3, SLog2 with
// SGamut alone.
extern const zel::UTF8String kColorSpaceName_SonySLog3_Rec2020;
extern const zel::UTF8String kColorSpaceName_SonySLog3_SGamut3Cine;
extern const zel::UTF8String kColorSpaceName_SonySLog3_SGamut3;
extern const zel::UTF8String kColorSpaceName_SonySLog2_SGamut;
extern const zel::UTF8String kColorSpaceName_xvYCC709;

// A common name for a colour space that is not its predefined name.
struct ColorSpaceAlias {
    const char* alias;  // as people write it: "Rec.2020"
    const char* name;   // a predefined name ("BT.2020 RGB Full"), or with ocio the name of a colour
                        // space of the default OpenColorIO configuration ("ACEScg")
    bool ocio;
};

// Every alias, each spelling once, in the order they are listed.
const std::vector<ColorSpaceAlias>& ColorSpaceAliases();

// The colour space a name denotes as people write it: a predefined name or an alias, compared
// without regard to case, to blanks, dots, hyphens, underscores and apostrophes, with "Rec" read as
// "BT" and a leading "ITU-R" dropped ("bt709", "Rec. 709" and "ITU-R BT.709" are "BT.709"). True
// with name set to the predefined name (or the OpenColorIO colour space's name) and colorSpace to
// what it denotes: ZELColorSpaceFromColorSpaceString(name, false), or the OpenColorIO colour space
// of that name in the default configuration (which need not have it). False for any other spelling.
// ZELColorSpaceFromColorSpaceString itself still takes only the exact predefined names.
bool LookUpColorSpaceName(const std::string& spelling, std::string& name, zel::ColorSpace& colorSpace);

// For a spelling that LookUpColorSpaceName does not know, up to three that it does, the nearest
// first ("did you mean"): predefined names, and the aliases of OpenColorIO colour spaces. Empty
// when none is near.
std::vector<std::string> SuggestColorSpaceNames(const std::string& spelling);

}  // namespace CSC
