// The predefined colour-space names: the vocabulary of ZELColorSpaceFromColorSpaceString.
#pragma once

#include "zelcore.h"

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

}  // namespace CSC
