// SPDX-License-Identifier: BSD-3-Clause
// Converts between two parametric (model) colour spaces: decode the source to linear light, one
// 3x3 matrix for primaries and reference white, encode into the destination. Conversions between
// BT.709 and a few HDR and wide-gamut spaces can hand whole rows to the renderer's colour-space
// classes instead (the optimized path, switchable through the debug database).
//
// The constructor decides everything: the working and result frames for the formats the
// converter is built for, and two plans of row steps, the generic one and (where the renderer's
// rows give the generic results) the optimized one. A conversion reads the switch, picks a plan
// and runs it.
#pragma once

#include <memory>

#include "converters/ColorSpaceConverterBase.h"
#include "converters/IColorSpaceConverter.h"
#include "rows/LinearConverter.h"
#include "rows/RowPlan.h"
#include "rows/WorkingFrames.h"
#include "mediaframework.h"
#include "renderer.h"

namespace CSC {

class ModelToModelColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    // Debug-database switch, read on every frame conversion; on exactly when its text is "true".
    static constexpr const char* kUseOptimizedPathEntry = "Host.ColorConversion.UseOptimizedModelToModelConversion";

    explicit ModelToModelColorSpaceConverter(const ConversionRequest& request);
    ~ModelToModelColorSpaceConverter() override;

    // Rows of kPixelFormat_BGRA_4444_32f pixels, each side walked by its own row bytes (0 for
    // packed rows, negative for rows that run to lower addresses; padding is left alone), always
    // on the generic path. Row bytes that cannot hold width pixels give 0xA00F000E before any
    // memory is touched.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    // The frame's pixels are taken to be in the source format the converter was built for.
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;
    // Converters built for float B G R A on both sides; the plan is picked as for a frame.
    bool ConvertsRowPieces() const override;
    int ConvertRowPiece(float* pixels, int count) override;

    // What the constructor decided, for inspection.
    const std::shared_ptr<zel::TaggedColorSpace>& SourceTags() const { return sourceTags_; }
    const std::shared_ptr<zel::TaggedColorSpace>& DestinationTags() const { return destinationTags_; }
    const std::shared_ptr<LinearConverter>& SourceLinearConverter() const { return sourceLinearConverter_; }
    const std::shared_ptr<LinearConverter>& DestinationLinearConverter() const { return destinationLinearConverter_; }
    const IR::CSMatrix& WhiteScale() const { return whiteScale_; }
    // The matrix of the generic path: primaries, and the white scale where the matrix sees linear
    // light.
    const IR::CSMatrix& ConversionMatrix() const { return conversionMatrix_; }
    bool UsesOptimizedPath() const { return useOptimizedPath_; }
    bool SourceIsRec709() const { return sourceIsRec709_; }
    bool DestinationIsRec709() const { return destinationIsRec709_; }
    bool UsesFusedGenericStage() const { return fusedStage_; }

private:
    // The constructor's steps, in order. BuildSides makes the linear converters of the sides that
    // convert and answers whether the samples stay coded; BuildMatrices answers false when a
    // side's primaries are unknown (the converter then stays not ready).
    bool BuildSides();
    bool BuildMatrices(bool samplesStayCoded);
    bool ConvertsICtCpSamples() const;
    void BuildPlans();

    void SetUpOptimizedPath();
    // Whether the renderer's rows compute what the generic path computes for these sides.
    bool RendererRowsAgree() const;
    void BuildGenericPlan();
    void BuildOptimizedPlan();

    std::shared_ptr<zel::TaggedColorSpace> sourceTags_;
    std::shared_ptr<zel::TaggedColorSpace> destinationTags_;
    std::shared_ptr<LinearConverter> destinationLinearConverter_;
    std::shared_ptr<LinearConverter> sourceLinearConverter_;
    IR::CSMatrix whiteScale_{1.0f};
    IR::CSMatrix conversionMatrix_{1.0f};
    bool useOptimizedPath_ = false;
    bool sourceIsRec709_ = false;
    bool destinationIsRec709_ = false;
    std::shared_ptr<IR::ColorSpace> optimizedColorSpace_;

    // Ready, with every side converter ready.
    bool canConvert_ = false;
    workingframes::WorkingFramePlan workingFrame_;
    workingframes::ResultFramePlan resultFrame_;
    RowPlan genericPlan_;
    IR::RowConversion optimizedRows_;
    bool fusedStage_ = false;
};

}  // namespace CSC
