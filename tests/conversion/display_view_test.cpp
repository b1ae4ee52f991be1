// SPDX-License-Identifier: BSD-3-Clause
// Display/view rendering through CSC::ConvertAnyToAny against OpenColorIO's own display-view
// processors, built here from the shipped configuration; the ACES HDR view's mid grey; a view
// taken on to a model colour space.
#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CSC/CSC.h"
#include "support/colorimetry.h"
#include "support/scoped_ocio_variable.h"

namespace {

namespace OCIO = OCIO_NAMESPACE;
using Pixel = std::array<float, 4>;  // B G R A

const zel::PixelFormat kFloat = zel::kPixelFormat_BGRA_4444_32f;
const zel::ColorSpace kACES = zel::ColorSpace::OCIO("", "ACES2065-1");

// ACES colours from black to well above diffuse white, greys and saturated ones.
std::vector<Pixel> SceneColours() {
    std::vector<Pixel> colours;
    for (float v : {0.0f, 0.0025f, 0.02f, 0.18f, 0.5f, 1.0f, 4.0f, 16.0f, 64.0f}) colours.push_back({v, v, v, 0.75f});
    colours.push_back({0.05f, 0.2f, 0.6f, 1.0f});
    colours.push_back({0.9f, 0.1f, 0.02f, 1.0f});
    colours.push_back({2.0f, 6.0f, 0.5f, 0.0f});
    return colours;
}

CSC::ConversionOptions View(const std::string& display, const std::string& view) {
    CSC::ConversionOptions options;
    options.ocioDisplay = display;
    options.ocioView = view;
    return options;
}

// What our conversion gives for the colours, into the colour space the view ends in.
std::vector<Pixel> Render(const std::vector<Pixel>& in, const std::string& display, const std::string& view,
                          zel::ColorSpace destination = zel::ColorSpace()) {
    if (destination.empty()) {
        EXPECT_EQ(0, CSC::OCIODisplayViewColorSpace("", display, view, destination));
    }
    std::vector<Pixel> out(in.size());
    const int bytes = int(in.size() * sizeof(Pixel));
    EXPECT_EQ(0, CSC::ConvertAnyToAny(in.data(), out.data(), int(in.size()), 1, kACES, kFloat, bytes, destination,
                                      kFloat, bytes, zel::ColorManagementSettings(), View(display, view)));
    return out;
}

// OpenColorIO's own display-view processor on the same colours.
std::vector<Pixel> Reference(const std::vector<Pixel>& in, const std::string& display, const std::string& view) {
    static const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(CSC_OCIO_CONFIG_PATH);
    OCIO::DisplayViewTransformRcPtr transform = OCIO::DisplayViewTransform::Create();
    transform->setSrc("ACES2065-1");
    transform->setDisplay(display.c_str());
    transform->setView(view.c_str());
    const OCIO::ConstCPUProcessorRcPtr processor = config->getProcessor(transform)->getDefaultCPUProcessor();
    std::vector<Pixel> out = in;
    for (Pixel& p : out) {
        float rgb[3] = {p[2], p[1], p[0]};
        processor->applyRGB(rgb);
        p = {rgb[2], rgb[1], rgb[0], p[3]};
    }
    return out;
}

class DisplayView : public testing::Test {
protected:
    ScopedOCIOVariable noVariable_{nullptr};
};

TEST_F(DisplayView, EveryViewMatchesOpenColorIO) {
    CSC::OCIOConfigurationContents contents;
    ASSERT_EQ(0, CSC::GetOCIOConfigurationContents("", contents));
    const std::vector<Pixel> colours = SceneColours();
    int views = 0;
    for (const CSC::OCIODisplay& display : contents.displays) {
        for (const std::string& view : display.views) {
            SCOPED_TRACE(display.name + " / " + view);
            const std::vector<Pixel> ours = Render(colours, display.name, view);
            const std::vector<Pixel> theirs = Reference(colours, display.name, view);
            for (std::size_t i = 0; i < colours.size(); ++i) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(theirs[i][c], ours[i][c], 2e-6 * std::max(1.0f, std::fabs(theirs[i][c]))) << i;
                EXPECT_EQ(colours[i][3], ours[i][3]);
            }
            ++views;
        }
    }
    EXPECT_EQ(32, views);
}

// The ACES 1.1 HDR output transforms put 18 % grey at 15 cd/m² (the "15nit" of their names): in
// PQ, the code of 15 cd/m².
TEST_F(DisplayView, ACESHDRViewPutsMidGreyWhereOpenColorIODoes) {
    const std::string display = "Rec.2100-PQ", view = "ACES 1.1 - HDR Video (1000 nits & Rec.2020 lim)";
    const std::vector<Pixel> grey = {{0.18f, 0.18f, 0.18f, 1.0f}};
    const Pixel ours = Render(grey, display, view)[0];
    const Pixel theirs = Reference(grey, display, view)[0];
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(theirs[c], ours[c], 1e-6);
        EXPECT_NEAR(colorimetry::PQInverseEOTF(15.0), ours[c], 2e-3);
    }
}

// From the view's display colour space on to a model colour space of the same colorimetry: the
// display's code values again (linear 1.0 of the sRGB display is the graphics white of sRGB). Codes
// below 0 are left out: OpenColorIO continues the sRGB curve's straight segment there, the model
// curves mirror the whole curve.
TEST_F(DisplayView, AViewCarriesOnToAnotherKind) {
    const std::vector<Pixel> colours = SceneColours();
    const std::vector<Pixel> display = Render(colours, "sRGB", "ACES 1.0 - SDR Video");
    const std::vector<Pixel> model = Render(colours, "sRGB", "ACES 1.0 - SDR Video", zel::ColorSpace::Model("sRGB"));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            if (display[i][c] < 0.0f) continue;
            EXPECT_NEAR(display[i][c], model[i][c], 2e-5) << i;
        }
    }

    // Unknown displays and views are refused as such.
    std::vector<Pixel> out(colours.size());
    const int bytes = int(colours.size() * sizeof(Pixel));
    EXPECT_EQ(CSC::kResultNoOCIODisplayView,
              CSC::ConvertAnyToAny(colours.data(), out.data(), int(colours.size()), 1, kACES, kFloat, bytes,
                                   zel::ColorSpace::OCIO("", "sRGB - Display"), kFloat, bytes,
                                   zel::ColorManagementSettings(), View("sRGB", "No Such View")));
    zel::ColorSpace none;
    EXPECT_EQ(CSC::kResultNoOCIODisplayView, CSC::OCIODisplayViewColorSpace("", "No Such Display", "Raw", none));
}

// The display colour spaces whose codes a model colour space holds, for their H.273 tags; the gamma
// 2.6 cinema displays have no H.273 curve, and scene spaces are no display's.
TEST_F(DisplayView, DisplaysCodedAsModelColourSpaces) {
    const struct {
        const char* ocio;
        const char* model;
    } cases[] = {
        {"sRGB - Display", "sRGB"},
        {"Rec.1886 Rec.709 - Display", "BT.709 RGB Full"},
        {"Gamma 2.2 Rec.709 - Display", "H273 P1 T4 M0 full ref2 d8"},
        {"Rec.2100-PQ - Display", "BT.2100 PQ RGB Full"},
        {"Rec.2100-HLG - Display", "BT.2100 HLG RGB Full"},
        {"ST2084-P3-D65 - Display", "P3D65 PQ Full"},
        {"P3-D65 - Display", ""},
        {"DCI-P3 - Display", ""},
        {"ACEScg", ""},
    };
    for (const auto& c : cases) {
        const zel::ColorSpace model = CSC::ModelColorSpaceWithSameCodes(zel::ColorSpace::OCIO("", c.ocio));
        EXPECT_EQ(std::string(c.model), model.identifier) << c.ocio;
    }
    EXPECT_TRUE(CSC::ModelColorSpaceWithSameCodes(zel::ColorSpace::Model("sRGB")).empty());
}

}  // namespace
