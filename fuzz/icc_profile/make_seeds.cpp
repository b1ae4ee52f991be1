// SPDX-License-Identifier: BSD-3-Clause
// Writes the seed corpus of the icc_profile fuzz target: small profiles of every kind the engine
// meets, made with LittleCMS, plus damaged ones. Usage: icc_profile_seeds <fuzz/icc_profile folder>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/lcms_profiles.h"

namespace {

using lcms_profiles::Bytes;
using lcms_profiles::Describe;
using lcms_profiles::Serialise;

// The header shared by the RGB seeds, without any tags. The PCS starts as XYZ, which suits matrix
// profiles; LutBased replaces it with Lab.
cmsHPROFILE RGBPlaceholder(double version) {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, version);
    cmsSetDeviceClass(p, cmsSigDisplayClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigXYZData);
    return p;
}

// Takes ownership of curve and frees it, so each call needs a freshly built one; passing the same
// curve twice would use freed memory. Freeing before Serialise is sound because cmsWriteTag stores
// its own copy. One curve serves all three channels.
Bytes MatrixShaper(double version, cmsToneCurve* curve, const char* description) {
    cmsHPROFILE p = RGBPlaceholder(version);
    lcms_profiles::WritePublishedSRGBColorants(p);
    cmsWriteTag(p, cmsSigRedTRCTag, curve);
    cmsWriteTag(p, cmsSigGreenTRCTag, curve);
    cmsWriteTag(p, cmsSigBlueTRCTag, curve);
    cmsFreeToneCurve(curve);
    Describe(p, description);
    return Serialise(p);
}

// RGB to PCS through a 2x2x2 table (A2B0) and back (B2A0): the smallest LUT-based profile.
Bytes LutBased() {
    cmsHPROFILE p = RGBPlaceholder(2.1);
    cmsSetPCS(p, cmsSigLabData);
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigBToA0Tag}) {
        // Three channels in and three out fit either direction, so both tags get the same kind of
        // pipeline, built anew on each pass.
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
        cmsUInt16Number grid[8 * 3];
        for (int i = 0; i < 8; ++i) {
            // The bits of i are the node's coordinates, with the first input varying slowest, the
            // order LittleCMS expects. Node i = 5 (binary 101) holds 0xFFFF, 0x4000, 0xC000.
            grid[3 * i + 0] = static_cast<cmsUInt16Number>((i & 4) ? 0xFFFF : 0);
            grid[3 * i + 1] = static_cast<cmsUInt16Number>((i & 2) ? 0xC000 : 0x4000);
            grid[3 * i + 2] = static_cast<cmsUInt16Number>((i & 1) ? 0xC000 : 0x4000);
        }
        // The stage copies the grid and then belongs to the pipeline, so cmsPipelineFree releases
        // both. The tag keeps its own duplicate.
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, grid));
        cmsWriteTag(p, tag, pipeline);
        cmsPipelineFree(pipeline);
    }
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    Describe(p, "2x2x2 LUT");
    return Serialise(p);
}

// Here the curve stays with this function: cmsCreateGrayProfile only copies it into the tag, so it
// is freed at the end.
Bytes Gray() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    Bytes bytes = Serialise(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    return bytes;
}

// A grey profile whose PCS field holds 0xCC616220, a value no PCS signature has (the header is
// otherwise sound).
Bytes UnknownPCS() {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigDisplayClass);
    cmsSetColorSpace(p, cmsSigGrayData);
    // A valid PCS stands in the handle while LittleCMS writes the profile; the odd value goes in
    // only after serialising.
    cmsSetPCS(p, cmsSigXYZData);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsWriteTag(p, cmsSigGrayTRCTag, gamma);
    cmsFreeToneCurve(gamma);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(copyright, "en", "US", "A PCS signature that is none of them: 0xCC616220 in the header.");
    cmsWriteTag(p, cmsSigCopyrightTag, copyright);
    cmsMLUfree(copyright);
    Bytes bytes = Serialise(p);
    const unsigned char pcs[4] = {0xCC, 0x61, 0x62, 0x20};
    // The ICC header keeps the PCS signature in bytes 20 to 23, most significant byte first, so
    // 0xCC lands at offset 20. The profile's size does not change.
    for (int i = 0; i < 4; ++i) bytes[20 + i] = pcs[i];
    return bytes;
}

// The folder must already exist, since ofstream creates files but not directories. The temporary
// stream is closed at the end of its statement, before the size is printed.
void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("%6zu  %s\n", bytes.size(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz/icc_profile folder>\n", argv[0]);
        return 2;
    }
    const std::string corpus = std::string(argv[1]) + "/corpus/";
    const std::string regressions = std::string(argv[1]) + "/regressions/";

    Write(corpus + "v2-matrix-shaper-gamma.icc", MatrixShaper(2.1, cmsBuildGamma(nullptr, 2.2), "v2 gamma 2.2"));
    // Parameters in the order g, a, b, c, d of LittleCMS type 4: (aX + b)^g from d upwards and cX
    // below. The two pieces meet at X = 0.04045, where both give about 0.00313.
    const double srgb[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    Write(corpus + "v4-matrix-shaper-parametric.icc",
          MatrixShaper(4.3, cmsBuildParametricToneCurve(nullptr, 4, srgb), "v4 sRGB curve"));
    // Type 5 adds an offset to each piece: e = 0.01 to the power part and f = 0.002 to the linear
    // part. Input 0 therefore gives 0.002 instead of 0, and input 1 gives 1.01, just above the
    // usual range.
    const double lifted[] = {2.2, 0.95, 0.05, 0.1, 0.02, 0.01, 0.002};
    Write(corpus + "v4-matrix-shaper-type5.icc",
          MatrixShaper(4.3, cmsBuildParametricToneCurve(nullptr, 5, lifted), "v4 lifted black"));
    Write(corpus + "v2-matrix-shaper-tabulated.icc",
          MatrixShaper(2.1, lcms_profiles::SampledSRGBCurve(64), "v2 64-entry curve"));
    Write(corpus + "gray.icc", Gray());
    Write(corpus + "lut-based.icc", LutBased());
    Write(corpus + "lab-v2.icc", Serialise(cmsCreateLab2Profile(nullptr)));
    Write(corpus + "xyz.icc", Serialise(cmsCreateXYZProfile()));
    // Needs a new curve, as MatrixShaper has already freed the one made from the same parameters
    // above.
    Bytes truncated = MatrixShaper(4.3, cmsBuildParametricToneCurve(nullptr, 4, srgb), "v4 sRGB curve");
    // 200 bytes keep the 128-byte header, the 4-byte tag count and 68 bytes more, room for five
    // whole 12-byte tag entries, while the header still states the full size.
    truncated.resize(200);
    Write(corpus + "truncated.icc", truncated);
    const Bytes unknownPCS = UnknownPCS();
    Write(corpus + "unknown-pcs.icc", unknownPCS);
    // The same bytes as the corpus seed, kept a second time among the regressions.
    Write(regressions + "pcs-outside-signature-enum.icc", unknownPCS);
    return 0;
}
