// SPDX-License-Identifier: BSD-3-Clause
// Content light levels (CTA-861.3) gathered over the rows of a PQ or HLG picture as they are
// written, band by band or all at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VF/PNG.h"
#include "mediaframework.h"

namespace CSC::imagefiles {

class LightLevelMeter {
public:
    // For a model colour space with the PQ or HLG transfer (IsHighDynamicRange).
    explicit LightLevelMeter(const zel::ColorSpace& colorSpace);

    // Float B G R A rows, measured as the codes of an integer depth of bits (8 or 16; float
    // outputs are measured as 16-bit codes).
    void AddFloatRows(const float* rows, std::size_t floatsPerRow, int width, int count, int bits);
    // 8-bit B G R A or B G R X rows.
    void AddEightBitRows(const std::uint8_t* rows, std::size_t rowBytes, int width, int count);
    // Every row of the frame in memory order: 8-bit B G R A or B G R X as they are, others as
    // floats measured as 16-bit codes. False when its samples cannot be read.
    bool AddFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame);

    VF::PNGContentLightLevel Result() const;

private:
    void Measure(int b, int g, int r);

    bool pq_;
    std::vector<double> light_;  // display light of each 16-bit code, cd/m2 (HLG: scene light)
    double maxCLL_ = 0;
    double sum_ = 0;
    std::uint64_t pixels_ = 0;
};

}  // namespace CSC::imagefiles
