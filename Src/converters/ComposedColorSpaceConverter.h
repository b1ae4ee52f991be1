// SPDX-License-Identifier: BSD-3-Clause
// A conversion composed of the source kind's way into CIE XYZ D65 and the destination kind's way
// out of it, where the two kinds differ (OpenColorIO with a model or an ICC colour space), or
// where options change what one kind would do (an OpenColorIO display and view, a tone map). Two
// model sides share one plan of row steps (their matrices multiplied); an OpenColorIO processor or
// an engine transform runs on the whole working frame. The constructor decides the stages and the
// working and result frames; a conversion only runs them.
#pragma once

#include "converters/ColorSpaceConverterBase.h"
#include "converters/FrameStages.h"
#include "converters/IColorSpaceConverter.h"
#include "rows/WorkingFrames.h"

namespace CSC {

class ComposedColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    explicit ComposedColorSpaceConverter(const ConversionRequest& request);

    // Any formats the renderer converts: the pixels go through a float working buffer unless both
    // formats are the working float format. Source and destination may be the same memory.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    // The frame's pixels are taken to be in the source format the converter was built for.
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;

    // 0 when the converter can convert, else what every conversion answers.
    int Failure() const { return failure_; }
    const FrameStages& Stages() const { return stages_; }

private:
    void ComposeWithOCIO(const ConversionRequest& request);
    void ComposeModelAndEngine(const ConversionRequest& request);
    int RunStages(const workingframes::FrameMemory& memory, int width, int height) const;

    int failure_ = kResultFailure;
    FrameStages stages_;
    workingframes::WorkingFramePlan working_;
    workingframes::ResultFramePlan result_;
    // The float layouts of the working samples at the start and at the end.
    int sourceLayout_ = 0;
    int resultLayout_ = 0;
};

}  // namespace CSC
