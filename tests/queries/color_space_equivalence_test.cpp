#include <gtest/gtest.h>

#include <string>

#include "CSC/ColorSpaceQueries.h"
#include "krow.h"
#include "qex.h"
#include "support/scoped_ocio_variable.h"

namespace {

constexpr zel::MatchColorSpaceFlag kFlag = zel::kMatchColorSpace_All;

zel::ColorSpace Named(const std::string& name) { return zel::ZELColorSpaceFromSDKPredefinedColorSpace(name); }
zel::ColorSpace ICC(const KROW::ProfileHandle& profile) { return *KROW::KROProfileToColorSpace(profile); }

zel::ColorSpace FromCodes(const zel::SEIColorCodesRec& codes) {
    return zel::ZELColorSpaceFromSEIColorCodes(codes, false);
}

bool Equivalent(const zel::ColorSpace& a, const zel::ColorSpace& b,
                zel::PixelFormat fa = zel::kPixelFormat_BGRA_4444_32f,
                zel::PixelFormat fb = zel::kPixelFormat_BGRA_4444_32f) {
    return CSC::AreColorSpacesEquivalent(a, b, fa, fb, kFlag);
}

class ScopedColorManagement {
public:
    explicit ScopedColorManagement(bool able) : old_(QEX::IsAbleToSupportColorManagement()) {
        QEX::SetAbleToSupportColorManagement(able);
    }
    ~ScopedColorManagement() { QEX::SetAbleToSupportColorManagement(old_); }

private:
    bool old_;
};

TEST(ColorSpaceEquivalence, EdgesAreEquivalentWithoutAskingAnyAuthority) {
    const zel::ColorSpace srgb = Named("sRGB"), p3 = ICC(KROW::GetImageP3KROProfile());
    EXPECT_TRUE(Equivalent(zel::ColorSpace(), p3));
    EXPECT_TRUE(Equivalent(srgb, zel::ColorSpace::NonColorManaged()));
    EXPECT_FALSE(Equivalent(srgb, p3));
    ScopedColorManagement off(false);
    EXPECT_TRUE(Equivalent(srgb, p3));
    EXPECT_TRUE(Equivalent(Named("ACES"), Named("BT.2100 PQ"), zel::kPixelFormat_BGRA_4444_8u,
                           zel::kPixelFormat_VUYA_4444_32f));
}

TEST(ColorSpaceEquivalence, BT709AndBT601FamilyIsEquivalentForEveryFormatPair) {
    const zel::PixelFormat formats[] = {zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_VUYA_4444_8u,
                                        zel::kPixelFormat_VUYA_4444_32f_709, zel::kPixelFormat_ARGB_4444_32f,
                                        zel::kPixelFormat_NTSCDV25};
    for (zel::PixelFormat a : formats)
        for (zel::PixelFormat b : formats) {
            EXPECT_TRUE(Equivalent(Named("BT.709"), Named("BT.601 525"), a, b));
            EXPECT_TRUE(Equivalent(Named("BT.709 RGB Full"), Named("BT.601 625 RGB"), a, b));
        }
}

TEST(ColorSpaceEquivalence, RGBAndYUVOfAddressableFormatsAreNeverEquivalent) {
    const zel::ColorSpace srgb = ICC(KROW::GetSRGBKroProfile());
    EXPECT_TRUE(Equivalent(srgb, srgb, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_ARGB_4444_32f));
    EXPECT_FALSE(Equivalent(srgb, srgb, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_VUYA_4444_8u));
    EXPECT_FALSE(Equivalent(srgb, srgb, zel::kPixelFormat_VUYA_4444_32f, zel::kPixelFormat_BGRA_4444_32f));
    // A DV format is not of the addressable kind, so the rule does not apply.
    EXPECT_TRUE(Equivalent(srgb, srgb, zel::kPixelFormat_BGRA_4444_8u, zel::kPixelFormat_NTSCDV25));
}

TEST(ColorSpaceEquivalence, KindsDecideWhoIsAsked) {
    struct Case {
        const char* what;
        zel::ColorSpace a, b;
        bool equivalent;
    };
    zel::ColorSpace linearSRGB = ICC(KROW::GetSRGBKroProfile());
    linearSRGB.isLinear = 1;
    const Case cases[] = {
        {"model pair, same tags", Named("BT.2100 PQ RGB"), FromCodes({9, 16, 0, 12, 0, 0, 0}), true},
        {"model pair, matrix differs", Named("BT.2100 PQ"), Named("BT.2100 PQ RGB"), false},
        {"model pair, range differs", Named("BT.2020 RGB"), Named("BT.2020 RGB Full"), false},
        {"model and its ICC profile", Named("sRGB"), ICC(KROW::GetSRGBKroProfile()), true},
        {"BT.709 model and OR709", Named("BT.709 RGB Full"), ICC(KROW::GetOR709KROProfile()), true},
        {"model and another gamut", Named("sRGB"), ICC(KROW::GetImageP3KROProfile()), false},
        {"camera log and ICC", Named("Sony S-Log3/S-Gamut3"), ICC(KROW::GetSRGBKroProfile()), false},
        {"camera log and OpenColorIO, by Guid", Named("Sony S-Log3/S-Gamut3"), Named("ACES"), false},
        {"OpenColorIO and a model with an equivalent", Named("ACES"), Named("BT.709 RGB Full"), false},
        {"ICC and its linear form", ICC(KROW::GetSRGBKroProfile()), linearSRGB, false},
        {"OpenColorIO pair, alias", Named("ACES"), zel::ColorSpace::OCIO("", "ACES2065-1"), true},
        {"OpenColorIO pair, different", Named("ACES"), zel::ColorSpace::OCIO("", "ACEScg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equivalent, Equivalent(c.a, c.b));
    }
}

TEST(ColorSpaceEquivalence, OpenColorIOWithoutProviderIsNotEquivalent) {
    {
        const ScopedOCIOVariable missing("/nonexistent/config.ocio");
        EXPECT_FALSE(Equivalent(Named("ACES"), Named("ACES")));
    }
    EXPECT_TRUE(Equivalent(Named("ACES"), Named("ACES")));
}

}  // namespace
