// csc info: what a PNG file holds, as the library reads it.
#include <cstdio>
#include <string>

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "commands/commands.h"
#include "arguments/conversion_arguments.h"
#include "imaging/image_files.h"
#include "output/output.h"

namespace {

constexpr Option kInfoOptions[] = {kMaxPixelsOption};

void Line(const char* label, const std::string& value) { std::printf("%-13s %s\n", label, value.c_str()); }

std::string ColorSpaceLine(const zel::ColorSpace& colorSpace) {
    if (!colorSpace.IsICC())
        return DescribeColorSpace(colorSpace) + " (no embedded ICC profile: the default working space)";
    return "embedded ICC profile '" + Printable(colorSpace.identifier) + "'";
}

int RunInfo(const Arguments& arguments) {
    if (arguments.Positionals().size() != 1) throw UsageError("info needs one FILE.png");
    const std::string& path = arguments.Positionals()[0];
    Frame frame;
    std::string error;
    if (!ReadImage(path, zel::ColorSpace(), frame, error, MaxPixelsOf(arguments))) return Fail(error);

    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    const zel::ColorSpace colorSpace = frame->GetColorSpace();
    std::string creator;
    const bool hasCreator = VF::GetPNGText(zel::string::UTF8to16(path), "Creator", creator);

    Line("file", Printable(path));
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
    "info FILE.png",
    "      size, pixel aspect ratio, alpha, colour space (the embedded ICC profile's name and\n"
    "      description) and the \"Creator\" text of a PNG file\n",
    false,
    Options(kInfoOptions),
    RunInfo,
};
