// SPDX-License-Identifier: BSD-3-Clause
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ocioprovider.h"
#include "support/ocio_wrapper_module.h"
#include "support/scoped_ocio_variable.h"
#include "support/trace_recorder.h"

namespace {

// AMPAS S-2014-004 (ACEScg), AP1 to AP0 matrix.
constexpr double kAP1ToAP0[3][3] = {{0.6954522414, 0.1406786965, 0.1638690622},
                                    {0.0447945634, 0.8596711185, 0.0955343182},
                                    {-0.0055258826, 0.0040252103, 1.0015006723}};

using WrapperModule = OCIOWrapperModule;

// The name comes first here and the configuration second, the reverse of ColorSpace::OCIO, so that
// most calls can leave the configuration out.
zel::ColorSpace Space(const char* name, const std::string& config = "") { return zel::ColorSpace::OCIO(config, name); }

TEST(OCIOProvider, ExistsOnlyWhileTheWrapperModuleIsLoaded) {
    // Keeps a $OCIO set by the calling environment from deciding which configuration this test
    // sees.
    ScopedOCIOVariable noVariable(nullptr);
    EXPECT_FALSE(CreateOCIOAPIProvider());
    {
        WrapperModule module;
        ASSERT_TRUE(module.loaded()) << dlerror();
        EXPECT_TRUE(CreateOCIOAPIProvider());
    }
    // The module left its scope above. A factory that remembered an earlier success would fail
    // here.
    EXPECT_FALSE(CreateOCIOAPIProvider());
}

// A provider kept after the module is unloaded must not call into the module's unmapped code,
// neither when used nor when it is released.
TEST(OCIOProvider, OneKeptPastTheModuleUnloadFailsCleanly) {
    ScopedOCIOVariable noVariable(nullptr);
    // Declared outside the block so that the reference outlives the module.
    zel::InterfaceRef<IOCIOAPIProvider> provider;
    {
        WrapperModule module;
        ASSERT_TRUE(module.loaded()) << dlerror();
        provider = CreateOCIOAPIProvider();
        ASSERT_TRUE(provider);
        EXPECT_TRUE(provider->ColorSpacesMatch(Space("ACES"), Space("ACES2065-1")));
    }
    // The same question was answered true while the module was loaded. Now the answer is a plain
    // false, so a caller cannot tell a missing module from two different spaces.
    EXPECT_FALSE(provider->ColorSpacesMatch(Space("ACES"), Space("ACES2065-1")));
    float px[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform,
              provider->ConvertColorSpace(px, 16, zel::kPixelFormat_BGRA_4444_32f, Space("ACEScg"), px, 16,
                                          zel::kPixelFormat_BGRA_4444_32f, Space("ACES2065-1"), 1, 1,
                                          zel::ColorManagementSettings()));
    EXPECT_EQ(0.25f, px[0]);
    // Released while no module is loaded, which is the case under test. Releasing it after the
    // next load would not exercise that path.
    provider.Reset();

    // Loaded again, a new provider works as before.
    WrapperModule again;
    ASSERT_TRUE(again.loaded());
    provider = CreateOCIOAPIProvider();
    ASSERT_TRUE(provider);
    EXPECT_TRUE(provider->ColorSpacesMatch(Space("ACES"), Space("ACES2065-1")));
    // The module object was declared after the provider and so is destroyed before it. Resetting
    // here releases this provider while its module is still loaded.
    provider.Reset();
}

// Adds default settings to the fixture that supplies provider_, so these tests vary spaces,
// formats and buffers but not the colour management options.
class OCIOProviderTest : public OCIOProviderFixture {
protected:
    zel::ColorManagementSettings settings_;
};

TEST_F(OCIOProviderTest, ACEScgToACES2065FollowsThePublishedMatrix) {
    const double rgb[3] = {0.25, 0.5, 0.75};
    double expected[3];
    // For this input the rows give about 0.3671, 0.5127 and 0.7518. Three clearly different
    // results make a swapped channel visible.
    for (int i = 0; i < 3; ++i)
        expected[i] = kAP1ToAP0[i][0] * rgb[0] + kAP1ToAP0[i][1] * rgb[1] + kAP1ToAP0[i][2] * rgb[2];

    // Float B G R A, converted into a separate buffer.
    float bgra[4] = {0.75f, 0.5f, 0.25f, 0.3f};
    float out[4] = {};
    ASSERT_EQ(0, provider_->ConvertColorSpace(bgra, 16, zel::kPixelFormat_BGRA_4444_32f, Space("ACEScg"), out, 16,
                                              zel::kPixelFormat_BGRA_4444_32f, Space("ACES2065-1"), 1, 1, settings_));
    // In B G R A order red sits at index 2, so matrix row 0 is compared with out[2] and row 2 with
    // out[0].
    EXPECT_NEAR(expected[0], out[2], 1e-5);
    EXPECT_NEAR(expected[1], out[1], 1e-5);
    EXPECT_NEAR(expected[2], out[0], 1e-5);
    EXPECT_EQ(0.3f, out[3]);

    // Float A R G B, in place, through the name "ACES".
    float argb[4] = {0.3f, 0.25f, 0.5f, 0.75f};
    // Source and destination are the same pointer with the same row size, the form of overlap that
    // is allowed.
    ASSERT_EQ(0, provider_->ConvertColorSpace(argb, 16, zel::kPixelFormat_ARGB_4444_32f, Space("ACEScg"), argb, 16,
                                              zel::kPixelFormat_ARGB_4444_32f, Space("ACES"), 1, 1, settings_));
    EXPECT_EQ(0.3f, argb[0]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], argb[1 + i], 1e-5);

    // 8-bit B G R A in place, two rows with row padding.
    std::uint8_t bytes[2][12] = {{191, 128, 64, 9}, {191, 128, 64, 99}};
    // A row is 12 bytes but its pixel fills only 4. The different alphas, 9 and 99, show that the
    // second row was found at the right offset and that alpha was not converted.
    ASSERT_EQ(0, provider_->ConvertColorSpace(bytes, 12, zel::kPixelFormat_BGRA_4444_8u, Space("ACEScg"), bytes, 12,
                                              zel::kPixelFormat_BGRA_4444_8u, Space("ACES2065-1"), 1, 2, settings_));
    const double in8[3] = {64 / 255.0, 128 / 255.0, 191 / 255.0};
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 3; ++i) {
            const double e = kAP1ToAP0[i][0] * in8[0] + kAP1ToAP0[i][1] * in8[1] + kAP1ToAP0[i][2] * in8[2];
            // Rounding to a whole sample may move the value by up to half a step, and the rest is
            // slack for float arithmetic. For red, 0.6955 * 64 + 0.1407 * 128 + 0.1639 * 191 is
            // about 93.8, so 94 passes.
            EXPECT_NEAR(e * 255, bytes[row][2 - i], 0.51);
        }
    }
    EXPECT_EQ(9, bytes[0][3]);
    EXPECT_EQ(99, bytes[1][3]);
}

TEST_F(OCIOProviderTest, DisplaySpacesEncodeLinearLight) {
    // IEC 61966-2-1: linear 0.18 encodes as 1.055 * 0.18^(1/2.4) - 0.055 = 0.4614;
    // ITU-R BT.1886 (gamma 2.4): 0.18^(1/2.4) = 0.4896.
    float px[4] = {0.18f, 0.18f, 0.18f, 1.0f};
    // Two separate outputs leave px as it was, so both conversions start from the same linear
    // 0.18.
    float srgb[4], bt1886[4];
    ASSERT_EQ(
        0, provider_->ConvertColorSpace(px, 16, zel::kPixelFormat_BGRA_4444_32f, Space("Linear Rec.709 (sRGB)"), srgb,
                                        16, zel::kPixelFormat_BGRA_4444_32f, Space("sRGB"), 1, 1, settings_));
    ASSERT_EQ(0,
              provider_->ConvertColorSpace(px, 16, zel::kPixelFormat_BGRA_4444_32f, Space("lin_rec709"), bt1886, 16,
                                           zel::kPixelFormat_BGRA_4444_32f, Space("BT.1886 BT.709"), 1, 1, settings_));
    for (int c = 0; c < 3; ++c) {
        // The tolerance allows for expected values rounded to four digits. The two curves lie
        // about 0.028 apart at this input, so using one in place of the other would still fail.
        EXPECT_NEAR(0.4614, srgb[c], 1e-3);
        EXPECT_NEAR(0.4896, bt1886[c], 1e-3);
    }
}

TEST_F(OCIOProviderTest, ColourSpacesMatchByNameAliasOrNoOpProcessor) {
    const std::string copy = testing::TempDir() + "ocioprovider_copy.ocio";
    {
        // The braces close both streams, which flushes the copy to disk before the provider opens
        // it.
        std::ifstream in(CSC_OCIO_CONFIG_PATH, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    struct Case {
        zel::ColorSpace a, b;
        bool match;
    };
    // A pair that cannot be compared gives false and no separate error: this covers the unknown
    // name, the space that is not OCIO and the configuration path that does not exist.
    const Case cases[] = {
        {Space("ACES2065-1"), Space("ACES2065-1"), true},
        {Space("ACES"), Space("ACES2065-1"), true},        // alias
        {Space("ACES"), Space("ACES2065-1", copy), true},  // another file, same colour
        {Space("ACEScg"), Space("ACEScg", copy), true},
        {Space("ACEScg"), Space("ACES2065-1"), false},
        {Space("sRGB"), Space("BT.1886 BT.709"), false},
        {Space("ACEScg"), Space("No Such Space"), false},
        {Space("ACEScg"), zel::ColorSpace::Model("BT.709"), false},
        {Space("ACEScg", "/nonexistent/config.ocio"), Space("ACEScg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.ocioColorSpaceName + " / " + c.b.ocioColorSpaceName + " " + c.b.ocioConfiguration);
        EXPECT_EQ(c.match, provider_->ColorSpacesMatch(c.a, c.b));
    }
    std::remove(copy.c_str());
}

TEST_F(OCIOProviderTest, FormatsAndArgumentsItCannotServeAreRefused) {
    float px[12] = {};
    const zel::ColorSpace cg = Space("ACEScg"), aces = Space("ACES");
    // The source space is fixed to ACEScg, so each call below differs from a valid conversion in
    // the one argument under test.
    auto convert = [&](const void* src, int srcRow, zel::PixelFormat srcFormat, void* dst, int dstRow,
                       zel::PixelFormat dstFormat, const zel::ColorSpace& to, int w, int h) {
        return provider_->ConvertColorSpace(src, srcRow, srcFormat, cg, dst, dstRow, dstFormat, to, w, h, settings_);
    };
    const zel::PixelFormat f32 = zel::kPixelFormat_BGRA_4444_32f;
    EXPECT_EQ(ocioprovider::kOCIOErrorUnsupportedFormat,
              convert(px, 16, zel::kPixelFormat_VUYA_4444_32f, px, 16, f32, aces, 1, 1));
    EXPECT_EQ(ocioprovider::kOCIOErrorUnsupportedFormat,
              convert(px, 16, f32, px, 16, zel::kPixelFormat_UYVY_422_8u, aces, 1, 1));
    EXPECT_EQ(ocioprovider::kOCIOErrorUnsupportedFormat,
              convert(px, 16, zel::kPixelFormat_Any, px, 16, f32, aces, 1, 1));
    EXPECT_EQ(ocioprovider::kOCIOErrorBadArgument, convert(nullptr, 16, f32, px, 16, f32, aces, 1, 1));
    EXPECT_EQ(ocioprovider::kOCIOErrorBadArgument, convert(px, 16, f32, nullptr, 16, f32, aces, 1, 1));
    // One float pixel takes 16 bytes, so a row of 8 bytes cannot hold the requested width of 1.
    EXPECT_EQ(ocioprovider::kOCIOErrorBadArgument, convert(px, 8, f32, px, 16, f32, aces, 1, 1));
    // Shifted overlap would read pixels already written.
    EXPECT_EQ(ocioprovider::kOCIOErrorBadArgument, convert(px, 32, f32, px + 4, 32, f32, aces, 2, 1));
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform, convert(px, 16, f32, px, 16, f32, Space("No Such Space"), 1, 1));
    // An empty image is a success with nothing to do, not a bad argument.
    EXPECT_EQ(0, convert(px, 16, f32, px, 16, f32, aces, 0, 0));
}

TEST_F(OCIOProviderTest, ConvertsBetweenDepthsAndOrders) {
    // Float B G R A in, 8-bit A R G B out: alpha travels with the pixel.
    const float in[4] = {0.75f, 0.5f, 0.25f, 0.5f};
    std::uint8_t out[4] = {};
    ASSERT_EQ(0, provider_->ConvertColorSpace(in, 16, zel::kPixelFormat_BGRA_4444_32f, Space("ACEScg"), out, 4,
                                              zel::kPixelFormat_ARGB_4444_8u, Space("ACEScg"), 1, 1, settings_));
    // Source and destination spaces are equal, so only the depth and the channel order change: 0.5
    // * 255 is 127.5 and rounds to 128, 0.25 gives 63.75 and so 64, and 0.75 gives 191.25 and so
    // 191.
    EXPECT_EQ(128, out[0]);
    EXPECT_EQ(64, out[1]);
    EXPECT_EQ(128, out[2]);
    EXPECT_EQ(191, out[3]);
    // 15u: white at 32768, values above white kept.
    std::uint16_t deep[4] = {16384, 49152, 32768, 1000};  // B 0.5, G 1.5, R 1.0, A
    // The two names are expected to mean the same colours, so the samples must return exactly.
    // Green starts at 1.5 * 32768 = 49152 and would come back as 32768 if the path through float
    // clipped at white.
    ASSERT_EQ(0, provider_->ConvertColorSpace(deep, 8, zel::kPixelFormat_BGRA_4444_15u, Space("ACEScg"), deep, 8,
                                              zel::kPixelFormat_BGRA_4444_15u, Space("lin_ap1"), 1, 1, settings_));
    EXPECT_EQ(16384, deep[0]);
    EXPECT_EQ(49152, deep[1]);
    EXPECT_EQ(32768, deep[2]);
    EXPECT_EQ(1000, deep[3]);
}

TEST_F(OCIOProviderTest, NonFiniteFloatsBecomeDefinedIntegerSamples) {
    // NaN has no integer value: it is written as 0; infinities saturate.
    const float nan = std::nanf(""), inf = HUGE_VALF;
    const float in[2][4] = {{nan, nan, nan, nan}, {inf, -inf, inf, -inf}};
    std::uint8_t bytes[2][4];
    // The filler differs from both 0 and 255, so a sample that was not written cannot pass for a
    // correct one.
    std::memset(bytes, 0x55, sizeof bytes);
    ASSERT_EQ(0, provider_->ConvertColorSpace(in, 32, zel::kPixelFormat_BGRA_4444_32f, Space("ACEScg"), bytes, 8,
                                              zel::kPixelFormat_BGRA_4444_8u, Space("ACEScg"), 2, 1, settings_));
    const std::uint8_t expected8[2][4] = {{0, 0, 0, 0}, {255, 0, 255, 0}};
    EXPECT_EQ(0, std::memcmp(expected8, bytes, sizeof bytes));
    std::uint16_t deep[2][4];
    // Infinity saturates at 65535, the top of the 16-bit sample, and not at 32768, which is white
    // in this format. Negative infinity gives 0.
    ASSERT_EQ(0, provider_->ConvertColorSpace(in, 32, zel::kPixelFormat_BGRA_4444_32f, Space("ACEScg"), deep, 16,
                                              zel::kPixelFormat_ARGB_4444_15u, Space("ACEScg"), 2, 1, settings_));
    // A R G B out of B G R A in.
    const std::uint16_t expected15[2][4] = {{0, 0, 0, 0}, {0, 65535, 0, 65535}};
    EXPECT_EQ(0, std::memcmp(expected15, deep, sizeof deep));
}

TEST(OCIOProviderConfiguration, MissingOrBrokenConfigurationMeansNoProvider) {
    // The module stays loaded for the whole test, so a missing provider can be blamed on the
    // configuration.
    WrapperModule module;
    ASSERT_TRUE(module.loaded());
    {
        ScopedOCIOVariable missing("/nonexistent/config.ocio");
        EXPECT_FALSE(CreateOCIOAPIProvider());
    }
    const std::string broken = testing::TempDir() + "ocioprovider_broken.ocio";
    { std::ofstream(broken) << "ocio_profile_version: 2.1\ncolorspaces: [this is not a colour space\n"; }
    {
        ScopedOCIOVariable variable(broken.c_str());
        EXPECT_FALSE(CreateOCIOAPIProvider());
    }
    {
        // The control case: with the same module and a good file the provider appears, so the
        // earlier failures have left nothing behind that blocks it.
        ScopedOCIOVariable variable(CSC_OCIO_CONFIG_PATH);
        EXPECT_TRUE(CreateOCIOAPIProvider());
    }
    std::remove(broken.c_str());
}

}  // namespace

namespace {

// A small valid configuration around the given colour spaces (reference "ref" first).
std::string ConfigText(const std::string& colorSpaces, const std::string& header = "") {
    // The header lands between the version line and the roles, so it can hold top-level keys such
    // as search_path. The colour space text follows directly after "name: ref": text indented by
    // four spaces continues that space, while a line starting with "  - " opens a new one. Wrong
    // indentation would break the YAML and make a test pass for the wrong reason.
    return "ocio_profile_version: 2.1\n" + header +
           "roles:\n  default: ref\n  scene_linear: ref\n"
           "file_rules:\n  - !<Rule> {name: Default, colorspace: default}\n"
           "displays:\n  sRGB:\n    - !<View> {name: Raw, colorspace: ref}\n"
           "colorspaces:\n  - !<ColorSpace>\n    name: ref\n" +
           colorSpaces;
}

// The name may include a folder, which must exist already. The stream is a temporary that closes
// at the end of its statement, so the file is complete before the path is returned.
std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// What the wrapper traced about configurations.
std::string OCIOTraces(const zeltest::TraceRecorder& trace) { return trace.Text("OCIOProvider"); }

// Loads the module but creates no provider, because each test must first write its file and point
// $OCIO at it, or name the file in a colour space.
class OCIOProviderHostileConfiguration : public testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can assume a
    // loaded module.
    void SetUp() override { ASSERT_TRUE(module_.loaded()); }

    // Declared before the module, so $OCIO is cleared before the load and put back after the
    // unload.
    ScopedOCIOVariable noVariable_{nullptr};
    WrapperModule module_;
    zel::ColorManagementSettings settings_;
};

// Colour spaces defined from each other pass OpenColorIO's own validation, but building a processor
// through them recurses until the stack overflows.
TEST_F(OCIOProviderHostileConfiguration, AReferenceCycleMeansNoProviderForThatConfiguration) {
    struct Case {
        const char* name;
        std::string colorSpaces;
        const char* from;
        const char* to;
    };
    // In the third case the group's second child leads from c to d, and d refers to "see", an
    // alias of c. A check that skipped group children or compared names without resolving aliases
    // would miss this cycle.
    const Case cases[] = {
        {"two colour spaces from each other",
         "  - !<ColorSpace>\n    name: a\n    from_scene_reference: !<ColorSpaceTransform> {src: ref, dst: b}\n"
         "  - !<ColorSpace>\n    name: b\n    from_scene_reference: !<ColorSpaceTransform> {src: ref, dst: a}\n",
         "a", "ref"},
        {"one colour space from itself",
         "  - !<ColorSpace>\n    name: self\n    to_scene_reference: !<ColorSpaceTransform> {src: self, dst: ref}\n",
         "self", "ref"},
        {"a cycle through a group and an alias",
         "  - !<ColorSpace>\n    name: c\n    aliases: [see]\n    to_scene_reference: !<GroupTransform>\n"
         "      children:\n        - !<MatrixTransform> {}\n        - !<ColorSpaceTransform> {src: d, dst: ref}\n"
         "  - !<ColorSpace>\n    name: d\n    to_scene_reference: !<ColorSpaceTransform> {src: see, dst: ref}\n",
         "ref", "d"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own each: a refused configuration is traced once per path.
        const std::string path =
            WriteFile("ocioprovider_cycle" + std::to_string(index++) + ".ocio", ConfigText(c.colorSpaces));
        // A new recorder for each case keeps the search for "cycle" below from being satisfied by
        // the text of an earlier case.
        const zeltest::TraceRecorder trace;
        const auto start = std::chrono::steady_clock::now();
        {
            // The variable is limited to this block, so the provider created below does not start
            // from the cyclic file.
            ScopedOCIOVariable variable(path.c_str());
            EXPECT_FALSE(CreateOCIOAPIProvider());
        }
        // Named explicitly beside the shipped configuration: the provider exists, but neither the
        // equivalence nor a conversion is answered from the cyclic file.
        zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
        ASSERT_TRUE(provider);
        EXPECT_FALSE(provider->ColorSpacesMatch(Space(c.from, path), Space(c.to, path)));
        float px[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform,
                  provider->ConvertColorSpace(px, 16, zel::kPixelFormat_BGRA_4444_32f, Space(c.from, path), px, 16,
                                              zel::kPixelFormat_BGRA_4444_32f, Space(c.to, path), 1, 1, settings_));
        // The conversion was asked to work in place, so an unchanged sample shows that the failure
        // came before anything was written.
        EXPECT_EQ(0.25f, px[0]);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_NE(std::string::npos, OCIOTraces(trace).find("cycle")) << OCIOTraces(trace);
        std::remove(path.c_str());
    }
}

// $OCIO naming something that is not a configuration file: the read never blocks (FIFO), never
// grows without bound (/dev/zero) and never reaches the YAML reader (directory, which leaked there).
TEST_F(OCIOProviderHostileConfiguration, AnOCIOVariableNamingNoRegularFileMeansNoProvider) {
    const std::string fifo = testing::TempDir() + "ocioprovider_fifo.ocio";
    // Clears a FIFO left by an interrupted run, since mkfifo fails when the path exists.
    std::remove(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string directory = testing::TempDir() + "ocioprovider_directory.ocio";
    // The result is not checked because a directory that is already there serves just as well.
    mkdir(directory.c_str(), 0700);
    // The four paths fail in different ways when opened blindly: a FIFO without a writer blocks, a
    // directory cannot be read as a file, /dev/zero has no end, and /dev/null is empty at once.
    for (const std::string& path : {fifo, directory, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const zeltest::TraceRecorder trace;
        ScopedOCIOVariable variable(path.c_str());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(CreateOCIOAPIProvider());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // The trace must name the refused path, so that a user can find the wrong setting.
        EXPECT_NE(std::string::npos, OCIOTraces(trace).find(path + "\" is not used")) << OCIOTraces(trace);
    }
    std::remove(fifo.c_str());
    rmdir(directory.c_str());
}

// The configuration's own relative search path still finds its files, wherever the process runs.
TEST_F(OCIOProviderHostileConfiguration, RelativeSearchPathsResolveBesideTheConfiguration) {
    const std::string folder = testing::TempDir() + "ocioprovider_search/";
    mkdir(folder.c_str(), 0700);
    // The table goes into a subfolder and the configuration names it without a path, so it can be
    // found only through search_path.
    mkdir((folder + "luts").c_str(), 0700);
    // A 1-D table that halves its input.
    WriteFile("ocioprovider_search/luts/half.spi1d",
              "Version 1\nFrom 0.0 1.0\nLength 2\nComponents 1\n{\n0.0\n0.5\n}\n");
    const std::string path =
        WriteFile("ocioprovider_search/config.ocio",
                  ConfigText("  - !<ColorSpace>\n    name: halved\n"
                             "    from_scene_reference: !<FileTransform> {src: half.spi1d, interpolation: linear}\n",
                             "search_path: luts\n"));
    ScopedOCIOVariable variable(path.c_str());
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    ASSERT_TRUE(provider);
    float px[4] = {0.8f, 0.4f, 0.2f, 1.0f};
    ASSERT_EQ(0, provider->ConvertColorSpace(px, 16, zel::kPixelFormat_BGRA_4444_32f, Space("ref"), px, 16,
                                             zel::kPixelFormat_BGRA_4444_32f, Space("halved"), 1, 1, settings_));
    // The table maps 0 to 0.0 and 1 to 0.5, and linear interpolation between them halves the
    // input: 0.8 becomes 0.4. An unresolved file would have failed the conversion.
    EXPECT_NEAR(0.4f, px[0], 1e-6);
    EXPECT_NEAR(0.2f, px[1], 1e-6);
    EXPECT_NEAR(0.1f, px[2], 1e-6);
    // rmdir removes empty folders only, so the files go first and the inner folder before the
    // outer one.
    std::remove((folder + "luts/half.spi1d").c_str());
    std::remove(path.c_str());
    rmdir((folder + "luts").c_str());
    rmdir(folder.c_str());
}

// Whether a configuration at path gives a provider through $OCIO, and what was traced about it;
// promptly, whatever it holds.
struct Refusal {
    bool provider;
    std::string traced;
};
// The module must be loaded already, otherwise the provider would be missing whatever the file
// holds. $OCIO names the path just for the length of this call.
Refusal RefusalOf(const std::string& path) {
    const zeltest::TraceRecorder trace;
    const auto start = std::chrono::steady_clock::now();
    ScopedOCIOVariable variable(path.c_str());
    // Values in braces are evaluated from left to right, so the traces are read after the attempt
    // that produces them. Swapping the two fields would collect the text too early.
    Refusal refusal{bool(CreateOCIOAPIProvider()), OCIOTraces(trace)};
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    return refusal;
}

// References through context variables are followed as OpenColorIO follows them: from the
// configuration's environment defaults and from the process environment (which overrides them),
// so a harmless file is refused when the user's environment makes it cyclic.
TEST_F(OCIOProviderHostileConfiguration, ContextVariableCyclesFromTheFileAndFromTheEnvironment) {
    // The variable is the destination of the reference. Set to a, the space is defined from
    // itself; set to ref, the definition ends at the reference space.
    const std::string cyclic =
        "  - !<ColorSpace>\n    name: a\n"
        "    from_scene_reference: !<ColorSpaceTransform> {src: ref, dst: $CSC_TEST_CS}\n";
    struct Case {
        const char* name;
        const char* header;
        const char* environment;  // the process's CSC_TEST_CS, or nullptr
        bool cycle;
    } cases[] = {
        {"default in the file", "environment:\n  CSC_TEST_CS: a\n", nullptr, true},
        {"process environment", "", "a", true},
        {"harmless default, cyclic environment", "environment:\n  CSC_TEST_CS: ref\n", "a", true},
        {"harmless default", "environment:\n  CSC_TEST_CS: ref\n", nullptr, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the provider is created, and is scoped to one pass so that the next
        // case starts from its own value.
        ScopedEnvironmentVariable environment("CSC_TEST_CS", c.environment);
        const std::string path =
            WriteFile("ocioprovider_context" + std::to_string(index++) + ".ocio", ConfigText(cyclic, c.header));
        const Refusal refusal = RefusalOf(path);
        // The harmless default has to yield a provider, which shows that context variables as such
        // are not refused.
        EXPECT_EQ(refusal.provider, !c.cycle) << refusal.traced;
        if (c.cycle) {
            // The message shows the resolved name a and not $CSC_TEST_CS, so the variable was
            // replaced before the references were followed.
            EXPECT_NE(refusal.traced.find("cycle: \"a\" -> \"a\""), std::string::npos) << refusal.traced;
        }
        std::remove(path.c_str());
    }
}

// A kilobyte of nested YAML aliases unfolds into billions of nodes as the reader walks them: it is
// refused before OpenColorIO parses it, promptly and within a small memory limit.
TEST_F(OCIOProviderHostileConfiguration, YAMLAliasesAreRefusedBeforeTheyUnfold) {
    // The first list has nine strings, and each of the eleven levels after it holds nine aliases
    // of the level before. Fully unfolded, l11 would have 9^12 strings, about 282 billion.
    std::string bomb = "l0: &l0 [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int level = 1; level < 12; ++level) {
        const std::string previous = "*l" + std::to_string(level - 1);
        bomb += "l" + std::to_string(level) + ": &l" + std::to_string(level) + " [";
        for (int i = 0; i < 9; ++i) bomb += (i ? ", " : "") + previous;
        bomb += "]\n";
    }
    const std::string path = WriteFile("ocioprovider_aliases.ocio", ConfigText("    description: *l11\n", bomb));
    // Keeps the file small, so a limit on file size alone could not explain the refusal.
    ASSERT_LT(bomb.size(), 2048u);
    const Refusal refusal = RefusalOf(path);
    EXPECT_FALSE(refusal.provider);
    EXPECT_NE(refusal.traced.find("YAML anchor or alias (line 2)"), std::string::npos) << refusal.traced;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // In a child limited to 1 GiB of address space more than it has: the bomb took 5.8 GB.
    const pid_t child = fork();
    // The work runs in a child because the memory limit would otherwise hold for the rest of the
    // test program. Sanitizer builds leave this part out, as their shadow memory reserves far more
    // address space than such a limit allows.
    if (child == 0) {
        rlimit limit{};
        // Reads the present limits first so that the hard limit is passed back unchanged and just
        // the soft one is lowered.
        getrlimit(RLIMIT_AS, &limit);
        std::FILE* status = std::fopen("/proc/self/status", "r");
        long size = 0;
        char line[256];
        while (status && std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmSize: %ld kB", &size) == 1) break;
        if (status) std::fclose(status);
        // VmSize is in kB, and 1 << 20 kB is 1 GiB. A process of 200000 kB gets (200000 + 1048576)
        // * 1024 bytes. Counting from the present size matters because the child inherits all that
        // the parent has mapped.
        limit.rlim_cur = rlim_t(size + (1l << 20)) * 1024;
        setrlimit(RLIMIT_AS, &limit);
        ScopedOCIOVariable variable(path.c_str());
        // _exit skips the exit handlers and buffered output inherited from the parent, which would
        // otherwise run twice. Status 0 means the configuration was refused.
        _exit(CreateOCIOAPIProvider() ? 1 : 0);
    }
    int childStatus = 0;
    waitpid(child, &childStatus, 0);
    // A child that ran out of memory and aborted ends by a signal, so WIFEXITED is false and the
    // check fails just as it does for status 1.
    EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0) << childStatus;
#endif
    std::remove(path.c_str());
}

// Every file a configuration names is a regular file of bounded size before OpenColorIO reads it:
// a LUT on a FIFO blocked for ever, on /dev/zero it took 21 s and 2.1 GB. A file replaced after
// the configuration was read is caught before the next processor is built.
TEST_F(OCIOProviderHostileConfiguration, NamedFilesAreRegularFilesOfBoundedSize) {
    const std::string folder = testing::TempDir() + "ocioprovider_named/";
    mkdir(folder.c_str(), 0700);
    const std::string fifo = folder + "fifo.spi1d";
    std::remove(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string huge = folder + "huge.spi1d";
    { std::ofstream(huge) << "Version 1\n"; }
    // 129 << 20 bytes is 1 MiB above the bound of 128 MiB named in the trace.
    ASSERT_EQ(0, truncate(huge.c_str(), off_t(129) << 20));  // sparse: larger than it costs
    const std::string half = "Version 1\nFrom 0.0 1.0\nLength 2\nComponents 1\n{\n0.0\n0.5\n}\n";
    WriteFile("ocioprovider_named/half.spi1d", half);
    const std::string searchPath = "search_path: " + folder + "\n";
    // The file name is quoted in the YAML, so the same helper takes bare names, absolute paths and
    // folders.
    auto withLUT = [](const std::string& lut) {
        return "  - !<ColorSpace>\n    name: lut\n    from_scene_reference: !<FileTransform> {src: \"" + lut +
               "\", interpolation: linear}\n";
    };
    // The expected trace differs by cause, so a file refused for some other reason does not pass.
    // In the last case the table itself is good and the fault lies in the search path alone.
    struct Case {
        const char* name;
        std::string colorSpaces, header, traced;
    } cases[] = {
        {"a FIFO", withLUT(fifo), searchPath, "not a regular file"},
        {"a FIFO on the search path", withLUT("fifo.spi1d"), searchPath, "not a regular file"},
        {"a device", withLUT("/dev/zero"), searchPath, "not a regular file"},
        {"a folder", withLUT(folder), searchPath, "not a regular file"},
        {"a file above the bound", withLUT(huge), searchPath, "larger than 128 MiB"},
        {"a search path that is a file", withLUT("half.spi1d"), "search_path: " + folder + "half.spi1d\n",
         "is not a folder"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile("ocioprovider_named/config" + std::to_string(index++) + ".ocio",
                                           ConfigText(c.colorSpaces, c.header));
        const Refusal refusal = RefusalOf(path);
        EXPECT_FALSE(refusal.provider);
        EXPECT_NE(refusal.traced.find(c.traced), std::string::npos) << refusal.traced;
        std::remove(path.c_str());
    }

    // Read while the LUT was a file; a FIFO in its place by the time a processor is asked for.
    const std::string lut = folder + "swapped.spi1d";
    // The table is valid at this point, so the provider can be created. What follows tests the
    // later check, made when a processor is built.
    WriteFile("ocioprovider_named/swapped.spi1d", half);
    const std::string path = WriteFile("ocioprovider_named/swapped.ocio", ConfigText(withLUT(lut), searchPath));
    ScopedOCIOVariable variable(path.c_str());
    zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    ASSERT_TRUE(provider);
    std::remove(lut.c_str());
    // The FIFO takes over the exact path the configuration refers to. Without a second check,
    // opening it would wait for a writer that does not come.
    ASSERT_EQ(0, mkfifo(lut.c_str(), 0600));
    const auto start = std::chrono::steady_clock::now();
    float px[4] = {0.8f, 0.4f, 0.2f, 1.0f};
    // The provider itself stays usable as an object; the failure belongs to the one processor that
    // needs the replaced file.
    EXPECT_EQ(ocioprovider::kOCIOErrorNoTransform,
              provider->ConvertColorSpace(px, 16, zel::kPixelFormat_BGRA_4444_32f, Space("ref"), px, 16,
                                          zel::kPixelFormat_BGRA_4444_32f, Space("lut"), 1, 1, settings_));
    // The two names differ, so the answer depends on a processor, and without one it is false.
    EXPECT_FALSE(provider->ColorSpacesMatch(Space("ref"), Space("lut")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(0.8f, px[0]);
    // The numbered configurations were removed inside the loop. These are the remaining files, and
    // rmdir succeeds only once they are gone.
    for (const std::string& file : {fifo, huge, folder + "half.spi1d", lut, path}) std::remove(file.c_str());
    rmdir(folder.c_str());
}

}  // namespace
