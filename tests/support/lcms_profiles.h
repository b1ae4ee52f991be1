// SPDX-License-Identifier: BSD-3-Clause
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

// An RGB display profile of 17-point tables (v2, Lab PCS) whose colorimetric tables (A2B1, B2A1)
// are those of `reference`, and whose perceptual ones (A2B0, B2A0) read a pixel's R G B as the
// reference reads G B R: one profile that matches another in one intent and not in the other.
inline Bytes RotatedPerceptualLUTProfile(cmsHPROFILE reference) {
    cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
    struct Cargo {
        cmsHTRANSFORM toLab, fromLab;
        bool rotate;
    };
    Cargo cargo{cmsCreateTransform(reference, TYPE_RGB_16, lab, TYPE_LabV2_16, INTENT_RELATIVE_COLORIMETRIC,
                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE),
                cmsCreateTransform(lab, TYPE_LabV2_16, reference, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC,
                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE),
                false};
    auto toLab = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* data) -> cmsInt32Number {
        const auto* c = static_cast<const Cargo*>(data);
        const cmsUInt16Number device[3] = {c->rotate ? in[1] : in[0], c->rotate ? in[2] : in[1],
                                           c->rotate ? in[0] : in[2]};
        cmsDoTransform(c->toLab, device, out, 1);
        return 1;
    };
    auto fromLab = [](const cmsUInt16Number in[], cmsUInt16Number out[], void* data) -> cmsInt32Number {
        const auto* c = static_cast<const Cargo*>(data);
        cmsUInt16Number device[3];
        cmsDoTransform(c->fromLab, in, device, 1);
        out[0] = c->rotate ? device[2] : device[0];
        out[1] = c->rotate ? device[0] : device[1];
        out[2] = c->rotate ? device[1] : device[2];
        return 1;
    };

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    Describe(profile, "Rotated perceptual");
    const struct {
        cmsTagSignature tag;
        bool rotate;
        cmsSAMPLER16 sampler;
    } tables[] = {{cmsSigAToB0Tag, true, toLab},
                  {cmsSigAToB1Tag, false, toLab},
                  {cmsSigBToA0Tag, true, fromLab},
                  {cmsSigBToA1Tag, false, fromLab}};
    for (const auto& table : tables) {
        cargo.rotate = table.rotate;
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
        cmsStageSampleCLut16bit(clut, table.sampler, &cargo, 0);
        cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
        cmsWriteTag(profile, table.tag, pipeline);
        cmsPipelineFree(pipeline);
    }
    cmsDeleteTransform(cargo.toLab);
    cmsDeleteTransform(cargo.fromLab);
    cmsCloseProfile(lab);
    return Serialise(profile);
}

}  // namespace lcms_profiles
