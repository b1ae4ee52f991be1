// Converts between two parametric (model) colour spaces: decode the source to linear light, one
// 3x3 matrix for primaries and reference white, encode into the destination. Conversions between
// BT.709 and a few HDR and wide-gamut spaces can hand whole rows to the renderer's colour-space
// classes instead (the optimized path, switchable through the debug database).
#pragma once

#include <memory>

#include "conversion/ColorSpaceConverterBase.h"
#include "conversion/IColorSpaceConverter.h"
#include "converters/LinearConverter.h"
#include "mediaframework.h"
#include "renderer.h"

namespace CSC {

class ModelToModelColorSpaceConverter : public IColorSpaceConverter, public ColorSpaceConverterBase {
public:
    // Debug-database switch, read on every frame conversion; on exactly when its text is "true".
    static constexpr const char* kUseOptimizedPathEntry = "Host.ColorConversion.UseOptimizedModelToModelConversion";

    ModelToModelColorSpaceConverter(const zel::ColorSpace& source, zel::PixelFormat sourceFormat,
                                    const zel::ColorSpace& destination, zel::PixelFormat destinationFormat,
                                    bool scenePreferred, const zel::ColorManagementSettings& settings);
    ~ModelToModelColorSpaceConverter() override;

    // Packed rows of kPixelFormat_BGRA_4444_32f pixels (width * 16 bytes; the row bytes are not
    // used), always on the generic path.
    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override;
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid* key) override;

    // What the constructor decided, for inspection.
    const std::shared_ptr<zel::TaggedColorSpace>& SourceTags() const { return sourceTags_; }
    const std::shared_ptr<zel::TaggedColorSpace>& DestinationTags() const { return destinationTags_; }
    const std::shared_ptr<LinearConverter>& SourceLinearConverter() const { return sourceLinearConverter_; }
    const std::shared_ptr<LinearConverter>& DestinationLinearConverter() const { return destinationLinearConverter_; }
    const IR::CSMatrix& WhiteScale() const { return whiteScale_; }
    const IR::CSMatrix& ConversionMatrix() const { return conversionMatrix_; }
    bool UsesOptimizedPath() const { return useOptimizedPath_; }
    bool SourceIsRec709() const { return sourceIsRec709_; }
    bool DestinationIsRec709() const { return destinationIsRec709_; }
    bool UsesFusedGenericStage() const { return fusedStage_; }

private:
    void SetUpOptimizedPath();
    void SetUpFusedStage();
    bool CanConvert() const;
    // Decode, matrix, encode on count working pixels in place.
    void RunGenericStage(float* pixels, int count) const;
    void RunOptimizedStage(unsigned char* base, int rowBytes, int width, int height, bool frameIsYuv) const;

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
    IR::Rec2020ColorSpace yuvColorSpace_;
    // Both sides only run a curve that has a vector kernel: the generic stage runs as one fused
    // pass (same results as the separate steps).
    bool fusedStage_ = false;
    CurveId fusedDecode_ = CurveId::kNone;
    CurveId fusedEncode_ = CurveId::kNone;
    float fusedDecodeGamma_ = 1.0f;
    float fusedEncodeGamma_ = 1.0f;
};

}  // namespace CSC
