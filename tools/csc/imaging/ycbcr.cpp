// SPDX-License-Identifier: BSD-3-Clause
#include "imaging/ycbcr.h"

#include "arguments/conversion_arguments.h"

namespace {

// Finds the luma weights of a colour space and converts single pixels between R'G'B' and Y'CbCr
// with them. LumaCoefficientsOf looks the space up in a fixed table, and EncodeYCbCr and
// DecodeYCbCr take the weights it gives, each undoing the other up to float rounding. Green's
// weight is not stored, being 1 - kr - kb.
struct MatrixEntry {
    std::int32_t matrix;
    std::int32_t primaries;  // the primaries of a colour space coded as R'G'B' that take it
    LumaCoefficients coefficients;
};

// ITU-T H.273 Table 4 (ITU-R BT.709 item 3.2, BT.601 item 2.5.1, BT.2020 Table 4, SMPTE 240M, FCC).
constexpr MatrixEntry kMatrices[] = {
    {zel::Matrix::kBT709, zel::Primaries::kBT709, {0.2126, 0.0722}},
    {zel::Matrix::kBT601_625, zel::Primaries::kBT601_625, {0.299, 0.114}},
    {zel::Matrix::kBT601_525, zel::Primaries::kBT601_525, {0.299, 0.114}},
    {zel::Matrix::kBT2020NCL, zel::Primaries::kBT2020, {0.2627, 0.0593}},
    {zel::Matrix::kSMPTE240M, zel::Primaries::kSMPTE240M, {0.212, 0.087}},
    {zel::Matrix::kFCC, zel::Primaries::kBT470M, {0.30, 0.11}},
};

}  // namespace

bool LumaCoefficientsOf(const zel::ColorSpace& colorSpace, LumaCoefficients& coefficients, std::string& error) {
    if (!colorSpace.IsModel()) {
        error = "Y'CbCr within one colour space needs a model colour space, and " + DescribeColorSpace(colorSpace) +
                " is none";
        return false;
    }
    const zel::TaggedColorSpace tags = zel::TaggedColorSpaceFromID(colorSpace.identifier);
    for (const MatrixEntry& entry : kMatrices) {
        // A space coded as R'G'B' names no luma matrix, so its primaries choose one: BT.2020
        // primaries give 0.2627 and 0.0593.
        if (tags.matrix == entry.matrix || (tags.matrix == zel::Matrix::kRGB && tags.primaries == entry.primaries)) {
            coefficients = entry.coefficients;
            return true;
        }
    }
    error = DescribeColorSpace(colorSpace) + " has no Y'CbCr matrix of luma coefficients (matrix " +
            std::to_string(tags.matrix) + ", primaries " + std::to_string(tags.primaries) + ")";
    return false;
}

// E'Y = KR E'R + (1 - KR - KB) E'G + KB E'B; E'Cb = (E'B - E'Y) / (2 (1 - KB)); E'Cr = (E'R - E'Y) / (2 (1 - KR)).
void EncodeYCbCr(const LumaCoefficients& k, const float rgb[3], float ycbcr[3]) {
    const double y = k.kr * rgb[0] + (1 - k.kr - k.kb) * rgb[1] + k.kb * rgb[2];
    // Written while rgb is still being read, so the two arrays must not overlap.
    ycbcr[0] = float(y);
    // The divisor brings the range to -0.5 to 0.5: BT.709 blue (0, 0, 1) has y = 0.0722, and
    // 0.9278 / 1.8556 = 0.5.
    ycbcr[1] = float((rgb[2] - y) / (2 * (1 - k.kb)));
    ycbcr[2] = float((rgb[0] - y) / (2 * (1 - k.kr)));
}

void DecodeYCbCr(const LumaCoefficients& k, const float ycbcr[3], float rgb[3]) {
    const double y = ycbcr[0];
    const double r = y + 2 * (1 - k.kr) * ycbcr[2];
    const double b = y + 2 * (1 - k.kb) * ycbcr[1];
    rgb[0] = float(r);
    // Green comes last, solved from the luma equation once red and blue are known.
    rgb[1] = float((y - k.kr * r - k.kb * b) / (1 - k.kr - k.kb));
    rgb[2] = float(b);
}
