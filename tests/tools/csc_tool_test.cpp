// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "tools/island_configuration.h"
#include "tools/tool_run.h"

namespace {

using namespace tool_run;

TEST(CscPixel, GraphicsWhiteToPQ) {
    const ToolRun run =
        Csc({"pixel", "--from", "BT.709", "--to", "BT.2100 PQ RGB Full", "--white", "203", "1", "1", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto values = Numbers(run.out);
    ASSERT_EQ(values.size(), 4u) << run.out;
    // ITU-R BT.2100 PQ inverse EOTF of 203 cd/m2 (ITU-R BT.2408 graphics white): 0.58105 = 509/876,
    // to the five decimals quoted.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(values[c], 509.0 / 876.0, 5e-6) << "channel " << c;
    EXPECT_EQ(values[3], 1.0);  // alpha defaults to 1 and is carried through
}

TEST(CscPixel, RoundTripThroughPQ) {
    const ToolRun there =
        Csc({"pixel", "--from", "BT.709", "--to", "BT.2100 PQ RGB Full", "0.75", "0.5", "0.25", "0.5"});
    ASSERT_EQ(there.status, 0) << there.err;
    std::vector<std::string> back = {"pixel", "--from", "BT.2100 PQ RGB Full", "--to", "BT.709"};
    for (double value : Numbers(there.out)) back.push_back(std::to_string(value));
    const ToolRun again = Csc(back);
    ASSERT_EQ(again.status, 0) << again.err;
    const auto values = Numbers(again.out);
    ASSERT_EQ(values.size(), 4u);
    const double expected[4] = {0.75, 0.5, 0.25, 0.5};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(values[c], expected[c], 1e-4) << "channel " << c;
}

// Equivalent colour spaces print the input unchanged, to the last digit of %.9g.
TEST(CscPixel, EquivalentColourSpacesPrintTheInput) {
    for (const auto& to : {"BT.709", "BT.601 525"}) {
        const ToolRun run = Csc({"pixel", "--from", "BT.709", "--to", to, "0.1", "0.2", "0.3", "0.4"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "0.100000001 0.200000003 0.300000012 0.400000006\n") << to;
    }
    const ToolRun yuv =
        Csc({"pixel", "--from", "BT.709", "--from-yuv", "--to-yuv", "--to", "BT.709", "0.5", "-0.25", "0.25"});
    EXPECT_EQ(yuv.status, 0) << yuv.err;
    EXPECT_EQ(yuv.out, "0.5 -0.25 0.25 1\n");
}

// Each usage error exits with 2, names the problem and prints the usage text; nothing on stdout.
TEST(CscUsage, ErrorsExitWithTwoAndTheUsageText) {
    const std::vector<std::string> pixel = {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL"};
    auto Pixel = [&](std::vector<std::string> rest) {
        std::vector<std::string> arguments = pixel;
        arguments.insert(arguments.end(), rest.begin(), rest.end());
        return arguments;
    };
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {{}, "which command?"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"names", "extra"}, "names takes no arguments"},
        {{"demo", "a", "b"}, "demo takes at most one sample file"},
        {{"pixel", "--to", "BT.709", "1", "1", "1"}, "--from is required"},
        {{"pixel", "--from", "BT.709", "1", "1", "1"}, "--to is required"},
        {{"pixel", "--from"}, "--from needs a value"},
        {{"pixel", "--from", "--to", "BT.709", "1", "1", "1"}, "--from needs a value"},
        {Pixel({"1", "1"}), "pixel needs three or four values"},
        {Pixel({"1", "1", "1", "1", "1"}), "pixel needs three or four values"},
        {Pixel({"--bright", "1", "1", "1"}), "unknown option --bright"},
        {Pixel({"1", "1", "1", "--white"}), "--white needs a value"},
        {Pixel({"--white", "lots", "1", "1", "1"}), "--white needs a finite number"},
        // A repeated option is refused, not silently the last one.
        {Pixel({"--white", "100", "--white", "203", "1", "1", "1"}), "--white is given more than once"},
        {Pixel({"--to", "BT.709", "1", "1", "1"}), "--to is given more than once"},
        {Pixel({"--to-yuv", "--to-yuv", "1", "1", "1"}), "--to-yuv is given more than once"},
        // Numbers: nothing before or after them, and finite.
        {Pixel({"1", "one", "1"}), "not a number: 'one'"},
        {Pixel({" 1", "1", "1"}), "not a number: ' 1'"},
        {Pixel({"1 ", "1", "1"}), "not a number: '1 '"},
        {Pixel({"1", "1", "1x"}), "not a number: '1x'"},
        {Pixel({"1", "", "1"}), "not a number: ''"},
        {Pixel({"1e39", "1", "1"}), "not a number: '1e39'"},  // above the largest float
        {Pixel({"nan", "1", "1"}), "not a number: 'nan'"},
        {Pixel({"1", "-inf", "1"}), "not a number: '-inf'"},
        {Pixel({"--white", "inf", "1", "1", "1"}), "--white needs a finite number"},
        // After "--" everything is a value.
        {Pixel({"--", "--white", "1", "1"}), "not a number: '--white'"},
        // The whole-image commands: files and their options are checked before anything is read.
        {{"convert", "a.png"}, "convert needs IN.png OUT.png, or --out-dir DIR and IN.png ..."},
        {{"convert", "a.png", "b.png", "c.png", "--to", "BT.709"}, "convert needs IN.png OUT.png"},
        {{"convert", "--to", "BT.709", "--out-dir", "folder"}, "convert --out-dir needs at least one IN.png"},
        {{"convert", "a.png", "b.png"}, "--to is required"},
        {{"convert", "a.png", "b.png", "--to", "BT.709", "--quality", "0"},
         "--quality needs a whole number from 1 to 5"},
        {{"convert", "a.png", "b.png", "--to", "BT.709", "--quality", "6"},
         "--quality needs a whole number from 1 to 5"},
        {{"convert", "a.png", "b.png", "--to", "BT.709", "--quality", "4.5"}, "--quality needs a whole number"},
        {{"convert", "a.png", "b.png", "--to", "BT.709", "--white", "bright"}, "--white needs a finite number"},
        {{"info"}, "info needs one FILE.png"},
        {{"info", "a.png", "b.png"}, "info needs one FILE.png"},
        {{"info", "a.png", "--to", "BT.709"}, "unknown option --to"},
        {{"itp", "a.png"}, "--points is required"},
        {{"itp", "a.png", "b.png", "--points", "0,0"}, "itp needs one IMAGE.png"},
        {{"itp", "a.png", "--points", ""}, "--points needs at least one point x,y"},
        {{"itp", "a.png", "--points", " \t "}, "--points needs at least one point x,y"},
        {{"itp", "a.png", "--points", "1,2,3"}, "--points: '1,2,3' is not a point x,y of whole numbers"},
        {{"itp", "a.png", "--points", "0,0 1;2"}, "--points: '1;2' is not a point"},
        {{"itp", "a.png", "--points", "-1,2"}, "--points: '-1,2' is not a point"},
        {{"itp", "a.png", "--points", "1,"}, "--points: '1,' is not a point"},
        {{"itp", "a.png", "--points", "4294967296,0"}, "--points: '4294967296,0' is not a point"},
        {{"itp", "a.png", "--points", "0,0", "--white", "203.5"}, "--white needs a whole number of cd/m2"},
        {{"delta-itp", "a.png"}, "delta-itp needs two images, A.png B.png"},
        {{"delta-itp", "a.png", "b.png", "--map", "m.png", "--points", "0,0"}, "--map shows every pixel"},
        {{"delta-itp", "a.png", "b.png", "--max", "0"}, "--max needs a number above 0"},
        {{"delta-itp", "a.png", "b.png", "--max", "-2"}, "--max needs a number above 0"},
        {{"delta-itp", "a.png", "b.png", "--max", "many"}, "--max needs a finite number"},
        {{"delta-itp", "a.png", "b.png", "--fail-above", "-1"}, "--fail-above needs a number of 0 or more"},
        {{"delta-itp", "a.png", "b.png", "--json", "--json"}, "--json is given more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.arguments));
        const ToolRun run = Csc(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(std::string("csc: ") + c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// Every finite float is a number, subnormals included; equivalent colour spaces print what was read.
TEST(CscUsage, EveryFiniteFloatIsANumber) {
    struct Case {
        const char* text;
        const char* printed;  // %.9g of the float nearest to the text
    };
    const Case cases[] = {
        {"1e-40", "9.9999461e-41"},           // subnormal: strtof reports ERANGE for it
        {"0x1p-149", "1.40129846e-45"},       // the smallest subnormal
        {"1e-50", "0"},                       // below half of it: rounds to zero
        {"3.40282347e38", "3.40282347e+38"},  // the largest float
        {"-0", "-0"},
        {"+.5", "0.5"},
        {"-2.5E+2", "-250"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Csc({"pixel", "--from", "BT.709", "--to", "BT.709", c.text, "0", "0"});
        EXPECT_EQ(run.status, 0) << c.text << ": " << run.err;
        EXPECT_EQ(run.out, std::string(c.printed) + " 0 0 1\n") << c.text;
    }
    // A subnormal graphics white is a number too; the settings then refuse it.
    const ToolRun white = Csc({"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "--white", "1e-40", "1", "1", "1"});
    EXPECT_EQ(white.status, 1);
    EXPECT_NE(white.err.find("outside 1 to 10000"), std::string::npos) << white.err;
}

TEST(CscUsage, HelpAndVersionExitWithZero) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"-h"},
                                               {"help"},
                                               {"pixel", "--help"},
                                               {"names", "--help"},
                                               {"demo", "--help"},
                                               {"pixel", "--from", "BT.709", "--help"},
                                               {"convert", "--help"},
                                               {"info", "--help"},
                                               {"itp", "--help"},
                                               {"delta-itp", "--help"},
                                               {"delta-itp", "a.png", "--help"}}) {
        SCOPED_TRACE(Shown(arguments));
        const ToolRun run = Csc(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage:\n", 0), 0u) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    // The global help lists every command; a command's help explains SPACE and --white when it has them.
    const std::string all = Csc({"--help"}).out;
    for (const char* command :
         {"csc names", "csc pixel", "csc convert", "csc info", "csc itp", "csc delta-itp", "csc demo", "csc --version"})
        EXPECT_NE(all.find(command), std::string::npos) << command;
    for (const char* command : {"convert", "itp", "delta-itp"})
        EXPECT_NE(Csc({command, "--help"}).out.find("icc:PATH"), std::string::npos) << command;
    EXPECT_EQ(Csc({"info", "--help"}).out.find("icc:PATH"), std::string::npos);
    // The heat map's ramp is named where the map is explained.
    EXPECT_NE(Csc({"delta-itp", "--help"}).out.find("cubehelix"), std::string::npos);
    const std::string pixel = Csc({"pixel", "--help"}).out;
    for (const char* text : {"icc:PATH", "icc-equivalent:NAME", "ocio:NAME", "--white N",
                             "does not apply between two ICC spaces or between two OpenColorIO spaces"})
        EXPECT_NE(pixel.find(text), std::string::npos) << text;
    EXPECT_EQ(Csc({"names", "--help"}).out.find("icc:PATH"), std::string::npos);

    const ToolRun version = Csc({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "csc " CSC_PROJECT_VERSION "\n");
}

TEST(CscPixel, UnknownColourSpacesExitWithOne) {
    const std::vector<std::vector<std::string>> cases = {
        {"pixel", "--from", "BT.7090", "--to", "BT.2020 NCL", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "bt.2020 nxl", "1", "1", "1"},
        {"pixel", "--from", "icc-equivalent:Nonesuch", "--to", "BT.709", "1", "1", "1"},
        {"pixel", "--from", "icc:/nonexistent/profile.icc", "--to", "BT.709", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "ocio:", "1", "1", "1"},
        // A graphics white the settings cannot hold.
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "--white", "0", "1", "1", "1"},
    };
    for (const auto& arguments : cases) {
        const ToolRun run = Csc(arguments);
        EXPECT_EQ(run.status, 1) << arguments[2] << " " << arguments[4];
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find("usage:"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
}

// A conversion the library refuses fails with its code in hexadecimal: an OpenColorIO configuration
// without interchange roles cannot meet a model colour space. (Pairs across kinds convert.)
TEST(CscPixel, ConversionFailureShowsTheCode) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string configuration = scratch.Write("island.ocio", std::string(kIslandConfiguration));
    const ToolRun run = Csc({"pixel", "--from", "Sony S-Log3/S-Gamut3", "--to", "ocio:linear", "0.5", "0.5", "0.5"},
                            {"OCIO=" + configuration});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("0xA00F0010"), std::string::npos) << run.err;
    EXPECT_EQ(0, Csc({"pixel", "--from", "Sony S-Log3/S-Gamut3", "--to", "ocio:ACEScg", "0.5", "0.5", "0.5"}).status);
}

// A profile file on disk: an sRGB profile written by the colour engine's library.
TEST(CscPixel, ProfileFiles) {
    char path[] = "/tmp/csc_tool_srgb.XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    ASSERT_TRUE(profile);
    ASSERT_TRUE(cmsSaveProfileToFile(profile, path));
    cmsCloseProfile(profile);
    const std::string icc = std::string("icc:") + path;

    // The same colorimetry as the built-in sRGB profile: equivalent, so the input comes back.
    const ToolRun same = Csc({"pixel", "--from", icc, "--to", "icc-equivalent:sRGB", "0.25", "0.5", "0.75"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "0.25 0.5 0.75 1\n");

    // Neutrals stay neutral into BT.2020, whose white is the same D65: white stays 1.
    const ToolRun white = Csc({"pixel", "--from", icc, "--to", "BT.2020 RGB Full", "1", "1", "1"});
    ASSERT_EQ(white.status, 0) << white.err;
    const auto values = Numbers(white.out);
    ASSERT_EQ(values.size(), 4u) << white.out;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(values[c], 1.0, 2e-3) << "channel " << c;
    std::remove(path);
}

// What icc: may name that is no profile: a message and exit 1 at once, never a hang, an abort or
// a read without end.
TEST(CscPixel, ProfileFilesThatAreNoProfiles) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {scratch.Path("missing.icc"), "No such file or directory"},
        {scratch.Directory("profiles"), "is a directory"},
        {scratch.Fifo("pipe.icc"), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {"/dev/urandom", "is not a regular file"},
        {scratch.Sparse("huge.icc", std::uint64_t(100) << 20), "larger than 64 MiB"},
        {scratch.Write("empty.icc", std::string()), "is empty"},
        {scratch.Write("text.icc", std::string(1000, 'x')), "is not an ICC profile"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> arguments = {"pixel", "--from", "icc:" + c.path, "--to", "BT.709", "1",
                                                    "1",     "1"};
        SCOPED_TRACE(Shown(arguments));
        const ToolRun run = Csc(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("ICC profile '" + c.path + "'"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

// icc-equivalent: takes only names that have an ICC equivalent; the others are refused rather
// than silently becoming the BT.709 profile (BT.2020 RGB 0.3 0.6 0.9 would come out as
// 0.472 0.591 0.873).
TEST(CscPixel, ICCEquivalentOfANameWithoutOne) {
    for (const char* name : {"BT.2020 RGB", "BT.2100 ICtCp PQ", "xvYCC709", "P3D65 PQ", "Sony S-Log3/S-Gamut3", "ACES",
                             "Non Color Managed"}) {
        const ToolRun run =
            Csc({"pixel", "--from", std::string("icc-equivalent:") + name, "--to", "BT.2020 RGB", "0.3", "0.6", "0.9"});
        EXPECT_EQ(run.status, 1) << name << ": " << run.out;
        EXPECT_NE(run.err.find(std::string("'") + name + "' has no ICC equivalent"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("BT.2020 RGB Full"), std::string::npos) << "names the ones that have one";
        EXPECT_TRUE(run.out.empty());
    }
    // A name with one: the BT.2020 profile is the same colorimetry as the model space.
    const ToolRun full =
        Csc({"pixel", "--from", "icc-equivalent:BT.2020 RGB Full", "--to", "BT.2020 RGB Full", "0.3", "0.6", "0.9"});
    EXPECT_EQ(full.status, 0) << full.err;
    const auto values = Numbers(full.out);
    ASSERT_EQ(values.size(), 4u) << full.out;
    EXPECT_NEAR(values[0], 0.3, 1e-3);
    EXPECT_NEAR(values[1], 0.6, 1e-3);
    EXPECT_NEAR(values[2], 0.9, 1e-3);
}

// A conversion that gives infinity or NaN from finite input is an error, not a line of output: an
// OpenColorIO space scaled by 1e38 takes 10 beyond the largest float.
TEST(CscPixel, NonFiniteResultsExitWithOne) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string configuration = scratch.Write("huge.ocio", std::string(R"(ocio_profile_version: 2.1
roles:
  default: linear
  reference: linear
  aces_interchange: linear
  cie_xyz_d65_interchange: linear
file_rules:
  - !<Rule> {name: Default, colorspace: default}
displays:
  screen:
    - !<View> {name: raw, colorspace: linear}
colorspaces:
  - !<ColorSpace>
    name: linear
  - !<ColorSpace>
    name: huge
    from_scene_reference: !<MatrixTransform> {matrix: [1e38, 0, 0, 0, 0, 1e38, 0, 0, 0, 0, 1e38, 0, 0, 0, 0, 1]}
)"));
    const std::vector<std::string> environment = {"OCIO=" + configuration};
    const ToolRun finite =
        Csc({"pixel", "--from", "ocio:linear", "--to", "ocio:huge", "0", "0.5", "1e-38"}, environment);
    ASSERT_EQ(finite.status, 0) << finite.err;  // the configuration is read and converts
    const auto values = Numbers(finite.out);
    ASSERT_EQ(values.size(), 4u) << finite.out;
    EXPECT_NEAR(values[1], 5e37, 1e32);
    EXPECT_NEAR(values[2], 1.0, 1e-5);

    const ToolRun overflow =
        Csc({"pixel", "--from", "ocio:linear", "--to", "ocio:huge", "10", "0.5", "0"}, environment);
    EXPECT_EQ(overflow.status, 1);
    EXPECT_NE(overflow.err.find("csc: the conversion gave a value that is not finite: inf "), std::string::npos)
        << overflow.err;
    EXPECT_TRUE(overflow.out.empty()) << overflow.out;
}

TEST(CscNames, ListsThePredefinedNames) {
    const ToolRun run = Csc({"names"});
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    EXPECT_EQ(names.size(), 45u);
    for (const char* name : {"BT.709", "BT.2100 PQ RGB Full", "BT.2020 NCL", "ACES", "Sony S-Log3/S-Gamut3"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(CscDemo, ConvertsTheBundledSample) {
    const ToolRun run = Csc({"demo", std::string(CSC_SAMPLES_DIR) + "/colour-bars.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("BT.2100 PQ RGB Full"), std::string::npos);
    // White: BT.709 1 1 1 at the 203 cd/m2 graphics white is PQ 509/876 (0.58105) and BT.2020 1 on
    // every channel; the table shows four decimals.
    const std::size_t white = run.out.find("\nwhite ");
    ASSERT_NE(white, std::string::npos) << run.out;
    const auto values = Numbers(run.out.substr(white + 7, run.out.find('\n', white + 1) - white - 7));
    ASSERT_EQ(values.size(), 9u) << run.out;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(values[c], 1.0);
        EXPECT_NEAR(values[3 + c], 509.0 / 876.0, 6e-5);
        EXPECT_NEAR(values[6 + c], 1.0, 6e-5);
    }

    // A sample that does not hold colours is reported, not shown half.
    char path[] = "/tmp/csc_demo_sample.XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    const char text[] = "white 1 1\n";
    ASSERT_EQ(write(descriptor, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(descriptor);
    const ToolRun bad = Csc({"demo", path});
    std::remove(path);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("expected: name R G B"), std::string::npos) << bad.err;
}

}  // namespace
