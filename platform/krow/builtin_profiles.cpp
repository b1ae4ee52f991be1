// SPDX-License-Identifier: BSD-3-Clause
// The engine's built-in profiles, built once from the colorimetry of their standards and kept
// serialised; every call hands out a fresh handle on those bytes.
#include <cmath>
#include <functional>
#include <vector>

#include "engine.h"

namespace KROW {
namespace {

using detail::EngineContext;

struct Matrix3 {
    double m[3][3];

    Matrix3 operator*(const Matrix3& b) const {
        Matrix3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
    cmsCIEXYZ Apply(const cmsCIEXYZ& v) const {
        return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z, m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
                m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
    }
    Matrix3 Inverse() const {
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        Matrix3 r{};
        r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
        r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
        r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
        r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
        r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
        r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
        r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
        r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
        r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
        return r;
    }
    static Matrix3 Diagonal(double a, double b, double c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }
};

struct Chromaticity {
    double x, y;
};
struct Primaries {
    Chromaticity red, green, blue, white;
};

// ITU-R BT.709-6 Table 1 item 1.3/1.4.
constexpr Primaries kBT709{{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, {0.3127, 0.3290}};
// ITU-R BT.2020-2 Table 3 items 3.3/3.4.
constexpr Primaries kBT2020{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {0.3127, 0.3290}};
// SMPTE EG 432-1 (P3 primaries) with the D65 white.
constexpr Primaries kP3D65{{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};
constexpr Chromaticity kD65{0.3127, 0.3290};

cmsCIEXYZ XYZFromChromaticity(Chromaticity c) { return {c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y}; }

// RGB to XYZ with the white at Y = 1 (SMPTE RP 177 derivation).
Matrix3 RGBToXYZ(const Primaries& p) {
    const cmsCIEXYZ r = XYZFromChromaticity(p.red), g = XYZFromChromaticity(p.green), b = XYZFromChromaticity(p.blue),
                    w = XYZFromChromaticity(p.white);
    const Matrix3 columns{{{r.X, g.X, b.X}, {r.Y, g.Y, b.Y}, {r.Z, g.Z, b.Z}}};
    const cmsCIEXYZ s = columns.Inverse().Apply(w);
    return columns * Matrix3::Diagonal(s.X, s.Y, s.Z);
}

// Bradford chromatic adaptation from a white to the D50 PCS white (ICC.1:2010 Annex E).
Matrix3 BradfordToD50(const cmsCIEXYZ& from) {
    const Matrix3 bradford{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    const cmsCIEXYZ src = bradford.Apply(from), dst = bradford.Apply(*d50);
    return bradford.Inverse() * Matrix3::Diagonal(dst.X / src.X, dst.Y / src.Y, dst.Z / src.Z) * bradford;
}

void WriteText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(EngineContext(), 1);
    if (!mlu) return;
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
}

// A v4 display matrix-shaper profile: device RGB, linearised by curve, times deviceToXYZ gives
// XYZ relative to a white of Y = 1 (scaled by whiteScale), which is adapted to the D50 PCS.
cmsHPROFILE BuildMatrixShaper(const char* description, const Matrix3& deviceToXYZ, const cmsCIEXYZ& white,
                              double whiteScale, const cmsToneCurve* curve) {
    if (!curve) return nullptr;
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(EngineContext());
    if (!profile) return nullptr;
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigXYZData);
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
    WriteText(profile, cmsSigProfileDescriptionTag, description);
    WriteText(profile, cmsSigCopyrightTag, "No copyright, use freely");

    const Matrix3 adaptation = BradfordToD50(white);
    const Matrix3 colorants = adaptation * deviceToXYZ * Matrix3::Diagonal(whiteScale, whiteScale, whiteScale);
    double chad[9];  // s15Fixed16 array of the adaptation matrix, row-major
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) chad[3 * i + j] = adaptation.m[i][j];
    const cmsCIEXYZ red{colorants.m[0][0], colorants.m[1][0], colorants.m[2][0]};
    const cmsCIEXYZ green{colorants.m[0][1], colorants.m[1][1], colorants.m[2][1]};
    const cmsCIEXYZ blue{colorants.m[0][2], colorants.m[1][2], colorants.m[2][2]};
    bool ok = cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
              cmsWriteTag(profile, cmsSigChromaticAdaptationTag, chad) &&
              cmsWriteTag(profile, cmsSigRedColorantTag, &red) &&
              cmsWriteTag(profile, cmsSigGreenColorantTag, &green) &&
              cmsWriteTag(profile, cmsSigBlueColorantTag, &blue) && cmsWriteTag(profile, cmsSigRedTRCTag, curve) &&
              cmsWriteTag(profile, cmsSigGreenTRCTag, curve) && cmsWriteTag(profile, cmsSigBlueTRCTag, curve);
    if (!ok) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

struct CurveDeleter {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveDeleter>;

// Y = X^gamma from 0 on; below 0 the values pass through unchanged, so out-of-range float data
// survives a round trip instead of collapsing to black.
Curve PowerCurve(double gamma) {
    if (gamma == 1.0) {
        const double params[] = {1.0};
        return Curve(cmsBuildParametricToneCurve(EngineContext(), 1, params));
    }
    const double params[] = {gamma, 1.0, 0.0, 1.0, 0.0};
    return Curve(cmsBuildParametricToneCurve(EngineContext(), 4, params));
}

// IEC 61966-2-1 sRGB decoding.
Curve SRGBCurve() {
    const double params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return Curve(cmsBuildParametricToneCurve(EngineContext(), 4, params));
}

Curve TabulatedCurve(const std::function<double(double)>& decode) {
    constexpr int kEntries = 4096;
    std::vector<cmsUInt16Number> table(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        const double v = decode(double(i) / (kEntries - 1));
        table[i] = static_cast<cmsUInt16Number>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 65535.0));
    }
    return Curve(cmsBuildTabulatedToneCurve16(EngineContext(), kEntries, table.data()));
}

// ITU-R BT.2100 Table 4: PQ EOTF, normalised to its 10000 cd/m² peak.
double PQToLinear(double e) {
    constexpr double m1 = 2610.0 / 16384.0, m2 = 2523.0 / 4096.0 * 128.0;
    constexpr double c1 = 3424.0 / 4096.0, c2 = 2413.0 / 4096.0 * 32.0, c3 = 2392.0 / 4096.0 * 32.0;
    const double p = std::pow(e, 1.0 / m2);
    return std::pow(std::fmax(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
}

// ITU-R BT.2100 Table 5: HLG inverse OETF followed by the OOTF of a 1000 cd/m² display
// (system gamma 1.2), applied per channel, normalised to the display peak.
double HLGToLinear(double e) {
    constexpr double a = 0.17883277, b = 1.0 - 4.0 * a, c = 0.55991073;
    const double scene = e <= 0.5 ? e * e / 3.0 : (std::exp((e - c) / a) + b) / 12.0;
    return std::pow(scene, 1.2);
}

constexpr double kReferenceWhite = 203.0;  // cd/m², ITU-R BT.2408
constexpr double kPQPeak = 10000.0;        // cd/m², SMPTE ST 2084
constexpr double kHLGPeak = 1000.0;        // cd/m², ITU-R BT.2100 reference display

enum BuiltinProfile : int {
    kOR709,
    kOR2020,
    kSRGB,
    kImageP3,
    kRec2100HLG,
    kRec2100PQ,
    kDCDMD65,
    kXYZD65,
    kBuiltinCount
};

// Tabulated curves cannot exceed 1.0, so the HDR curves run to their peak at 1.0 and the colorants
// carry peak / reference white: reference white lands on the PCS white.
cmsHPROFILE BuildBuiltin(int which) {
    const Matrix3 identity = Matrix3::Diagonal(1, 1, 1);
    const cmsCIEXYZ d65 = XYZFromChromaticity(kD65);
    switch (which) {
        case kOR709:
            return BuildMatrixShaper("OR709", RGBToXYZ(kBT709), d65, 1.0, PowerCurve(2.4).get());
        case kOR2020:
            return BuildMatrixShaper("OR2020", RGBToXYZ(kBT2020), d65, 1.0, PowerCurve(2.4).get());
        case kSRGB:
            return BuildMatrixShaper("sRGB IEC61966-2.1", RGBToXYZ(kBT709), d65, 1.0, SRGBCurve().get());
        case kImageP3:
            return BuildMatrixShaper("Image P3", RGBToXYZ(kP3D65), d65, 1.0, SRGBCurve().get());
        case kRec2100HLG:
            return BuildMatrixShaper("Rec2100 HLG", RGBToXYZ(kBT2020), d65, kHLGPeak / kReferenceWhite,
                                     TabulatedCurve(HLGToLinear).get());
        case kRec2100PQ:
            return BuildMatrixShaper("Rec2100 PQ", RGBToXYZ(kBT2020), d65, kPQPeak / kReferenceWhite,
                                     TabulatedCurve(PQToLinear).get());
        case kDCDMD65:
            // SMPTE ST 428-1: X'Y'Z' = (XYZ / 52.37)^(1/2.6), with the 48 cd/m² white at 1.0.
            return BuildMatrixShaper("DCDM X'Y'Z' D65", identity, d65, 52.37 / 48.0, PowerCurve(2.6).get());
        case kXYZD65:
            return BuildMatrixShaper("XYZ D65", identity, d65, 1.0, PowerCurve(1.0).get());
        default:
            return nullptr;
    }
}

ProfileHandle Builtin(int which) {
    static std::once_flag once[kBuiltinCount];
    static ProfileHandle built[kBuiltinCount];
    std::call_once(once[which], [which] { built[which] = detail::SerialiseAndOpen(BuildBuiltin(which)); });
    if (!built[which]) return {};
    return detail::ProfileFromBytes((*built[which])->bytes);
}

}  // namespace

ProfileHandle GetOR709KROProfile() { return Builtin(kOR709); }
ProfileHandle GetOR2020KROProfile() { return Builtin(kOR2020); }
ProfileHandle GetSRGBKroProfile() { return Builtin(kSRGB); }
ProfileHandle GetImageP3KROProfile() { return Builtin(kImageP3); }
ProfileHandle GetRec2100HLGKROProfile() { return Builtin(kRec2100HLG); }
ProfileHandle GetRec2100PQKROProfile() { return Builtin(kRec2100PQ); }
ProfileHandle GetDCDMD65KROProfile() { return Builtin(kDCDMD65); }
ProfileHandle GetXYZD65KROProfile() { return Builtin(kXYZD65); }

ProfileHandle CreateKROMatrixShaperProfile(const std::string& description, const double chromaticities[8],
                                           double gamma) {
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(chromaticities[i]) || chromaticities[i] < 0) return {};
    if (!std::isfinite(gamma) || gamma <= 0) return {};
    const auto at = [chromaticities](int i) { return Chromaticity{chromaticities[2 * i], chromaticities[2 * i + 1]}; };
    const Primaries primaries{at(1), at(2), at(3), at(0)};
    for (const Chromaticity& c : {primaries.red, primaries.green, primaries.blue, primaries.white})
        if (!(c.y > 0)) return {};
    const Matrix3 toXYZ = RGBToXYZ(primaries);
    for (const auto& row : toXYZ.m)
        for (const double v : row)
            if (!std::isfinite(v)) return {};  // primaries on one line: no inverse
    const Curve curve = PowerCurve(gamma);
    return detail::SerialiseAndOpen(
        BuildMatrixShaper(description.c_str(), toXYZ, XYZFromChromaticity(primaries.white), 1.0, curve.get()));
}

ProfileHandle GetLinearRGBProfile(const ProfileHandle& profile) {
    if (!profile || !*profile) return {};
    KROProfile& source = **profile;
    // A private copy: the caller's profile stays as it is.
    cmsHPROFILE copy = cmsOpenProfileFromMemTHR(EngineContext(), source.bytes->data(),
                                                static_cast<cmsUInt32Number>(source.bytes->size()));
    if (!copy) return {};
    if (detail::ColorSpaceSignatureOf(copy) != cmsSigRgbData || !cmsIsMatrixShaper(copy)) {
        cmsCloseProfile(copy);
        return {};
    }
    // Only the colorants and the curves may describe the colour: tables would bring the curves back.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag,
                                cmsSigBToA2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigDToB3Tag,
                                cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag, cmsSigBToD3Tag})
        if (cmsIsTag(copy, tag)) cmsWriteTag(copy, tag, nullptr);
    Curve linear = PowerCurve(1.0);
    const std::string description = (source.description.empty() ? std::string("RGB") : source.description) + " Linear";
    WriteText(copy, cmsSigProfileDescriptionTag, description.c_str());
    if (!linear || !cmsWriteTag(copy, cmsSigRedTRCTag, linear.get()) ||
        !cmsWriteTag(copy, cmsSigGreenTRCTag, linear.get()) || !cmsWriteTag(copy, cmsSigBlueTRCTag, linear.get())) {
        cmsCloseProfile(copy);
        return {};
    }
    return detail::SerialiseAndOpen(copy);
}

}  // namespace KROW
