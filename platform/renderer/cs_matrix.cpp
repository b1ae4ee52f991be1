// SPDX-License-Identifier: BSD-3-Clause
// CSMatrix: the small 3x3 value type of the renderer's colour mathematics.
#include <cmath>

#include "renderer.h"

namespace IR {

// Spreads one value over the diagonal, so CSMatrix(1.0f) is the identity that Inverted() falls
// back on.
CSMatrix::CSMatrix(float diagonal) : CSMatrix(diagonal, diagonal, diagonal) {}

// Storage is row-major, element (row, column) at m[row * 3 + column], which puts the diagonal at
// indices 0, 4 and 8.
CSMatrix::CSMatrix(float d0, float d1, float d2) : m{d0, 0.0f, 0.0f, 0.0f, d1, 0.0f, 0.0f, 0.0f, d2} {}

CSMatrix::CSMatrix(const float (&rowMajor)[9]) {
    for (int i = 0; i < 9; ++i) m[i] = rowMajor[i];
}

// Order matters: applied to a column vector, the product acts as other first, then this matrix.
CSMatrix CSMatrix::operator*(const CSMatrix& other) const {
    // Accumulated in double so that chained products lose nothing beyond the final rounding.
    CSMatrix result;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += double(m[row * 3 + k]) * double(other.m[k * 3 + column]);
            result.m[row * 3 + column] = float(sum);
        }
    }
    return result;
}

// Inverts by cofactors over the determinant, in double. A singular or non-finite matrix yields the
// identity, with no separate failure signal to the caller.
CSMatrix CSMatrix::Inverted() const {
    double a[9];
    for (int i = 0; i < 9; ++i) a[i] = m[i];
    // First-row cofactors, signs included, serve both the determinant and the inverse's first
    // column. For diagonal 2, 4, 5: c00 = 20, det = 40, r[0] = 0.5.
    const double c00 = a[4] * a[8] - a[5] * a[7];
    const double c01 = a[5] * a[6] - a[3] * a[8];
    const double c02 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    // The negated comparison also catches a NaN determinant, which det == 0.0 would let through.
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return CSMatrix(1.0f);
    const double inv = 1.0 / det;
    const double r[9] = {c00 * inv, (a[2] * a[7] - a[1] * a[8]) * inv, (a[1] * a[5] - a[2] * a[4]) * inv,
                         c01 * inv, (a[0] * a[8] - a[2] * a[6]) * inv, (a[2] * a[3] - a[0] * a[5]) * inv,
                         c02 * inv, (a[1] * a[6] - a[0] * a[7]) * inv, (a[0] * a[4] - a[1] * a[3]) * inv};
    CSMatrix result;
    for (int i = 0; i < 9; ++i) {
        if (!std::isfinite(r[i])) return CSMatrix(1.0f);
        result.m[i] = float(r[i]);
    }
    return result;
}

}  // namespace IR
