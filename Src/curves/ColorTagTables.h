// SPDX-License-Identifier: BSD-3-Clause
// The colour tag tables: primaries, white points and luma coefficients by ITU-T H.273 code, the
// YUV matrix they give, and the BT.2100 ICtCp matrices.
#pragma once

#include "mediaframework.h"
#include "renderer.h"

namespace CSC {

// x, y of red, green and blue (six floats) for tags.primaries; nullptr when the code is unknown.
const float* GetPrimaries(const zel::TaggedColorSpace& tags);
// x, y of the white point (two floats) for tags.primaries; nullptr when the code is unknown.
const float* GetWhitePoint(const zel::TaggedColorSpace& tags);
// Kb, Kr (two floats) for tags.matrix; nullptr when the code has no luma coefficients.
const float* GetLumaCoefficients(const zel::TaggedColorSpace& tags);

// RGB to Y, Cb, Cr (Cb and Cr centred on 0) for the luma coefficients of tags.matrix; for matrix 14
// the PQ or HLG L'M'S' to ICtCp matrix by tags.transfer; otherwise the identity.
IR::CSMatrix GetYuvMatrix(const zel::TaggedColorSpace& tags);

// ITU-R BT.2100 Table 7 and 8 matrices, each element divided by 4096.
IR::CSMatrix Bt2100RgbToLmsMatrix();
IR::CSMatrix Bt2100PqLmsToIctcpMatrix();
IR::CSMatrix Bt2100HlgLmsToIctcpMatrix();

}  // namespace CSC
