// Reference ICC profiles built with LittleCMS directly, independently of the colour engine, for
// the engine's tests, its benchmark and the fuzz seeds.
#pragma once

#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace lcms_profiles {

using Bytes = std::vector<std::uint8_t>;

// The profile's bytes; the profile is closed.
inline Bytes Serialise(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline void Describe(cmsHPROFILE profile, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

// ITU-R BT.709 / IEC 61966-2-1 primaries, opRGB (IEC 61966-2-5) primaries, SMPTE EG 432-1 (P3).
const cmsCIExyYTRIPLE kSRGBPrimaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
const cmsCIExyYTRIPLE kOpRGBPrimaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
const cmsCIExyYTRIPLE kP3Primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};

// A D65 matrix-shaper display profile with one curve for all channels (which it frees), written as
// the given ICC version.
inline cmsHPROFILE RGBProfile(double version, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve,
                              const char* description) {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsSetProfileVersion(profile, version);
    Describe(profile, description);
    return profile;
}

// The IEC 61966-2-1 decoding sampled in the given number of 16-bit entries.
inline cmsToneCurve* SampledSRGBCurve(int entries) {
    std::vector<cmsUInt16Number> table(entries);
    for (int i = 0; i < entries; ++i) {
        const double v = double(i) / (entries - 1);
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        table[i] = static_cast<cmsUInt16Number>(std::lround(linear * 65535.0));
    }
    return cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(entries), table.data());
}

// The D50-adapted sRGB colorants published with IEC 61966-2-1, and a D50 media white, as the
// classic v2 sRGB files carry them.
inline void WritePublishedSRGBColorants(cmsHPROFILE profile) {
    const cmsCIEXYZ red{0.4360747, 0.2225045, 0.0139322}, green{0.3850649, 0.7168786, 0.0971045},
        blue{0.1430804, 0.0606169, 0.7141733};
    cmsWriteTag(profile, cmsSigRedColorantTag, &red);
    cmsWriteTag(profile, cmsSigGreenColorantTag, &green);
    cmsWriteTag(profile, cmsSigBlueColorantTag, &blue);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
}

}  // namespace lcms_profiles
