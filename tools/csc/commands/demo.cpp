// SPDX-License-Identifier: BSD-3-Clause
// csc demo: the bundled BT.709 colour bars converted to BT.2100 PQ and BT.2020.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments/arguments.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"
#include "output/invocation.h"
#include "output/output.h"
#include "imaging/pixel_conversion.h"
#include "imaging/sample_colours.h"

namespace {

// Converts the colours of a small sample file into two fixed colour spaces and prints them as a
// table. RunDemo takes the file from the command line or from FindSample, parses the three colour
// space names once, and passes one colour at a time through ConvertPixel. Each row is printed
// while it is converted, so a failure leaves the earlier rows on stdout.
constexpr const char* kSampleName = "colour-bars.txt";

std::filesystem::path ExecutableDirectory() {
    std::vector<char> buffer(4096);
    // readlink writes no terminating null, so the path is built from the returned length. A
    // failure gives -1 and ends in an empty path, which makes FindSample skip the places beside
    // the tool.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length))).parent_path();
}

// The bundled sample: beside the build tree (build/bin/csc -> samples/), where the tool is
// installed (bin/csc -> share/csc/samples/), under the working directory, or in the source tree
// the tool was built from.
std::filesystem::path FindSample() {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path executable = ExecutableDirectory();
    if (!executable.empty()) {
        // Both steps up start at the tool's directory: /src/build/bin leads to /src/samples.
        candidates.push_back(executable / ".." / ".." / "samples" / kSampleName);
        candidates.push_back(executable / CSC_INSTALLED_SAMPLES_FROM_TOOL / kSampleName);
    }
    candidates.push_back(std::filesystem::path("samples") / kSampleName);
    candidates.push_back(std::filesystem::path(CSC_SOURCE_SAMPLES_DIR) / kSampleName);
    // The order of the list is the order of preference, and the first regular file wins.
    for (const auto& candidate : candidates) {
        std::error_code ignored;
        // With an error code, a place that is missing or cannot be looked at is passed over
        // instead of ending the search with an exception.
        if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
    }
    return {};
}

int RunDemo(const Arguments& arguments) {
    const std::vector<std::string>& positionals = arguments.Positionals();
    if (positionals.size() > 1) throw UsageError("demo takes at most one sample file");
    // A file named by the user is taken as it is, without a search elsewhere.
    const std::filesystem::path sample = positionals.empty() ? FindSample() : std::filesystem::path(positionals[0]);
    if (sample.empty()) return Fail(std::string("cannot find the bundled sample samples/") + kSampleName);

    std::vector<SampleColour> colours;
    std::string error;
    if (!ReadSampleColours(sample, colours, error)) return Fail(error);

    const char* const kSource = "BT.709";
    const char* const kTargets[] = {"BT.2100 PQ RGB Full", "BT.2020 RGB Full"};
    // The names are parsed before the first line is printed, so a failure here leaves no half
    // table.
    PixelSide from;
    if (!ParseColorSpaceArgument(kSource, from.colorSpace, error)) return Fail(error);
    PixelSide to[2];
    for (int t = 0; t < 2; ++t)
        if (!ParseColorSpaceArgument(kTargets[t], to[t].colorSpace, error)) return Fail(error);
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{kDefaultWhite}};

    std::error_code ignored;
    // The path is shown relative to the working directory. On an error proximate gives an empty
    // path, and the sample's own is printed instead.
    const std::filesystem::path shown = std::filesystem::proximate(sample, ignored);
    std::printf("Colour bars of %s, R'G'B' in %s, graphics white %.0f cd/m2\n\n",
                (shown.empty() ? sample : shown).string().c_str(), kSource, kDefaultWhite);
    std::printf("%-10s  %-20s  %-20s  %s\n", "colour", kSource, kTargets[0], kTargets[1]);
    for (const SampleColour& colour : colours) {
        // ConvertPixel takes four samples; the fourth, alpha, is set to opaque and left out of the
        // table.
        const float input[4] = {colour.rgb[0], colour.rgb[1], colour.rgb[2], 1.0f};
        std::printf("%-10s  %6.4f %6.4f %6.4f", colour.name.c_str(), input[0], input[1], input[2]);
        for (int t = 0; t < 2; ++t) {
            float output[4];
            if (!ConvertPixel(from, to[t], settings, input, output, error)) {
                // Ends the row begun above, so that the error message starts on a line of its own.
                std::printf("\n");
                return Fail(colour.name + " to " + kTargets[t] + ": " + error);
            }
            std::printf("  %6.4f %6.4f %6.4f", output[0], output[1], output[2]);
        }
        std::printf("\n");
    }
    std::printf("\nOne pixel at a time: %s pixel --from \"%s\" --to \"%s\" 1 0 0\n", Invocation().c_str(), kSource,
                kTargets[0]);
    return 0;
}

}  // namespace

const Command kDemoCommand = {
    "demo", "demo [SAMPLE]", "      converts the bundled BT.709 colour bars to BT.2100 PQ and BT.2020\n",
    false,  kNoOptions,      RunDemo,
};
