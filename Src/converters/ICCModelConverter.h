// SPDX-License-Identifier: BSD-3-Clause
// What the ICC-to-model and model-to-ICC converters keep: the engine side (the ICC profile, the
// engine's XYZ D65 profile and the transform between them) and the model side (tags, linear
// converter, reference-white scale and the matrix to or from XYZ), and how a frame goes through
// both. The engine takes B G R A or A R G B floats depending on the host, which may change
// between calls, so the constructor makes one plan for each order.
#pragma once

#include <memory>

#include "converters/ColorSpaceConverterBase.h"
#include "converters/ICCModelConverterSupport.h"
#include "converters/IColorSpaceConverter.h"
#include "rows/LinearConverter.h"
#include "rows/RowPlan.h"
#include "rows/WorkingFrames.h"
#include "krow.h"
#include "renderer.h"

namespace CSC {

class ICCModelConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    // Raw buffers are not converted: always 0xA00F000C.
    int ConvertBuffers(void*, int, void*, int, int, int, const zel::Guid*) override { return kResultNotAvailable; }
    // The frame's pixels are taken to be in the source format the converter was built for.
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;

    const KROW::ProfileHandle& ICCProfile() const { return iccProfile; }
    const KROW::ProfileHandle& XYZProfile() const { return xyzProfile; }
    const KROW::TransformHandle& Transform() const { return transform; }
    const std::shared_ptr<zel::TaggedColorSpace>& ModelTags() const { return modelTags; }
    const std::shared_ptr<LinearConverter>& ModelLinearConverter() const { return modelLinearConverter; }
    const IR::CSMatrix& WhiteScale() const { return whiteScale; }
    const IR::CSMatrix& ConversionMatrix() const { return conversionMatrix; }

protected:
    // A frame's way through the converter for one engine order: into the working frame, the rows
    // before the engine, the engine on the whole frame, the rows after it, into the result.
    struct EnginePlan {
        iccmodel::EngineOrder order;
        workingframes::WorkingFramePlan working;
        RowPlan beforeEngine;
        RowPlan afterEngine;
        workingframes::ResultFramePlan result;
    };

    explicit ICCModelConverter(const ConversionRequest& request) : ColorSpaceConverterBase(request) {}

    // The engine side: the profile of iccColorSpace, the XYZ D65 profile and the transform between
    // them (towards XYZ when iccIsSource). False when a profile is missing (the handles stay as
    // obtained) or the two cannot be joined (all three empty).
    bool JoinEngineSide(const zel::ColorSpace& iccColorSpace, bool iccIsSource);
    // The model side: tags for the pixel format, the linear converter (direction encodes into the
    // model or decodes out of it) and the matrix with the reference-white scale. False when the
    // primaries or the white point are not in the tables.
    bool BuildModelSide(const zel::ColorSpace& model, zel::PixelFormat modelFormat, int direction,
                        const zel::ColorManagementSettings& settings);
    // The converter and its model side are both ready.
    bool CanConvert() const {
        return state == kConverterReady && (!modelLinearConverter || modelLinearConverter->IsReady());
    }

    KROW::ProfileHandle iccProfile;
    KROW::ProfileHandle xyzProfile;
    KROW::TransformHandle transform;
    std::shared_ptr<zel::TaggedColorSpace> modelTags;
    std::shared_ptr<LinearConverter> modelLinearConverter;
    IR::CSMatrix whiteScale{1.0f};
    IR::CSMatrix conversionMatrix{1.0f};
    // By engine order: B G R A, then A R G B.
    EnginePlan plans[2];
};

}  // namespace CSC
