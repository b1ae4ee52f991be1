// csc info: what a PNG file holds, as the library reads it.
#include <cstdio>
#include <string>

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"
#include "files/standard_streams.h"
#include "imaging/image_files.h"
#include "output/json_writer.h"
#include "output/output.h"

namespace {

constexpr Option kInfoOptions[] = {kJSONOption};

void Line(const char* label, const std::string& value) { std::printf("%-13s %s\n", label, value.c_str()); }

std::string ColorSpaceLine(const zel::ColorSpace& colorSpace) {
    if (!colorSpace.IsICC())
        return DescribeColorSpace(colorSpace) + " (no embedded ICC profile: the default working space)";
    return "embedded ICC profile '" + Printable(colorSpace.identifier) + "'";
}

// The "Creator" text chunk: from the file, or from stdin's bytes.
bool Creator(const std::string& path, std::string& creator) {
    if (path != kStandardStreamPath) return VF::GetPNGText(zel::string::UTF8to16(path), "Creator", creator);
    std::shared_ptr<const zel::RecycledMemory> bytes;
    std::string ignored;
    return ReadStandardInput(bytes, ignored) && VF::GetPNGText(bytes, "Creator", creator);
}

JSONObject Report(const std::string& path, const Frame& frame, const std::string* creator) {
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    const zel::ColorSpace colorSpace = frame->GetColorSpace();
    JSONObject report;
    report.Add("file", path)
        .Add("width", std::size_t(bounds.width))
        .Add("height", std::size_t(bounds.height))
        .Add("pixel_aspect", JSONObject()
                                 .Add("numerator", std::size_t(ratio.numerator))
                                 .Add("denominator", std::size_t(ratio.denominator)))
        .Add("alpha", frame->GetHasAlpha())
        .Add("colour_space", DescribeColorSpace(colorSpace));
    if (colorSpace.IsICC())
        report.Add("embedded_icc_profile", colorSpace.identifier)
            .Add("description", CSC::ICCProfileDescription(colorSpace));
    if (creator) report.Add("creator", *creator);
    return report;
}

int RunInfo(const Arguments& arguments) {
    if (arguments.Positionals().size() != 1) throw UsageError("info needs one FILE.png");
    const std::string& path = arguments.Positionals()[0];
    Frame frame;
    std::string error;
    if (!ReadImage(path, zel::ColorSpace(), frame, error)) return Fail(error);

    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    const zel::ColorSpace colorSpace = frame->GetColorSpace();
    std::string creator;
    const bool hasCreator = Creator(path, creator);
    if (arguments.Has("--json")) {
        std::printf("%s\n", Report(path, frame, hasCreator ? &creator : nullptr).Text().c_str());
        return 0;
    }

    Line("file", Printable(InputName(path)));
    Line("size", std::to_string(bounds.width) + " x " + std::to_string(bounds.height));
    Line("pixel aspect", std::to_string(ratio.numerator) + ":" + std::to_string(ratio.denominator));
    Line("alpha", frame->GetHasAlpha() ? "yes" : "no");
    Line("colour space", ColorSpaceLine(colorSpace));
    if (colorSpace.IsICC()) Line("description", "'" + Printable(CSC::ICCProfileDescription(colorSpace)) + "'");
    Line("creator", hasCreator ? "'" + Printable(creator) + "'" : std::string("(none)"));
    return 0;
}

}  // namespace

const Command kInfoCommand = {
    "info",
    "info FILE.png [--json]",
    "      size, pixel aspect ratio, alpha, colour space (the embedded ICC profile's name and\n"
    "      description) and the \"Creator\" text of a PNG file (- reads stdin)\n",
    false,
    Options(kInfoOptions),
    RunInfo,
};
