// SPDX-License-Identifier: BSD-3-Clause
// Y'CbCr within one colour space: R'G'B' to Y', Cb, Cr and back with the colour space's own luma
// coefficients (ITU-T H.273 Table 4), as BT.601, BT.709 and BT.2020 define the non-constant
// luminance matrix. E'Y runs from 0 to 1, E'Cb and E'Cr from -0.5 to 0.5.
#pragma once

#include <string>

#include "CSC/CSC.h"

struct LumaCoefficients {
    double kr;
    double kb;
};

// The coefficients of a model colour space: those of its matrix code, or, for a colour space coded
// as R'G'B' (matrix 0), those of the standard its primaries come from. False with error set for a
// colour space of another kind, a matrix that is no K_R, K_B matrix (ICtCp, constant luminance,
// YCgCo) and primaries of no standard with one.
bool LumaCoefficientsOf(const zel::ColorSpace& colorSpace, LumaCoefficients& coefficients, std::string& error);

void EncodeYCbCr(const LumaCoefficients& k, const float rgb[3], float ycbcr[3]);
void DecodeYCbCr(const LumaCoefficients& k, const float ycbcr[3], float rgb[3]);
