// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include "CSC/ColorSpaceQueries.h"
#include "conversion/ConverterFactory.h"
#include "conversion/PrepareConversion.h"
#include "converters/ICCToICCColorSpaceConverter.h"
#include "converters/ICCToModelColorSpaceConverter.h"
#include "converters/ModelToICCColorSpaceConverter.h"
#include "converters/ModelToModelColorSpaceConverter.h"
#include "converters/OCIOToOCIOColorSpaceConverter.h"
#include "mediaframework.h"

namespace {

// Checks which converter class CreateColorSpaceConverter picks for a pair of colour spaces and
// which request values reach the object it builds. Most tests call the factory directly, downcast
// the returned handle to a concrete class and read its public fields. One test goes through
// PrepareConversion instead, with a ConverterCache that builds through the same factory, to see
// how settings separate entries. Colour spaces and settings are compared by Guid, and no pixels
// are converted.
const zel::PixelFormat kRGB = zel::kPixelFormat_BGRA_4444_32f;

// Wraps bytes that are no valid profile; sizeof counts the terminating zero, so 14 bytes are
// handed over. It serves only in pairs for which the factory returns nothing.
zel::ColorSpace FakeICC() {
    const char bytes[] = "not a profile";
    return zel::ColorSpace::ICC(bytes, sizeof bytes, "fake");
}

// Source and destination differ in both colour space and pixel format, so a factory that swapped
// the two sides would fail the field checks.
TEST(ConverterFactory, ModelToModelKeepsTheCallersSettings) {
    const zel::ColorSpace source = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.709");
    const zel::ColorSpace destination = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2100 PQ RGB Full");
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{300.0f}};
    const CSC::ConverterHandle converter =
        CSC::CreateColorSpaceConverter({source, kRGB, destination, zel::kPixelFormat_VUYA_4444_32f, true, settings});
    // The cast gives null for an empty handle as well as for another class, so the one assertion
    // covers both and has to stop the test before the fields are read.
    const auto* model = dynamic_cast<CSC::ModelToModelColorSpaceConverter*>(converter.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->sourceColorSpace.ToGuid(), source.ToGuid());
    EXPECT_EQ(model->destinationColorSpace.ToGuid(), destination.ToGuid());
    EXPECT_EQ(model->sourcePixelFormat, kRGB);
    EXPECT_EQ(model->destinationPixelFormat, zel::kPixelFormat_VUYA_4444_32f);
    EXPECT_EQ(model->settings.ToGuid(), settings.ToGuid());
}

// Looks a predefined name up through the query that takes UTF-16 text, hence the conversion from
// UTF-8. Callers need an ICC colour space back; a model one would lead the factory to another
// converter class.
zel::ColorSpace ICCEquivalent(const char* name) {
    return CSC::ZELColorSpaceFromColorSpaceString(zel::string::UTF8to16(std::string(name)), true);
}

// Returns a borrowed pointer that is valid only while the handle, or a copy of it, keeps the
// converter alive. Null means an empty handle or a converter of another class.
template <class Kind>
const Kind* As(const CSC::ConverterHandle& converter) {
    return dynamic_cast<const Kind*>(converter.get());
}

// Each pairing of kinds gets its converter; only ICC-to-ICC leaves the caller's settings out.
TEST(ConverterFactory, EachPairingGetsItsKind) {
    const zel::ColorSpace model = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 RGB Full");
    const zel::ColorSpace icc709 = ICCEquivalent("BT.709");
    const zel::ColorSpace icc2020 = ICCEquivalent("BT.2020 RGB Full");
    const zel::ColorSpace aces = zel::ColorSpace::OCIO("", "ACES2065-1");
    const zel::ColorSpace acescg = zel::ColorSpace::OCIO("", "ACEScg");
    // Preconditions for the pairings below: were either space not ICC, a wrong converter class
    // would point at the factory although the lookup was the cause.
    ASSERT_TRUE(icc709.IsICC());
    ASSERT_TRUE(icc2020.IsICC());
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{120.0f}};
    // The Guid of default-constructed settings is what the ICC-to-ICC converter is expected to
    // carry in place of the 120 the caller passes; the other three pairings must carry the
    // caller's Guid.
    const zel::Guid defaults = zel::ColorManagementSettings().ToGuid();

    const auto iccToIcc = CSC::CreateColorSpaceConverter({icc709, kRGB, icc2020, kRGB, false, settings});
    ASSERT_NE(As<CSC::ICCToICCColorSpaceConverter>(iccToIcc), nullptr);
    EXPECT_EQ(As<CSC::ICCToICCColorSpaceConverter>(iccToIcc)->settings.ToGuid(), defaults);

    const auto iccToModel = CSC::CreateColorSpaceConverter({icc709, kRGB, model, kRGB, false, settings});
    ASSERT_NE(As<CSC::ICCToModelColorSpaceConverter>(iccToModel), nullptr);
    EXPECT_EQ(As<CSC::ICCToModelColorSpaceConverter>(iccToModel)->settings.ToGuid(), settings.ToGuid());

    const auto modelToIcc = CSC::CreateColorSpaceConverter({model, kRGB, icc709, kRGB, false, settings});
    ASSERT_NE(As<CSC::ModelToICCColorSpaceConverter>(modelToIcc), nullptr);
    EXPECT_EQ(As<CSC::ModelToICCColorSpaceConverter>(modelToIcc)->settings.ToGuid(), settings.ToGuid());

    const auto ocioToOcio = CSC::CreateColorSpaceConverter({aces, kRGB, acescg, kRGB, false, settings});
    ASSERT_NE(As<CSC::OCIOToOCIOColorSpaceConverter>(ocioToOcio), nullptr);
    EXPECT_EQ(As<CSC::OCIOToOCIOColorSpaceConverter>(ocioToOcio)->settings.ToGuid(), settings.ToGuid());
    // Settings alone would not show that the colour spaces arrive, so the source is compared here
    // too.
    EXPECT_EQ(As<CSC::OCIOToOCIOColorSpaceConverter>(ocioToOcio)->sourceColorSpace.ToGuid(), aces.ToGuid());
}

// The ICC-to-ICC converter ignores the settings, yet the settings are part of the key.
TEST(ConverterFactory, SettingsMakeTwoICCConverters) {
    CSC::ConverterCache cache(&CSC::CreateColorSpaceConverter);
    const zel::ColorSpace icc709 = ICCEquivalent("BT.709");
    const zel::ColorSpace icc2020 = ICCEquivalent("BT.2020 RGB Full");
    CSC::ConverterHandle first, second, again;
    zel::Guid key;
    const zel::ColorManagementSettings dim{zel::GraphicsWhiteLuminance{100.0f}};
    const zel::ColorManagementSettings bright{zel::GraphicsWhiteLuminance{400.0f}};
    // The three calls differ only in graphics white: 100, 400, then 100 again. The first two must
    // each build a converter and the third must find the first one's entry, which leaves two
    // entries. Each call may overwrite key, whose value is not checked.
    ASSERT_EQ(CSC::PrepareConversion(cache, icc709, kRGB, icc2020, kRGB, dim, first, key), 0);
    ASSERT_EQ(CSC::PrepareConversion(cache, icc709, kRGB, icc2020, kRGB, bright, second, key), 0);
    ASSERT_EQ(CSC::PrepareConversion(cache, icc709, kRGB, icc2020, kRGB, dim, again, key), 0);
    // Rules out an empty first handle, with which the equality below could hold merely because two
    // handles were both empty.
    ASSERT_NE(As<CSC::ICCToICCColorSpaceConverter>(first), nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(again, first);
    EXPECT_EQ(cache.Size(), 2u);
}

// OpenColorIO on one side only, or a colour space of none of the three kinds: no converter.
TEST(ConverterFactory, PairsWithoutAKindGiveNothing) {
    const zel::ColorSpace model = zel::ZELColorSpaceFromSDKPredefinedColorSpace("BT.2020 NCL");
    const zel::ColorSpace ocio = zel::ColorSpace::OCIO("", "ACEScg");
    const zel::ColorSpace icc = FakeICC();
    const zel::ColorSpace unmanaged = zel::ColorSpace::NonColorManaged();
    const zel::ColorSpace empty;
    // The rows hold references, so the colour spaces above must stay alive until the loop ends.
    // The last two rows use the same space on both sides: equality alone must not yield a
    // converter.
    const struct {
        const char* name;
        const zel::ColorSpace& source;
        const zel::ColorSpace& destination;
    } rows[] = {
        {"ICC to OpenColorIO", icc, ocio},        {"OpenColorIO to ICC", ocio, icc},
        {"model to OpenColorIO", model, ocio},    {"OpenColorIO to model", ocio, model},
        {"unmanaged to model", unmanaged, model}, {"model to unmanaged", model, unmanaged},
        {"empty to empty", empty, empty},         {"unmanaged to unmanaged", unmanaged, unmanaged},
    };
    // A failing row does not end the loop, and its name in the message tells which pairing
    // produced a converter.
    for (const auto& row : rows) {
        EXPECT_FALSE(CSC::CreateColorSpaceConverter(
            {row.source, kRGB, row.destination, kRGB, false, zel::ColorManagementSettings()}))
            << row.name;
    }
}

}  // namespace
