// SPDX-License-Identifier: BSD-3-Clause
// Processors built once by the provider: the interchange ends against the published matrices, the
// failures they carry, and a processor kept past the wrapper module's unload.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ocioprovider.h"
#include "support/colorimetry.h"
#include "support/ocio_wrapper_module.h"
#include "support/scoped_ocio_variable.h"

namespace {

using Pixel = std::array<float, 4>;  // B G R A

zel::ColorSpace Space(const char* name) { return zel::ColorSpace::OCIO("", name); }

OCIOProcessorRequest Request(const char* from, const char* to) {
    OCIOProcessorRequest request;
    request.source = Space(from);
    request.destination = Space(to);
    return request;
}

using OCIOProcessors = OCIOProviderFixture;

// ACEScg to the configuration's XYZ D65 and back: AP1 with Bradford from the ACES white to D65.
TEST_F(OCIOProcessors, InterchangeEndsAreXYZD65) {
    OCIOProcessorRequest toXYZ = Request("ACEScg", "ACEScg");
    toXYZ.destinationIsInterchange = true;
    OCIOProcessorRequest fromXYZ = Request("ACEScg", "ACEScg");
    fromXYZ.sourceIsInterchange = true;
    const OCIOProcessor forward = provider_->CreateProcessor(toXYZ);
    const OCIOProcessor backward = provider_->CreateProcessor(fromXYZ);
    ASSERT_EQ(0, forward.status());
    ASSERT_EQ(0, backward.status());

    const colorimetry::Vector3 rgb{0.25, 0.5, 0.75};
    const colorimetry::Vector3 xyz = colorimetry::Multiply(colorimetry::RGBToXYZD65(colorimetry::kACESAP1), rgb);
    std::vector<Pixel> pixels(3, Pixel{float(rgb[2]), float(rgb[1]), float(rgb[0]), 0.25f});
    // Two rows, the second 48 bytes on from the first, the middle pixel left out.
    ASSERT_EQ(0, forward.ApplyToBGRA(pixels[0].data(), 1, 2, 2 * sizeof(Pixel)));
    for (int row : {0, 2}) {
        EXPECT_NEAR(xyz[0], pixels[row][2], 1e-6);
        EXPECT_NEAR(xyz[1], pixels[row][1], 1e-6);
        EXPECT_NEAR(xyz[2], pixels[row][0], 1e-6);
        EXPECT_EQ(0.25f, pixels[row][3]);  // alpha is never the processor's
    }
    EXPECT_EQ(float(rgb[0]), pixels[1][2]);
    ASSERT_EQ(0, backward.ApplyToBGRA(pixels[0].data(), 1, 1, sizeof(Pixel)));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[2 - c], pixels[0][c], 1e-6);

    // The same processor is handed out again, and its conversions are the provider's own.
    Pixel a{0.1f, 0.2f, 0.3f, 1.0f}, b = a;
    ASSERT_EQ(0, provider_->CreateProcessor(Request("ACEScg", "ACES2065-1"))
                     .Convert(&a, 16, zel::kPixelFormat_BGRA_4444_32f, &a, 16, zel::kPixelFormat_BGRA_4444_32f, 1, 1));
    ASSERT_EQ(0, provider_->ConvertColorSpace(&b, 16, zel::kPixelFormat_BGRA_4444_32f, Space("ACEScg"), &b, 16,
                                              zel::kPixelFormat_BGRA_4444_32f, Space("ACES2065-1"), 1, 1,
                                              zel::ColorManagementSettings()));
    EXPECT_EQ(a, b);
}

// A processor that cannot be built says why, and checks its arguments first as every call does.
TEST_F(OCIOProcessors, FailuresAreKeptWithTheProcessor) {
    OCIOProcessorRequest rendered = Request("ACEScg", "sRGB - Display");
    rendered.display = "sRGB";
    rendered.view = "No Such View";
    const struct {
        OCIOProcessorRequest request;
        int status;
    } cases[] = {
        {Request("ACEScg", "No Such Space"), ocioprovider::kOCIOErrorNoTransform},
        {rendered, ocioprovider::kOCIOErrorNoDisplayView},
    };
    for (const auto& c : cases) {
        const OCIOProcessor processor = provider_->CreateProcessor(c.request);
        EXPECT_EQ(c.status, processor.status());
        Pixel px{};
        EXPECT_EQ(ocioprovider::kOCIOErrorBadArgument,
                  processor.Convert(nullptr, 16, zel::kPixelFormat_BGRA_4444_32f, &px, 16,
                                    zel::kPixelFormat_BGRA_4444_32f, 1, 1));
        EXPECT_EQ(ocioprovider::kOCIOErrorUnsupportedFormat,
                  processor.Convert(&px, 16, zel::kPixelFormat_VUYA_4444_32f, &px, 16, zel::kPixelFormat_BGRA_4444_32f,
                                    1, 1));
        EXPECT_EQ(c.status, processor.Convert(&px, 16, zel::kPixelFormat_BGRA_4444_32f, &px, 16,
                                              zel::kPixelFormat_BGRA_4444_32f, 1, 1));
        EXPECT_EQ(c.status, processor.ApplyToBGRA(px.data(), 1, 1, 16));
    }
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform, OCIOProcessor().status());
}

// The processor lives in the module: once the module is gone it answers a failure, and neither
// using nor releasing it calls into unmapped code. A new load builds new processors.
TEST(OCIOProcessorLifetime, OneKeptPastTheModuleUnloadFailsCleanly) {
    ScopedOCIOVariable noVariable(nullptr);
    std::vector<OCIOProcessor> kept;
    {
        OCIOWrapperModule module;
        ASSERT_TRUE(module.loaded());
        kept.push_back(CreateOCIOAPIProvider()->CreateProcessor(Request("ACEScg", "ACES2065-1")));
        ASSERT_EQ(0, kept.back().status());
    }
    Pixel px{0.25f, 0.5f, 0.75f, 1.0f};
    const Pixel before = px;
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform, kept.back().ApplyToBGRA(px.data(), 1, 1, 16));
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform, kept.back().Convert(&px, 16, zel::kPixelFormat_BGRA_4444_32f, &px,
                                                                       16, zel::kPixelFormat_BGRA_4444_32f, 1, 1));
    EXPECT_EQ(before, px);

    OCIOWrapperModule again;
    ASSERT_TRUE(again.loaded());
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform, kept.back().ApplyToBGRA(px.data(), 1, 1, 16));
    const OCIOProcessor fresh = CreateOCIOAPIProvider()->CreateProcessor(Request("ACEScg", "ACES2065-1"));
    EXPECT_EQ(0, fresh.ApplyToBGRA(px.data(), 1, 1, 16));
    EXPECT_NE(before, px);
    kept.clear();
}

}  // namespace
