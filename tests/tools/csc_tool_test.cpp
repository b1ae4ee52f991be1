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

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the tool with its output captured; status is its exit status.
ToolRun Csc(const std::vector<std::string>& arguments) {
    char directory[] = "/tmp/csc_tool_test.XXXXXX";
    if (!mkdtemp(directory)) return {};
    const std::string out = std::string(directory) + "/out", err = std::string(directory) + "/err";
    std::string command = Quote(CSC_TOOL_PATH);
    for (const auto& argument : arguments) command += " " + Quote(argument);
    command += " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(directory);
    return run;
}

std::vector<double> Numbers(const std::string& line) {
    std::istringstream fields(line);
    std::vector<double> values;
    double value;
    while (fields >> value) values.push_back(value);
    return values;
}

TEST(CscPixel, GraphicsWhiteToPQ) {
    const ToolRun run = Csc({"pixel", "--from", "BT.709", "--to", "BT.2100 PQ RGB Full", "--white", "203", "1", "1", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto values = Numbers(run.out);
    ASSERT_EQ(values.size(), 4u) << run.out;
    // ITU-R BT.2100 PQ inverse EOTF of 203 cd/m2 (ITU-R BT.2408 graphics white): 0.58105 = 509/876,
    // to the five decimals quoted.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(values[c], 509.0 / 876.0, 5e-6) << "channel " << c;
    EXPECT_EQ(values[3], 1.0);  // alpha defaults to 1 and is carried through
}

TEST(CscPixel, RoundTripThroughPQ) {
    const ToolRun there = Csc({"pixel", "--from", "BT.709", "--to", "BT.2100 PQ RGB Full", "0.75", "0.5", "0.25", "0.5"});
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
    const ToolRun yuv = Csc({"pixel", "--from", "BT.709", "--from-yuv", "--to-yuv", "--to", "BT.709", "0.5", "-0.25", "0.25"});
    EXPECT_EQ(yuv.status, 0) << yuv.err;
    EXPECT_EQ(yuv.out, "0.5 -0.25 0.25 1\n");
}

TEST(CscPixel, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"names", "extra"},
        {"pixel", "--to", "BT.709", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "1", "1", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "1", "one", "1"},
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "--bright", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "1", "1", "1", "--white"},
        {"pixel", "--from", "BT.709", "--to", "BT.2020 NCL", "--white", "lots", "1", "1", "1"},
        {"pixel", "--from"},
    };
    for (const auto& arguments : cases) {
        std::string shown;
        for (const auto& argument : arguments) shown += argument + " ";
        const ToolRun run = Csc(arguments);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << shown;
        EXPECT_TRUE(run.out.empty()) << shown;
    }
}

TEST(CscPixel, UnknownColourSpacesExitWithOne) {
    const std::vector<std::vector<std::string>> cases = {
        {"pixel", "--from", "BT.7090", "--to", "BT.2020 NCL", "1", "1", "1"},
        {"pixel", "--from", "BT.709", "--to", "bt.2020 ncl", "1", "1", "1"},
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

// A pair without a converter kind reaches the library and fails with its code in hexadecimal.
TEST(CscPixel, ConversionFailureShowsTheCode) {
    const ToolRun run = Csc({"pixel", "--from", "Sony S-Log3/S-Gamut3", "--to", "ocio:ACEScg", "0.5", "0.5", "0.5"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("0x80000000"), std::string::npos) << run.err;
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
