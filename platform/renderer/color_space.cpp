// SPDX-License-Identifier: BSD-3-Clause
// Renderer colour spaces: matrices from chromaticities, conversion matrices between spaces and
// the working spaces. The row operations live in color_space_rows.cpp.
#include <cmath>
#include <cstring>

#include "renderer.h"
#include "renderer_internal.h"

namespace {

using IR::ColorPrimaries;
using IR::CSMatrix;
using ir_detail::Matrix3d;

// ITU-R BT.709-6 Table 1 items 1.3 and 1.4.
constexpr ColorPrimaries kBT709 = {{0.640f, 0.330f, 0.300f, 0.600f, 0.150f, 0.060f}, {0.3127f, 0.3290f}};
// ITU-R BT.2020-2 Table 3.
constexpr ColorPrimaries kBT2020 = {{0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f}, {0.3127f, 0.3290f}};
// SMPTE RP 431-2: DCI-P3 primaries with the DCI white.
constexpr ColorPrimaries kDCIP3 = {{0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f}, {0.314f, 0.351f}};
// SMPTE EG 432-1: P3 primaries with D65.
constexpr ColorPrimaries kP3D65 = {{0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f}, {0.3127f, 0.3290f}};

// Row-major a × b: applied to a column vector, b acts first and a second. The sum builds in a
// local, so the result may be assigned over either operand.
Matrix3d Product(const Matrix3d& a, const Matrix3d& b) {
    Matrix3d r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += a.m[i * 3 + k] * b.m[k * 3 + j];
            r.m[i * 3 + j] = s;
        }
    return r;
}

// Inverse by cofactors over the determinant. False means r must not be used, since it may be
// partly written; the callers here then fail in turn or fall back to the identity. r may be the
// same object as a, because all nine results exist before the first is stored.
bool Invert(const Matrix3d& a, Matrix3d& r) {
    const double* m = a.m;
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    // Written as a negated comparison so that a NaN determinant is refused along with one that is
    // zero or nearly so.
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return false;
    const double inv = 1.0 / det;
    // The cofactors are laid out transposed: c00, c01 and c02 come from the first row of a but
    // fill the first column of the inverse.
    const double v[9] = {c00 * inv, (m[2] * m[7] - m[1] * m[8]) * inv, (m[1] * m[5] - m[2] * m[4]) * inv,
                         c01 * inv, (m[0] * m[8] - m[2] * m[6]) * inv, (m[2] * m[3] - m[0] * m[5]) * inv,
                         c02 * inv, (m[1] * m[6] - m[0] * m[7]) * inv, (m[0] * m[4] - m[1] * m[3]) * inv};
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(v[i])) return false;
        r.m[i] = v[i];
    }
    return true;
}

Matrix3d Identity() { return Matrix3d{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

// Matrices are chained in double and narrowed here once at the end, so rounding does not build up
// across the products.
CSMatrix ToFloat(const Matrix3d& a) {
    CSMatrix r;
    for (int i = 0; i < 9; ++i) r.m[i] = float(a.m[i]);
    return r;
}

// XYZ of a chromaticity at Y = 1.
void ChromaticityToXYZ(double x, double y, double out[3]) {
    // y must not be zero. For D65 (0.3127, 0.3290) this gives X = 0.3127 / 0.3290 ≈ 0.9505 and Z =
    // 0.3583 / 0.3290 ≈ 1.0891.
    out[0] = x / y;
    out[1] = 1.0;
    out[2] = (1.0 - x - y) / y;
}

// Bradford cone response (ICC.1:2010 Annex E / Lam 1985).
constexpr Matrix3d kBradford = {{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296}};

// Takes XYZ to cone responses, scales each by the ratio of destination white to source white, and
// goes back to XYZ. The source white thus lands on the destination white, and other colours shift
// along with it.
Matrix3d BradfordAdaptation(const float sourceWhite[2], const float destinationWhite[2]) {
    double ws[3], wd[3];
    ChromaticityToXYZ(sourceWhite[0], sourceWhite[1], ws);
    ChromaticityToXYZ(destinationWhite[0], destinationWhite[1], wd);
    double cs[3], cd[3];
    for (int i = 0; i < 3; ++i) {
        cs[i] = kBradford.m[i * 3] * ws[0] + kBradford.m[i * 3 + 1] * ws[1] + kBradford.m[i * 3 + 2] * ws[2];
        cd[i] = kBradford.m[i * 3] * wd[0] + kBradford.m[i * 3 + 1] * wd[1] + kBradford.m[i * 3 + 2] * wd[2];
        // cs[i] becomes a divisor below; zero or NaN gives up on adaptation and leaves XYZ
        // unchanged.
        if (!(std::fabs(cs[i]) > 0.0)) return Identity();
    }
    Matrix3d inverse;
    if (!Invert(kBradford, inverse)) return Identity();
    const Matrix3d diagonal = {{cd[0] / cs[0], 0, 0, 0, cd[1] / cs[1], 0, 0, 0, cd[2] / cs[2]}};
    return Product(inverse, Product(diagonal, kBradford));
}

// y is a divisor in ChromaticityToXYZ, hence the zero test. Negative coordinates pass.
bool ValidChromaticity(float x, float y) { return std::isfinite(x) && std::isfinite(y) && y != 0.0f; }

}  // namespace

namespace ir_detail {

// Builds the matrix that takes RGB (1, 1, 1) to the XYZ of the white at Y = 1. out is written only
// on success; false means an unusable chromaticity or primaries that span no volume, such as three
// on one line.
bool RGBToXYZFromPrimaries(const ColorPrimaries& p, Matrix3d& out) {
    for (int i = 0; i < 3; ++i)
        if (!ValidChromaticity(p.primaries[2 * i], p.primaries[2 * i + 1])) return false;
    if (!ValidChromaticity(p.white[0], p.white[1])) return false;
    double columns[3][3];
    for (int i = 0; i < 3; ++i) ChromaticityToXYZ(p.primaries[2 * i], p.primaries[2 * i + 1], columns[i]);
    // Each primary's XYZ forms one column, so the matrix times RGB is a mix of the three
    // primaries.
    const Matrix3d primaries = {{columns[0][0], columns[1][0], columns[2][0], columns[0][1], columns[1][1],
                                 columns[2][1], columns[0][2], columns[1][2], columns[2][2]}};
    Matrix3d inverse;
    if (!Invert(primaries, inverse)) return false;
    double white[3];
    ChromaticityToXYZ(p.white[0], p.white[1], white);
    double s[3];
    // Solves primaries × s = white for the amount of each primary. Every unscaled column has Y =
    // 1, so s is also the luminance row of the result: about 0.2126, 0.7152, 0.0722 for BT.709.
    for (int i = 0; i < 3; ++i)
        s[i] = inverse.m[i * 3] * white[0] + inverse.m[i * 3 + 1] * white[1] + inverse.m[i * 3 + 2] * white[2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[r * 3 + c] = primaries.m[r * 3 + c] * s[c];
    return true;
}

// Linear RGB to linear RGB by way of XYZ. A side whose matrix cannot be built counts as the
// identity, while the other side still applies. The comparison of equal spaces comes first, so
// even unusable primaries give the identity when both sides match.
Matrix3d ConversionMatrixDouble(const ColorPrimaries& source, bool sourceAdapted, const ColorPrimaries& destination,
                                bool destinationAdapted) {
    // The same space: exactly the identity, so that callers can recognise a conversion that does nothing.
    if (std::memcmp(&source, &destination, sizeof source) == 0 && sourceAdapted == destinationAdapted)
        return Identity();
    Matrix3d toXYZ, fromXYZ;
    if (!RGBToXYZFromPrimaries(source, toXYZ)) toXYZ = Identity();
    Matrix3d destinationToXYZ;
    if (!RGBToXYZFromPrimaries(destination, destinationToXYZ) || !Invert(destinationToXYZ, fromXYZ))
        fromXYZ = Identity();
    // An exact comparison: BT.709 to P3 D65 shares 0.3127, 0.3290 and skips adaptation, while
    // BT.709 to DCI-P3 (0.314, 0.351) goes through Bradford.
    const bool sameWhite = source.white[0] == destination.white[0] && source.white[1] == destination.white[1];
    if (sourceAdapted && destinationAdapted && !sameWhite)
        return Product(fromXYZ, Product(BradfordAdaptation(source.white, destination.white), toXYZ));
    // With equal whites, or when either side is not adapted, XYZ passes between the two matrices
    // untouched.
    return Product(fromXYZ, toXYZ);
}

const ColorPrimaries& BT709Primaries() { return kBT709; }
const ColorPrimaries& BT2020Primaries() { return kBT2020; }

}  // namespace ir_detail

namespace IR {

ColorSpace::ColorSpace(const ColorPrimaries& primaries, bool whiteAdapted)
    : primaries_(primaries), whiteAdapted_(whiteAdapted) {
    CalculateMatrices();
}

void ColorSpace::CalculateMatrices() {
    // Later calls return here, so a change to primaries_ after construction would not reach the
    // matrices.
    if (matricesReady_) return;
    Matrix3d toXYZ, fromXYZ;
    // Inverts the double matrix rather than the stored float one, so each direction is rounded
    // only once.
    if (ir_detail::RGBToXYZFromPrimaries(primaries_, toXYZ) && Invert(toXYZ, fromXYZ)) {
        rgbToXyz_ = ToFloat(toXYZ);
        xyzToRgb_ = ToFloat(fromXYZ);
    } else {
        // Degenerate chromaticities: the identity keeps every caller's arithmetic finite.
        rgbToXyz_ = CSMatrix(1.0f);
        xyzToRgb_ = CSMatrix(1.0f);
    }
    // The BT.709 primaries share D65 with every renderer space, so no adaptation is involved unless
    // a custom white differs; then Bradford applies as for any conversion between adapted spaces.
    fromRec709_ = ToFloat(ir_detail::ConversionMatrixDouble(kBT709, true, primaries_, whiteAdapted_));
    // Derived from the primaries again, not by inverting the rounded fromRec709_. For BT.709
    // itself both are exactly the identity.
    toRec709_ = ToFloat(ir_detail::ConversionMatrixDouble(primaries_, whiteAdapted_, kBT709, true));
    matricesReady_ = true;
}

const CSMatrix& ColorSpace::RGBToXYZ() const { return rgbToXyz_; }
const CSMatrix& ColorSpace::XYZToRGB() const { return xyzToRgb_; }

CSMatrix ColorSpace::CalculateConversionMatrix(const ColorSpace& source, const ColorSpace& destination) {
    return ToFloat(ir_detail::ConversionMatrixDouble(source.primaries_, source.whiteAdapted_, destination.primaries_,
                                                     destination.whiteAdapted_));
}

const ColorSpace& ColorSpace::WorkingSpace(int number) {
    // Built once; the constructors compute every matrix, so the objects are read-only afterwards.
    // In WorkingSpaceNumber order.
    static const ColorSpace spaces[] = {ColorSpace(kBT709), ColorSpace(kBT2020), ColorSpace(kDCIP3),
                                        ColorSpace(kP3D65)};
    // An unknown number, such as -1 or 4, yields BT.709 instead of indexing outside the array.
    if (number < kWorkingSpaceBT709 || number > kWorkingSpaceP3D65) return spaces[kWorkingSpaceBT709];
    return spaces[number];
}

namespace {
// Each group is taken whole or not at all: five primaries leave all six BT.709 values in place,
// yet a white of two values still applies. Values beyond the sixth and second are ignored.
ColorPrimaries CustomPrimaries(const float* primaries, int primariesCount, const float* white, int whiteCount) {
    // Missing values fall back to BT.709 / D65 so that a malformed description still yields a
    // well-defined space.
    ColorPrimaries p = kBT709;
    if (primaries != nullptr && primariesCount >= 6)
        for (int i = 0; i < 6; ++i) p.primaries[i] = primaries[i];
    if (white != nullptr && whiteCount >= 2) {
        p.white[0] = white[0];
        p.white[1] = white[1];
    }
    return p;
}
}  // namespace

// The arrays are copied before the base constructor runs, so they need not outlive the call. Their
// values are not checked here; CalculateMatrices handles degenerate ones.
CustomColorSpace::CustomColorSpace(const float* primaries, int primariesCount, const float* white, int whiteCount,
                                   bool whiteAdapted)
    : ColorSpace(CustomPrimaries(primaries, primariesCount, white, whiteCount), whiteAdapted) {}

Rec709ColorSpace::Rec709ColorSpace() : ColorSpace(kBT709) {}
Rec2020ColorSpace::Rec2020ColorSpace() : ColorSpace(kBT2020) {}
PQColorSpace::PQColorSpace(const ColorPrimaries& primaries, bool) : ColorSpace(primaries) {}
// Both flags are ignored; they only select this overload, which fixes the primaries to BT.2020.
PQColorSpace::PQColorSpace(bool, bool) : ColorSpace(kBT2020) {}
HLGColorSpace::HLGColorSpace() : ColorSpace(kBT2020) {}

}  // namespace IR
