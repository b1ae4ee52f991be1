// SPDX-License-Identifier: BSD-3-Clause
#include "CSC/ColorSpaceNames.h"

namespace CSC {

// Gives colour space names one string constant each, for code that refers to a space by name. The
// text, not the identifier, is what a lookup compares, so its spaces, dots and slashes matter. The
// alias table in ColorSpaceNameLookup.cpp repeats several of these texts as literals, such as
// "BT.709" and "Image P3", so a change to one here has to be made there too.
const zel::UTF8String kColorSpaceName_ACES("ACES");
const zel::UTF8String kColorSpaceName_NonColorManaged("Non Color Managed");
const zel::UTF8String kColorSpaceName_BT2020LinearRGBFull("BT.2020 Linear RGB Full");
const zel::UTF8String kColorSpaceName_BT2020RGBFull("BT.2020 RGB Full");
const zel::UTF8String kColorSpaceName_BT2100HLGRGBFull("BT.2100 HLG RGB Full");
// Differs from "BT.2100 PQ RGB" and "BT.2100 PQ" below only in its last words, yet all three are
// separate names. The aliases "PQ" and "ST 2084" lead to this one.
const zel::UTF8String kColorSpaceName_BT2100PQRGBFull("BT.2100 PQ RGB Full");
const zel::UTF8String kColorSpaceName_BT709RGBFull("BT.709 RGB Full");
const zel::UTF8String kColorSpaceName_BT2020NCL("BT.2020 NCL");
const zel::UTF8String kColorSpaceName_BT2020RGB("BT.2020 RGB");
const zel::UTF8String kColorSpaceName_BT2100HLGRGB("BT.2100 HLG RGB");
const zel::UTF8String kColorSpaceName_BT2100HLG("BT.2100 HLG");
// With ICtCp the transfer comes last, whereas the RGB names put it before "RGB".
const zel::UTF8String kColorSpaceName_BT2100ICtCpHLG("BT.2100 ICtCp HLG");
const zel::UTF8String kColorSpaceName_BT2100ICtCpPQ("BT.2100 ICtCp PQ");
const zel::UTF8String kColorSpaceName_BT2100PQRGB("BT.2100 PQ RGB");
const zel::UTF8String kColorSpaceName_BT2100PQ("BT.2100 PQ");
const zel::UTF8String kColorSpaceName_BT601525RGB("BT.601 525 RGB");
const zel::UTF8String kColorSpaceName_BT601525("BT.601 525");
const zel::UTF8String kColorSpaceName_BT601625RGB("BT.601 625 RGB");
const zel::UTF8String kColorSpaceName_BT601625("BT.601 625");
const zel::UTF8String kColorSpaceName_BT709RGB("BT.709 RGB");
const zel::UTF8String kColorSpaceName_BT709("BT.709");
// In the camera log names the curve stands before the slash and the gamut after it. "Rec. 2020" is
// written with a space here; folding turns it into "bt2020".
const zel::UTF8String kColorSpaceName_CanonLog2_Rec2020("Canon Log2/Rec. 2020");
const zel::UTF8String kColorSpaceName_CanonLog3_Rec2020("Canon Log3/Rec. 2020");
const zel::UTF8String kColorSpaceName_CanonLog_Rec2020("Canon Log/Rec. 2020");
const zel::UTF8String kColorSpaceName_CanonLog2_Rec709("Canon Log2/Rec. 709");
const zel::UTF8String kColorSpaceName_CanonLog3_Rec709("Canon Log3/Rec. 709");
const zel::UTF8String kColorSpaceName_CanonLog_Rec709("Canon Log/Rec. 709");
const zel::UTF8String kColorSpaceName_CanonLog2_CinemaGamut("Canon Log2/Cinema Gamut");
const zel::UTF8String kColorSpaceName_CanonLog3_CinemaGamut("Canon Log3/Cinema Gamut");
const zel::UTF8String kColorSpaceName_CanonLog_CinemaGamut("Canon Log/Cinema Gamut");
const zel::UTF8String kColorSpaceName_CanonLog2_DCIP3("Canon Log2/DCI-P3");
const zel::UTF8String kColorSpaceName_CanonLog3_DCIP3("Canon Log3/DCI-P3");
const zel::UTF8String kColorSpaceName_CanonLog_DCIP3("Canon Log/DCI-P3");
const zel::UTF8String kColorSpaceName_CinemaMezzanine("Cinema Mezzanine");
// The apostrophes belong to the name though the identifier lacks them; folding drops them, so a
// spelling without them compares equal.
const zel::UTF8String kColorSpaceName_DCDMXYZ("DCDM X'Y'Z'");
const zel::UTF8String kColorSpaceName_ImageP3("Image P3");
const zel::UTF8String kColorSpaceName_P3D65PQFull("P3D65 PQ Full");
const zel::UTF8String kColorSpaceName_P3D65PQ("P3D65 PQ");
const zel::UTF8String kColorSpaceName_PanasonicVLog_VGamut("Panasonic V-Log/V-Gamut");
const zel::UTF8String kColorSpaceName_sRGB("sRGB");
const zel::UTF8String kColorSpaceName_SonySLog3_Rec2020("Sony S-Log3/Rec. 2020");
// Begins with the whole of the S-Gamut3 name below, so only an exact comparison tells the two
// apart.
const zel::UTF8String kColorSpaceName_SonySLog3_SGamut3Cine("Sony S-Log3/S-Gamut3.Cine");
const zel::UTF8String kColorSpaceName_SonySLog3_SGamut3("Sony S-Log3/S-Gamut3");
const zel::UTF8String kColorSpaceName_SonySLog2_SGamut("Sony S-Log2/S-Gamut");
const zel::UTF8String kColorSpaceName_xvYCC709("xvYCC709");

}  // namespace CSC
