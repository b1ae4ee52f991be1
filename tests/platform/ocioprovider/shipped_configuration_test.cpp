// SPDX-License-Identifier: BSD-3-Clause
// The configuration shipped with the library, through the provider: every camera space against the
// maker's published curve and gamut (the gamut matrix computed here from the primaries with the
// chromatic adaptation the maker's ACES input transform uses), the ACES log spaces and the linear
// spaces against their published values, and the names that must keep working.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ocioprovider.h"
#include "support/colorimetry.h"
#include "support/ocio_wrapper_module.h"
#include "support/scoped_ocio_variable.h"

namespace {

using colorimetry::Matrix3;
using colorimetry::Vector3;

zel::ColorSpace Space(const std::string& name) { return zel::ColorSpace::OCIO(CSC_OCIO_CONFIG_PATH, name); }

// CAT02 (CIE 159:2004) and Bradford cone responses, as the makers' input transforms adapt.
Matrix3 Cat02(const Vector3& from, const Vector3& to) {
    const Matrix3 cone{{{0.7328, 0.4296, -0.1624}, {-0.7036, 1.6975, 0.0061}, {0.0030, 0.0136, 0.9834}}};
    const Vector3 f = colorimetry::Multiply(cone, from), t = colorimetry::Multiply(cone, to);
    const Matrix3 scale{{{t[0] / f[0], 0, 0}, {0, t[1] / f[1], 0}, {0, 0, t[2] / f[2]}}};
    return colorimetry::MultiplyMatrices(colorimetry::Inverse(cone), colorimetry::MultiplyMatrices(scale, cone));
}
enum class Adaptation { kCat02, kBradford };

// Camera RGB (D65 white) to ACES2065-1.
Matrix3 CameraToAP0(const double (&xy)[8], Adaptation adaptation) {
    const Vector3 d65 = colorimetry::WhiteXYZ(xy[6], xy[7]);
    const Vector3 aces = colorimetry::WhiteXYZ(colorimetry::kACESAP0[6], colorimetry::kACESAP0[7]);
    const Matrix3 cat = adaptation == Adaptation::kCat02 ? Cat02(d65, aces) : colorimetry::Bradford(d65, aces);
    return colorimetry::MultiplyMatrices(colorimetry::Inverse(colorimetry::RGBToXYZ(colorimetry::kACESAP0)),
                                         colorimetry::MultiplyMatrices(cat, colorimetry::RGBToXYZ(xy)));
}

// The makers' curves, code (0 to 1 over the full range) to linear scene light.
// ARRI, "ALEXA Log C Curve: Usage in VFX", LogC3 at EI 800.
double LogC3(double t) {
    const double cut = 0.010591, a = 5.555556, b = 0.052272, c = 0.247190, d = 0.385537, e = 5.367655, f = 0.092809;
    return t > e * cut + f ? (std::pow(10.0, (t - d) / c) - b) / a : (t - f) / e;
}
// Sony, "Technical Summary for S-Gamut3.Cine/S-Log3 and S-Gamut3/S-Log3".
double SLog3(double x) {
    return x >= 171.2102946929 / 1023.0 ? std::pow(10.0, (x * 1023.0 - 420.0) / 261.5) * (0.18 + 0.01) - 0.01
                                        : (x * 1023.0 - 95.0) * 0.01125 / (171.2102946929 - 95.0);
}
// Panasonic, "V-Log/V-Gamut Reference manual".
double VLog(double x) { return x < 0.181 ? (x - 0.125) / 5.6 : std::pow(10.0, (x - 0.598206) / 0.241514) - 0.00873; }
// Canon, "Canon Log Gamma Curves" (Canon Log 2 and 3), with the 0.9 of Canon's ACES input transforms.
double CanonLog2(double x) {
    const double v = x < 0.092864125 ? -(std::pow(10.0, (0.092864125 - x) / 0.24136077) - 1.0) / 87.099375
                                     : (std::pow(10.0, (x - 0.092864125) / 0.24136077) - 1.0) / 87.099375;
    return 0.9 * v;
}
double CanonLog3(double x) {
    const double v = x < 0.097465473   ? -(std::pow(10.0, (0.12783901 - x) / 0.36726845) - 1.0) / 14.98325
                     : x <= 0.15277891 ? (x - 0.12512219) / 1.9754798
                                       : (std::pow(10.0, (x - 0.12240537) / 0.36726845) - 1.0) / 14.98325;
    return 0.9 * v;
}
// RED, "REDWideGamutRGB and Log3G10".
double Log3G10(double y) {
    const double a = 0.224282, b = 155.975327, c = 0.01, g = 15.1927;
    return y < 0.0 ? y / g - c : (std::pow(10.0, y / a) - 1.0) / b - c;
}

// The code of 18 % grey, found on the curve itself (each rises monotonically).
double GreyCode(const std::function<double(double)>& curve) {
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 60; ++i) (curve(0.5 * (low + high)) < 0.18 ? low : high) = 0.5 * (low + high);
    return 0.5 * (low + high);
}

struct Camera {
    const char* name;
    double primaries[8];  // red, green, blue, white (D65)
    std::function<double(double)> curve;
    Adaptation adaptation;
    double publishedGreyCode;  // the maker's 18 % grey code, as its document states it (0: none given)
    bool sampledCurve;         // the built-in holds the curve as a table on codes 0 to 1
};

const Camera kCameras[] = {
    // ALEXA Wide Gamut; 18 % grey at 0.391 (EI 800).
    {"ARRI LogC3 (EI800) - AWG",
     {0.6840, 0.3130, 0.2210, 0.8480, 0.0861, -0.1020, 0.3127, 0.3290},
     LogC3,
     Adaptation::kCat02,
     0.391,
     false},
    // S-Gamut3 and S-Gamut3.Cine; 18 % grey at code 420 of 1023.
    {"Sony S-Log3 - S-Gamut3",
     {0.730, 0.280, 0.140, 0.855, 0.100, -0.050, 0.3127, 0.3290},
     SLog3,
     Adaptation::kCat02,
     420.0 / 1023.0,
     false},
    {"Sony S-Log3 - S-Gamut3.Cine",
     {0.766, 0.275, 0.225, 0.800, 0.089, -0.087, 0.3127, 0.3290},
     SLog3,
     Adaptation::kCat02,
     420.0 / 1023.0,
     false},
    // Sony's Venice primaries (its ACES input transforms for the Venice).
    {"Sony S-Log3 - Venice S-Gamut3",
     {0.740464264304292, 0.279364374750660, 0.089241145423286, 0.893809528608105, 0.110488236673827, -0.052579333080476,
      0.3127, 0.3290},
     SLog3,
     Adaptation::kCat02,
     420.0 / 1023.0,
     false},
    {"Sony S-Log3 - Venice S-Gamut3.Cine",
     {0.775901871567345, 0.274502392854799, 0.188682902773355, 0.828684937020288, 0.101337382499301, -0.089187517306263,
      0.3127, 0.3290},
     SLog3,
     Adaptation::kCat02,
     420.0 / 1023.0,
     false},
    // V-Gamut; 18 % grey at 42.3 %.
    {"Panasonic V-Log - V-Gamut",
     {0.730, 0.280, 0.165, 0.840, 0.100, -0.030, 0.3127, 0.3290},
     VLog,
     Adaptation::kBradford,
     0.423,
     false},
    // Cinema Gamut.
    {"Canon C-Log2 - Cinema Gamut",
     {0.740, 0.270, 0.170, 1.140, 0.080, -0.100, 0.3127, 0.3290},
     CanonLog2,
     Adaptation::kCat02,
     0.0,
     true},
    {"Canon C-Log3 - Cinema Gamut",
     {0.740, 0.270, 0.170, 1.140, 0.080, -0.100, 0.3127, 0.3290},
     CanonLog3,
     Adaptation::kCat02,
     0.0,
     true},
    // REDWideGamutRGB; Log3G10 puts 18 % grey at 1/3.
    {"RED Log3G10 - REDWideGamutRGB",
     {0.780308, 0.304253, 0.121595, 1.493994, 0.095612, -0.084589, 0.3127, 0.3290},
     Log3G10,
     Adaptation::kBradford,
     1.0 / 3.0,
     false},
};

class ShippedConfiguration : public OCIOProviderFixture {
protected:
    // Float R G B (as B G R A pixels) from one colour space to another.
    std::vector<Vector3> Convert(const std::vector<Vector3>& rgb, const std::string& from, const std::string& to) {
        std::vector<float> pixels;
        for (const Vector3& v : rgb) pixels.insert(pixels.end(), {float(v[2]), float(v[1]), float(v[0]), 1.0f});
        const int bytes = int(pixels.size() * sizeof(float));
        EXPECT_EQ(0, provider_->ConvertColorSpace(pixels.data(), bytes, zel::kPixelFormat_BGRA_4444_32f, Space(from),
                                                  pixels.data(), bytes, zel::kPixelFormat_BGRA_4444_32f, Space(to),
                                                  int(rgb.size()), 1, zel::ColorManagementSettings()));
        std::vector<Vector3> out;
        for (std::size_t i = 0; i < rgb.size(); ++i)
            out.push_back({pixels[4 * i + 2], pixels[4 * i + 1], pixels[4 * i]});
        return out;
    }
};

// Within 1e-5 of the value, relative above 1 (log curves reach tens of times the diffuse white).
void ExpectClose(double expected, double actual, const std::string& what) {
    EXPECT_NEAR(expected, actual, 1e-5 * std::max(1.0, std::fabs(expected))) << what;
}

TEST_F(ShippedConfiguration, CameraSpacesFollowTheMakersCurvesAndGamuts) {
    for (const Camera& camera : kCameras) {
        SCOPED_TRACE(camera.name);
        const double grey = GreyCode(camera.curve);
        if (camera.publishedGreyCode > 0.0) {
            EXPECT_NEAR(camera.publishedGreyCode, grey, 5e-4);
        }
        const Vector3 aces = Convert({{grey, grey, grey}}, camera.name, "ACES2065-1")[0];
        for (int c = 0; c < 3; ++c) ExpectClose(0.18, aces[c], "18 % grey");

        // A sweep over the codes, the channels apart so that the matrix mixes them. A curve held
        // as a table is defined on codes 0 to 1 only.
        const Matrix3 toAP0 = CameraToAP0(camera.primaries, camera.adaptation);
        const double low = camera.sampledCurve ? 0.0 : -0.05;
        std::vector<Vector3> codes;
        for (int i = 0; i <= 64; ++i) {
            const double code = low + (1.0 - low) * i / 64.0;
            codes.push_back({code, low + (code - low) * 0.8, low + (code - low) * 0.6});
        }
        const std::vector<Vector3> converted = Convert(codes, camera.name, "ACES2065-1");
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const Vector3 linear{camera.curve(codes[i][0]), camera.curve(codes[i][1]), camera.curve(codes[i][2])};
            const Vector3 expected = colorimetry::Multiply(toAP0, linear);
            for (int c = 0; c < 3; ++c)
                ExpectClose(expected[c], converted[i][c], "code " + std::to_string(codes[i][c]));
        }
    }
}

// AMPAS S-2016-001 (ACEScct) and S-2014-003 (ACEScc): 18 % grey at 0.4135884, and ACEScct's toe
// at 0.0729055341958355 for black.
TEST_F(ShippedConfiguration, ACESLogSpaces) {
    for (const char* space : {"ACEScct", "ACEScc"}) {
        SCOPED_TRACE(space);
        const Vector3 grey = Convert({{0.18, 0.18, 0.18}}, "ACEScg", space)[0];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(0.4135884, grey[c], 1e-6);
    }
    EXPECT_NEAR(0.0729055341958355, Convert({{0.0, 0.0, 0.0}}, "ACEScg", "ACEScct")[0][1], 1e-6);
    // Both give ACEScg back.
    const std::vector<Vector3> colours = {{0.01, 0.18, 0.5}, {1.0, 4.0, 16.0}};
    for (const char* space : {"ACEScct", "ACEScc"}) {
        const std::vector<Vector3> back = Convert(Convert(colours, "ACEScg", space), space, "ACEScg");
        for (std::size_t i = 0; i < colours.size(); ++i)
            for (int c = 0; c < 3; ++c) ExpectClose(colours[i][c], back[i][c], space);
    }
}

// The linear spaces against the primaries' matrices: AP1 to each through XYZ D65 (Bradford from
// the ACES white, as OpenColorIO's ACES to XYZ built-in adapts).
TEST_F(ShippedConfiguration, LinearSpacesFollowTheirPrimaries) {
    const struct {
        const char* name;
        const double (&primaries)[8];
    } spaces[] = {
        {"Linear Rec.709 (sRGB)", colorimetry::kRec709},
        {"Linear Rec.2020", colorimetry::kRec2020},
        {"Linear P3-D65", colorimetry::kP3D65},
        {"CIE-XYZ-D65", colorimetry::kRec709},  // checked as XYZ below
    };
    const std::vector<Vector3> colours = {{0.18, 0.18, 0.18}, {1.0, 0.5, 0.25}, {0.05, 0.6, 0.9}};
    const Matrix3 ap1ToXYZ = colorimetry::RGBToXYZD65(colorimetry::kACESAP1);
    for (const auto& space : spaces) {
        SCOPED_TRACE(space.name);
        const bool xyz = std::string(space.name) == "CIE-XYZ-D65";
        const Matrix3 toSpace =
            xyz ? ap1ToXYZ
                : colorimetry::MultiplyMatrices(colorimetry::Inverse(colorimetry::RGBToXYZ(space.primaries)), ap1ToXYZ);
        const std::vector<Vector3> converted = Convert(colours, "ACEScg", space.name);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const Vector3 expected = colorimetry::Multiply(toSpace, colours[i]);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], converted[i][c], 2e-6) << i << " " << c;
        }
    }
}

// Names that worked before the configuration grew, and the data space, which nothing converts.
TEST_F(ShippedConfiguration, EarlierNamesStillResolve) {
    const struct {
        const char* alias;
        const char* name;
    } aliases[] = {
        {"ACES", "ACES2065-1"},
        {"lin_ap1", "ACEScg"},
        {"lin_rec709", "Linear Rec.709 (sRGB)"},
        {"sRGB", "sRGB - Display"},
        {"BT.1886 BT.709", "Rec.1886 Rec.709 - Display"},
        {"raw", "Raw"},
        {"cie_xyz_d65", "CIE-XYZ-D65"},
    };
    for (const auto& pair : aliases) {
        EXPECT_TRUE(provider_->ColorSpacesMatch(Space(pair.alias), Space(pair.name))) << pair.alias;
    }
    const std::vector<Vector3> data = {{0.3, 2.0, -1.0}};
    const Vector3 same = Convert(data, "Raw", "ACEScg")[0];
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(float(data[0][c]), float(same[c]));
}

// The displays and views the configuration offers, each view ending in its display's colour space.
TEST_F(ShippedConfiguration, DisplaysAndViews) {
    OCIOConfigurationNames names;
    ASSERT_EQ(0, provider_->ListNames(CSC_OCIO_CONFIG_PATH, names));
    std::vector<std::string> displays;
    for (const auto& display : names.displays) displays.push_back(display.name);
    EXPECT_EQ((std::vector<std::string>{"sRGB", "Rec.1886 Rec.709", "Gamma 2.2 Rec.709", "P3-D65", "DCI-P3",
                                        "Rec.2100-PQ", "Rec.2100-HLG", "ST2084-P3-D65"}),
              displays);
    for (const auto& display : names.displays) {
        SCOPED_TRACE(display.name);
        EXPECT_EQ("Raw", display.views.back());
        EXPECT_EQ("Un-tone-mapped", display.views[display.views.size() - 2]);
        EXPECT_EQ(0u, display.views.front().find("ACES 1."));
        for (const std::string& view : display.views) {
            std::string colorSpace;
            ASSERT_EQ(0, provider_->DisplayViewColorSpace(CSC_OCIO_CONFIG_PATH, display.name, view, colorSpace));
            EXPECT_EQ(view == "Raw" ? "Raw" : display.name + " - Display", colorSpace);
        }
    }
    std::string colorSpace;
    EXPECT_EQ(ocioprovider::kOCIOErrorNoDisplayView,
              provider_->DisplayViewColorSpace(CSC_OCIO_CONFIG_PATH, "sRGB", "No Such View", colorSpace));
    EXPECT_EQ(ocioprovider::kOCIOErrorNoDisplayView,
              provider_->DisplayViewColorSpace(CSC_OCIO_CONFIG_PATH, "No Such Display", "Raw", colorSpace));
    for (const char* space : {"ACEScct", "ARRI LogC3 (EI800) - AWG", "Linear P3-D65", "Raw"})
        EXPECT_NE(names.colorSpaces.end(), std::find(names.colorSpaces.begin(), names.colorSpaces.end(), space));
}

}  // namespace
