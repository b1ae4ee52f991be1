// SPDX-License-Identifier: BSD-3-Clause
// BT.709 white at the 203 cd/m2 graphics white is 0.58105 in BT.2100 PQ (ITU-R BT.2408).
#include <cmath>
#include <cstdio>

#include "CSC/CSC.h"

int main() {
    const zel::ColorSpace bt709 = CSC::ZELColorSpaceFromColorSpaceString(u"BT.709", false);
    const zel::ColorSpace pq = CSC::ZELColorSpaceFromColorSpaceString(u"BT.2100 PQ RGB Full", false);
    float pixel[4] = {1, 1, 1, 1};  // B G R A
    const int result = CSC::ConvertFrame(pixel, pixel, 1, 1, bt709, zel::kPixelFormat_BGRA_4444_32f, 16, pq,
                                         zel::kPixelFormat_BGRA_4444_32f, 16, zel::ColorManagementSettings());
    std::printf("result %d, BT.2100 PQ %.5f %.5f %.5f\n", result, pixel[2], pixel[1], pixel[0]);
    return result == 0 && std::fabs(pixel[1] - 509.0f / 876.0f) < 5e-5f ? 0 : 1;
}
