#include <gtest/gtest.h>

#include "conversion/ConverterFactory.h"
#include "converters/ModelToModelColorSpaceConverter.h"
#include "mediaframework.h"

namespace {

const zel::PixelFormat kRGB = zel::kPixelFormat_BGRA_4444_32f;

zel::ColorSpace FakeICC() {
    const char bytes[] = "not a profile";
    return zel::ColorSpace::ICC(bytes, sizeof bytes, "fake");
}

TEST(ConverterFactory, ModelToModelKeepsTheCallersSettings) {
    const zel::ColorSpace source = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709");
    const zel::ColorSpace destination = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{300.0f}};
    const CSC::ConverterHandle converter =
        CSC::CreateColorSpaceConverter(source, kRGB, destination, zel::kPixelFormat_VUYA_4444_32f, true, settings);
    const auto* model = dynamic_cast<CSC::ModelToModelColorSpaceConverter*>(converter.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->sourceColorSpace.ToGuid(), source.ToGuid());
    EXPECT_EQ(model->destinationColorSpace.ToGuid(), destination.ToGuid());
    EXPECT_EQ(model->sourcePixelFormat, kRGB);
    EXPECT_EQ(model->destinationPixelFormat, zel::kPixelFormat_VUYA_4444_32f);
    EXPECT_EQ(model->settings.ToGuid(), settings.ToGuid());
}

// OpenColorIO on one side only, or a colour space of none of the three kinds: no converter.
TEST(ConverterFactory, PairsWithoutAKindGiveNothing) {
    const zel::ColorSpace model = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 NCL");
    const zel::ColorSpace ocio = zel::ColorSpace::OCIO("", "ACEScg");
    const zel::ColorSpace icc = FakeICC();
    const zel::ColorSpace unmanaged = zel::ColorSpace::NonColorManaged();
    const zel::ColorSpace empty;
    const struct {
        const char* name;
        const zel::ColorSpace& source;
        const zel::ColorSpace& destination;
    } rows[] = {
        {"ICC to OpenColorIO", icc, ocio},     {"OpenColorIO to ICC", ocio, icc},
        {"model to OpenColorIO", model, ocio}, {"OpenColorIO to model", ocio, model},
        {"unmanaged to model", unmanaged, model}, {"model to unmanaged", model, unmanaged},
        {"empty to empty", empty, empty},      {"unmanaged to unmanaged", unmanaged, unmanaged},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(CSC::CreateColorSpaceConverter(row.source, kRGB, row.destination, kRGB, false,
                                                    zel::ColorManagementSettings()))
            << row.name;
    }
}

}  // namespace
