// csc: converts pixels between colour spaces with the library's exported API.
//
//   csc names
//   csc pixel --from NAME --to NAME [--white N] [--from-yuv] [--to-yuv] V0 V1 V2 [V3]
//   csc demo [SAMPLE]
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CSC/CSC.h"
#include "CSC/ColorSpaceQueries.h"
#include "framelibrary.h"
#include "mediaframework.h"
#include "zelmediatypes.h"

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr float kDefaultWhite = 203.0f;  // cd/m², ITU-R BT.2408 reference white
constexpr zel::MatchColorSpaceFlag kMatchAll = 15;

const char kUsage[] =
    "usage:\n"
    "  csc names\n"
    "      the predefined colour-space names, one a line\n"
    "  csc pixel --from SPACE --to SPACE [--white N] [--from-yuv] [--to-yuv] V0 V1 V2 [V3]\n"
    "      converts one pixel: R G B [A] (Y U V [A] with a -yuv flag), alpha 1 by default;\n"
    "      --white is the graphics white in cd/m2 (default 203)\n"
    "  csc demo [SAMPLE]\n"
    "      converts the bundled BT.709 colour bars to BT.2100 PQ and BT.2020\n"
    "SPACE is a predefined name, icc:PATH (an ICC profile file), icc-equivalent:NAME (the ICC\n"
    "equivalent of a predefined name) or ocio:NAME (a colour space of the OpenColorIO\n"
    "configuration).\n";

int Usage(const char* problem = nullptr) {
    if (problem) std::fprintf(stderr, "csc: %s\n", problem);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "csc: %s\n", message.c_str());
    return kExitError;
}

bool ParseFloat(const char* text, float& value) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::string Hex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
    const std::size_t length = std::strlen(prefix);
    if (text.compare(0, length, prefix) != 0) return false;
    rest = text.substr(length);
    return true;
}

// A predefined name; empty when the name is not one.
zel::ColorSpace PredefinedColorSpace(const std::string& name, bool iccEquivalent) {
    const zel::UTF16String wide = zel::string::UTF8to16(name);
    if (CSC::ZELColorSpaceFromColorSpaceString(wide, false).empty()) return zel::ColorSpace();
    return CSC::ZELColorSpaceFromColorSpaceString(wide, iccEquivalent);
}

bool ResolveColorSpace(const std::string& argument, zel::ColorSpace& colorSpace, std::string& error) {
    std::string rest;
    if (StartsWith(argument, "icc:", rest)) {
        std::ifstream file(rest, std::ios::binary);
        if (!file) {
            error = "cannot read ICC profile '" + rest + "'";
            return false;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            error = "ICC profile '" + rest + "' is empty";
            return false;
        }
        colorSpace = zel::ColorSpace::ICC(bytes.data(), bytes.size(), std::filesystem::path(rest).stem().string());
        return true;
    }
    if (StartsWith(argument, "icc-equivalent:", rest)) {
        colorSpace = PredefinedColorSpace(rest, true);
        if (colorSpace.empty()) error = "unknown colour-space name '" + rest + "' (see csc names)";
        return !colorSpace.empty();
    }
    if (StartsWith(argument, "ocio:", rest)) {
        if (rest.empty()) {
            error = "ocio: needs a colour-space name";
            return false;
        }
        colorSpace = zel::ColorSpace::OCIO("", rest);
        return true;
    }
    colorSpace = PredefinedColorSpace(argument, false);
    if (colorSpace.empty()) error = "unknown colour-space name '" + argument + "' (see csc names)";
    return !colorSpace.empty();
}

struct PixelSide {
    zel::ColorSpace colorSpace;
    bool yuv = false;
    zel::PixelFormat Format() const { return yuv ? zel::kPixelFormat_VUYA_4444_32f : zel::kPixelFormat_BGRA_4444_32f; }
};

// Values are R G B A (Y U V A); the frame holds B G R A (V U Y A): the first three swap ends.
void ToMemoryOrder(const float values[4], float memory[4]) {
    memory[0] = values[2];
    memory[1] = values[1];
    memory[2] = values[0];
    memory[3] = values[3];
}

float* PixelAddress(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    if (memory.empty() || memory->GetDataSize() < 4 * sizeof(float)) return nullptr;
    return static_cast<float*>(memory->GetBaseAddress());
}

// Converts one pixel through a 1x1 frame. False with error set when it cannot.
bool ConvertPixel(const PixelSide& from, const PixelSide& to, const zel::ColorManagementSettings& settings,
                  const float input[4], float output[4], std::string& error) {
    if (CSC::AreColorSpacesEquivalent(from.colorSpace, to.colorSpace, from.Format(), to.Format(), kMatchAll)) {
        // The library converts nothing between equivalent colour spaces, and it does not
        // re-encode samples between YUV and RGB on its own.
        if (from.yuv != to.yuv) {
            error = "the colour spaces are equivalent, so nothing converts the samples between YUV and RGB";
            return false;
        }
        std::memcpy(output, input, 4 * sizeof(float));
        return true;
    }

    zel::InterfaceRef<zel::IVideoFrame> frame;
    const int created =
        VF::CreateVideoFrame(frame, from.Format(), 1, 1, zel::PixelAspectRatio(), from.colorSpace, false, false);
    float* pixel = created == 0 ? PixelAddress(frame) : nullptr;
    if (!pixel) {
        error = "cannot create a 1x1 frame (" + Hex(created) + ")";
        return false;
    }
    ToMemoryOrder(input, pixel);

    const int result = CSC::ConvertFrame(frame, from.colorSpace, from.Format(), to.colorSpace, to.Format(), settings);
    if (result != 0) {
        error = "conversion failed with code " + Hex(result);
        return false;
    }
    // The converter may have handed back another frame: the reference now points at the result.
    if (frame.empty() || frame->GetPixelType() != to.Format() || !(pixel = PixelAddress(frame))) {
        error = "the conversion gave no readable frame in the destination format";
        return false;
    }
    float memory[4];
    std::memcpy(memory, pixel, sizeof memory);
    ToMemoryOrder(memory, output);
    return true;
}

int Names() {
    for (const std::string& name : zel::PredefinedColorSpaceNames()) std::printf("%s\n", name.c_str());
    return 0;
}

int Pixel(int argc, char** argv) {
    std::string fromName, toName;
    bool haveFrom = false, haveTo = false;
    PixelSide from, to;
    float white = kDefaultWhite;
    std::vector<float> values;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--from" || argument == "--to") {
            if (!hasValue) return Usage((argument + " needs a colour space").c_str());
            (argument == "--from" ? fromName : toName) = argv[++i];
            (argument == "--from" ? haveFrom : haveTo) = true;
        } else if (argument == "--white") {
            if (!hasValue || !ParseFloat(argv[i + 1], white)) return Usage("--white needs a number (cd/m2)");
            ++i;
        } else if (argument == "--from-yuv") {
            from.yuv = true;
        } else if (argument == "--to-yuv") {
            to.yuv = true;
        } else if (argument.compare(0, 2, "--") == 0) {
            return Usage(("unknown option " + argument).c_str());
        } else {
            float value = 0;
            if (!ParseFloat(argument.c_str(), value)) return Usage(("not a number: " + argument).c_str());
            values.push_back(value);
        }
    }
    if (!haveFrom || !haveTo) return Usage("pixel needs --from and --to");
    if (values.size() < 3 || values.size() > 4) return Usage("pixel needs three or four values");

    std::string error;
    if (!ResolveColorSpace(fromName, from.colorSpace, error) || !ResolveColorSpace(toName, to.colorSpace, error))
        return Fail(error);
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{white}};
    if (!settings.IsValid()) return Fail("graphics white " + std::to_string(white) + " is outside 1 to 10000 cd/m2");

    const float input[4] = {values[0], values[1], values[2], values.size() == 4 ? values[3] : 1.0f};
    float output[4];
    if (!ConvertPixel(from, to, settings, input, output, error)) return Fail(error);
    std::printf("%.9g %.9g %.9g %.9g\n", output[0], output[1], output[2], output[3]);
    return 0;
}

// --- demo --------------------------------------------------------------------------------------

constexpr const char* kSampleName = "colour-bars.txt";

std::filesystem::path ExecutableDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return {};
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length))).parent_path();
}

// The bundled sample: beside the build tree (build/bin/csc -> samples/), under the working
// directory, or in the source tree the tool was built from.
std::filesystem::path FindSample() {
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path executable = ExecutableDirectory();
    if (!executable.empty()) candidates.push_back(executable / ".." / ".." / "samples" / kSampleName);
    candidates.push_back(std::filesystem::path("samples") / kSampleName);
    candidates.push_back(std::filesystem::path(CSC_SOURCE_SAMPLES_DIR) / kSampleName);
    for (const auto& candidate : candidates) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
    }
    return {};
}

struct SampleColour {
    std::string name;
    float rgb[3];
};

bool ReadSample(const std::filesystem::path& path, std::vector<SampleColour>& colours, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path.string();
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        SampleColour colour;
        if (!(fields >> colour.name) || colour.name[0] == '#') continue;
        std::string extra;
        if (!(fields >> colour.rgb[0] >> colour.rgb[1] >> colour.rgb[2]) || (fields >> extra)) {
            error = path.string() + ":" + std::to_string(lineNumber) + ": expected: name R G B";
            return false;
        }
        colours.push_back(colour);
    }
    if (colours.empty()) error = path.string() + " holds no colours";
    return !colours.empty();
}

int Demo(int argc, char** argv) {
    if (argc > 1) return Usage("demo takes at most one sample file");
    const std::filesystem::path sample = argc == 1 ? std::filesystem::path(argv[0]) : FindSample();
    if (sample.empty()) return Fail(std::string("cannot find the bundled sample samples/") + kSampleName);

    std::vector<SampleColour> colours;
    std::string error;
    if (!ReadSample(sample, colours, error)) return Fail(error);

    const char* const kSource = "BT.709";
    const char* const kTargets[] = {"BT.2100 PQ RGB Full", "BT.2020 RGB Full"};
    PixelSide from;
    if (!ResolveColorSpace(kSource, from.colorSpace, error)) return Fail(error);
    PixelSide to[2];
    for (int t = 0; t < 2; ++t)
        if (!ResolveColorSpace(kTargets[t], to[t].colorSpace, error)) return Fail(error);
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{kDefaultWhite}};

    std::error_code ignored;
    const std::filesystem::path shown = std::filesystem::proximate(sample, ignored);
    std::printf("Colour bars of %s, R'G'B' in %s, graphics white %.0f cd/m2\n\n",
                (shown.empty() ? sample : shown).string().c_str(), kSource, kDefaultWhite);
    std::printf("%-10s  %-20s  %-20s  %s\n", "colour", kSource, kTargets[0], kTargets[1]);
    for (const SampleColour& colour : colours) {
        const float input[4] = {colour.rgb[0], colour.rgb[1], colour.rgb[2], 1.0f};
        std::printf("%-10s  %6.4f %6.4f %6.4f", colour.name.c_str(), input[0], input[1], input[2]);
        for (const PixelSide& target : to) {
            float output[4];
            if (!ConvertPixel(from, target, settings, input, output, error)) {
                std::printf("\n");
                return Fail(colour.name + " to " + zel::ZELColorSpaceToString(target.colorSpace, 0, 0) + ": " + error);
            }
            std::printf("  %6.4f %6.4f %6.4f", output[0], output[1], output[2]);
        }
        std::printf("\n");
    }
    std::printf("\nOne pixel at a time: build/bin/csc pixel --from \"%s\" --to \"%s\" 1 0 0\n", kSource,
                kTargets[0]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "names") return argc == 2 ? Names() : Usage("names takes no arguments");
    if (command == "pixel") return Pixel(argc - 2, argv + 2);
    if (command == "demo") return Demo(argc - 2, argv + 2);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return Usage(("unknown command " + command).c_str());
}
