// Transfer curves over many working pixels at once, for the converters' row loops: the curve is
// chosen once per call, and the common curves run vectorised. Results equal those of calling the
// curve on each pixel, within single-precision rounding.
#pragma once

#include "converters/TransferFunctions.h"

namespace CSC {

// Channels 0 to 2 of count B, G, R, A (or V, U, Y, A) float pixels, 16 bytes apart, in place.
// An empty curve throws boost::bad_function_call, as calling it would.
void ApplyTransferCurveToPixels(const TransferCurve& curve, float* pixels, int count, float gamma);

namespace kernels {
// Vectorised one-channel curves over a contiguous array of values; false when this machine or
// build has no vector kernel for the curve (the caller then runs the scalar curve).
bool ApplyToValues(CurveId id, float* values, int count, float gamma);

// Whether ApplyToValues has a vector kernel for the curve and gamma on this machine.
bool HasVectorKernel(CurveId id, float gamma);

// Decode curve, 3x3 matrix (row-major, the CSMatrix convention), encode curve on count B, G, R, A
// pixels in one pass, each step rounding to float as the separate steps do, so the results are
// those of ApplyTransferCurveToPixels, the matrix on each pixel, ApplyTransferCurveToPixels.
// kNone (or kIdentity) skips a curve. False, with the pixels untouched, when a curve has no
// vector kernel here.
bool DecodeMatrixEncode(CurveId decode, float decodeGamma, const float* matrix, CurveId encode, float encodeGamma,
                        float* pixels, int count);
}  // namespace kernels

}  // namespace CSC
