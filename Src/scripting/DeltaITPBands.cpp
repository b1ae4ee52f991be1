// SPDX-License-Identifier: BSD-3-Clause
// The whole-frame ΔE ITP measurement in row bands.
#include <algorithm>
#include <vector>

#include "CSC/Scripting/ColorAccuracyObject.h"
#include "ResultCodes.h"
#include "scripting/FrameBand.h"
#include "scripting/ITPSampling.h"

namespace CSC {
namespace Scripting {

namespace {

// Pixels of a band when the caller does not choose: a band of each frame, its working frames and
// its values take about half a megabyte (a quarter of a byte a pixel of a 1080p pair), and the
// copies' fixed cost is still spread over enough pixels (8K measures as fast as with bands of 32768).
constexpr unsigned int kBandPixels = 4096;

// The rows a band of frame takes: a view on the frame's memory where it has one, else the frame
// itself in one band.
bool CanViewBands(const VF::VideoFrameManipulators::Frame& frame) { return !FrameBand(frame, 0, 1).empty(); }

}  // namespace

int ColorAccuracyObject::MeasureDeltaITP(const zel::InterfaceRef<zel::IVideoFrame>& a,
                                         const zel::InterfaceRef<zel::IVideoFrame>& b, unsigned int whiteLuminance,
                                         const std::function<void(const DeltaITPBand&)>& consume,
                                         unsigned int bandRows) {
    const zel::ColorManagementSettings settings = MeasurementSettings(whiteLuminance);
    bool sceneReferred = false;
    if (const int refused = CheckFramePair(a, b, settings, sceneReferred)) return refused;
    const zel::Rect bounds = a->GetBounds();

    const int width = bounds.width;
    const int height = bounds.height;
    if (width <= 0 || height <= 0) return kResultFailure;
    int rowsPerBand = bandRows > 0 ? int(std::min<unsigned int>(bandRows, unsigned(height)))
                                   : std::clamp(int(kBandPixels / unsigned(width)), 1, height);
    if (!CanViewBands(a) || !CanViewBands(b)) rowsPerBand = height;

    const std::size_t bandPixels = std::size_t(width) * std::size_t(rowsPerBand);
    std::vector<float> itpA(3 * bandPixels);
    std::vector<float> itpB(3 * bandPixels);
    std::vector<float> values(bandPixels);
    for (int top = 0; top < height; top += rowsPerBand) {
        const int rows = std::min(rowsPerBand, height - top);
        if (SampleITPRows(a, top, rows, settings, sceneReferred, itpA.data()) < 0 ||
            SampleITPRows(b, top, rows, settings, sceneReferred, itpB.data()) < 0)
            return kResultFailure;
        const std::size_t count = std::size_t(width) * std::size_t(rows);
        for (std::size_t i = 0; i < count; ++i) values[i] = DeltaITP(&itpA[3 * i], &itpB[3 * i]);
        if (consume) consume(DeltaITPBand{unsigned(top), unsigned(rows), unsigned(width), values.data()});
    }
    return 0;
}

}  // namespace Scripting
}  // namespace CSC
