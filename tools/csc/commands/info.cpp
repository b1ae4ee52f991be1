// SPDX-License-Identifier: BSD-3-Clause
// csc info: what an image file holds, as the library reads it.
#include <array>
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

// Decodes one image and tells its properties, either as labelled lines or as one JSON object.
// RunInfo gets the size, pixel ratio and colour space from the frame, and the format, the deciding
// tag and the HDR metadata from the ImageFileInfo that ReadImage fills beside it. The creator text
// is the exception: it is fetched from the file or stdin in a second step, after decoding. The
// JSON report tends to leave a field out where the text output prints a word for the missing
// value.
constexpr Option kInfoOptions[] = {kJSONOption, kMaxPixelsOption};

// Labels are padded to 13 columns; the longest in use, such as "colour space", has 12 characters.
// A longer one than 13 would push its value out of line.
void Line(const char* label, const std::string& value) { std::printf("%-13s %s\n", label, value.c_str()); }

// The wording depends on what decided the colour space, not on the space alone. For a profile, its
// identifier is quoted as the name. Names that may stem from the file go through Printable before
// they reach the terminal.
std::string ColorSpaceLine(const zel::ColorSpace& colorSpace, const CSC::ImageFileInfo& info) {
    switch (info.colorSource) {
        case CSC::ImageColorSource::kDefault:
            return DescribeColorSpace(colorSpace) + " (no embedded ICC profile: the default working space)";
        case CSC::ImageColorSource::kICCP:
        case CSC::ImageColorSource::kEmbeddedProfile:
            return "embedded ICC profile '" + Printable(colorSpace.identifier) + "'";
        default:
            return Printable(DescribeColorSpace(colorSpace)) + " (" + CSC::ImageColorSourceName(info.colorSource) + ")";
    }
}

std::string Chromaticity(const std::array<double, 2>& xy) {
    // snprintf cuts off what does not fit, so odd values in a file cannot overrun the buffer. A
    // usual pair such as 0.3127,0.3290 takes 13 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%.4f,%.4f", xy[0], xy[1]);
    return text;
}

// The primaries are labelled by index, so they must come in the order red, green, blue. Four
// decimals keep small black levels visible: 0.005 is shown as 0.0050.
std::string MasteringDisplayLine(const VF::PNGMasteringDisplay& display) {
    char luminance[64];
    std::snprintf(luminance, sizeof luminance, "%.4f to %.4f cd/m2", display.minLuminance, display.maxLuminance);
    return "red " + Chromaticity(display.primaries[0]) + ", green " + Chromaticity(display.primaries[1]) + ", blue " +
           Chromaticity(display.primaries[2]) + ", white " + Chromaticity(display.white) + ", " + luminance;
}

// The "Creator" text chunk of a PNG: from the file, or from stdin's bytes.
bool Creator(const std::string& path, std::string& creator) {
    if (path != kStandardStreamPath) return VF::GetPNGText(zel::string::UTF8to16(path), "Creator", creator);
    std::shared_ptr<const zel::RecycledMemory> bytes;
    std::string ignored;
    // The read must stand on the left, as it provides the bytes that the search needs. The image
    // was already decoded from the same stdin, so this relies on ReadStandardInput giving the
    // bytes again. Its error text is dropped, because a missing creator is no failure of the
    // command.
    return ReadStandardInput(bytes, ignored) && VF::GetPNGText(bytes, "Creator", creator);
}

// A null creator leaves the field out, while an empty text that was found is still written.
JSONObject Report(const std::string& path, const Frame& frame, const CSC::ImageFileInfo& info,
                  const std::string* creator) {
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    const zel::ColorSpace colorSpace = frame->GetColorSpace();
    JSONObject report;
    report.Add("file", path);
    // What an untagged 8-bit PNG is goes unsaid, so that reports of such files keep their fields.
    if (info.format != CSC::ImageFileFormat::kPNG)
        report.Add("format", std::string(CSC::ImageFileFormatName(info.format)));
    // 8 bits go unsaid whatever the format: a 16-bit PNG gets a depth but no format, and an 8-bit
    // file of another format gets a format but no depth.
    if (info.depth != CSC::ImageSampleDepth::k8)
        report.Add("depth", std::string(CSC::ImageSampleDepthName(info.depth)));
    report.Add("width", std::size_t(bounds.width))
        .Add("height", std::size_t(bounds.height))
        .Add("pixel_aspect", JSONObject()
                                 .Add("numerator", std::size_t(ratio.numerator))
                                 .Add("denominator", std::size_t(ratio.denominator)))
        .Add("alpha", info.hasAlpha)
        .Add("colour_space", DescribeColorSpace(colorSpace));
    // A report without this field is one whose colour space is the default, not one read from the
    // file.
    if (info.colorSource != CSC::ImageColorSource::kDefault)
        report.Add("decided_by", std::string(CSC::ImageColorSourceName(info.colorSource)));
    // Asked of the colour space itself, not of the tag that decided, so the profile fields appear
    // exactly when the frame carries an ICC space.
    if (colorSpace.IsICC())
        report.Add("embedded_icc_profile", colorSpace.identifier)
            .Add("description", CSC::ICCProfileDescription(colorSpace));
    if (info.unusableProfile) report.Add("unusable_profile", true);
    if (const auto& level = info.contentLightLevel)
        report.Add("content_light_level", JSONObject().Add("max_cll", level->maxCLL).Add("max_fall", level->maxFALL));
    if (creator) report.Add("creator", *creator);
    return report;
}

// The two float depths need words of their own, since the default case puts "bits a sample" after
// the name of the depth.
std::string DepthWords(CSC::ImageSampleDepth depth) {
    switch (depth) {
        case CSC::ImageSampleDepth::k16Float:
            return "half floats";
        case CSC::ImageSampleDepth::k32Float:
            return "32-bit floats";
        default:
            return std::string(CSC::ImageSampleDepthName(depth)) + " bits a sample";
    }
}

int RunInfo(const Arguments& arguments) {
    if (arguments.Positionals().size() != 1) throw UsageError("info needs one FILE.png (or another image file)");
    const std::string& path = arguments.Positionals()[0];
    Frame frame;
    CSC::ImageFileInfo info;
    std::string error;
    // An unusable profile is shown, not refused: info is how a user finds out about it.
    if (!ReadImage(path, zel::ColorSpace(), frame, info, error, MaxPixelsOf(arguments)) && frame.empty())
        return Fail(error);

    // Reached after a successful read, or after a failed one that still left a frame, whose error
    // text is then dropped. Only a failure with an empty frame has returned above, so the frame
    // can be used from here on.
    const zel::Rect bounds = frame->GetBounds();
    const zel::PixelAspectRatio ratio = frame->GetPixelAspectRatio();
    const zel::ColorSpace colorSpace = frame->GetColorSpace();
    std::string creator;
    // The format is tested first, so other formats are not opened again to look for a PNG text
    // chunk.
    const bool hasCreator = info.format == CSC::ImageFileFormat::kPNG && Creator(path, creator);
    // The JSON report gets the path as it was typed, whereas the lines below show it through
    // InputName and Printable.
    if (arguments.Has("--json")) {
        std::printf("%s\n", Report(path, frame, info, hasCreator ? &creator : nullptr).Text().c_str());
        return 0;
    }

    Line("file", Printable(InputName(path)));
    Line("format", std::string(CSC::ImageFileFormatName(info.format)) + ", " + DepthWords(info.depth));
    Line("size", std::to_string(bounds.width) + " x " + std::to_string(bounds.height));
    Line("pixel aspect", std::to_string(ratio.numerator) + ":" + std::to_string(ratio.denominator));
    Line("alpha", info.hasAlpha ? "yes" : "no");
    Line("colour space", ColorSpaceLine(colorSpace, info));
    Line("decided by", CSC::ImageColorSourceName(info.colorSource));
    if (colorSpace.IsICC()) Line("description", "'" + Printable(CSC::ICCProfileDescription(colorSpace)) + "'");
    // This is the case the condition on ReadImage lets through: the pixels are there although the
    // profile could not be used.
    if (info.unusableProfile) Line("profile", "embedded, but the colour engine cannot use it");
    if (info.masteringDisplay) Line("mastering", MasteringDisplayLine(*info.masteringDisplay));
    // The light level is optional, and its line appears only when the file brings one.
    if (const auto& level = info.contentLightLevel) {
        char text[80];
        std::snprintf(text, sizeof text, "MaxCLL %.4f cd/m2, MaxFALL %.4f cd/m2", level->maxCLL, level->maxFALL);
        Line("light level", text);
    }
    // Each warning gets a line of its own under the same label, so the label may repeat.
    for (const std::string& warning : info.warnings) Line("passed over", Printable(warning));
    // The quotes tell an empty creator text, shown as '', from none at all.
    Line("creator", hasCreator ? "'" + Printable(creator) + "'" : std::string("(none)"));
    return 0;
}

}  // namespace

const Command kInfoCommand = {
    "info",
    "info FILE [--json]",
    "      format and depth, size, pixel aspect ratio, alpha, colour space and the tag that decided\n"
    "      it (cICP, iCCP, sRGB, gAMA and cHRM chunks; an embedded profile's name and description;\n"
    "      EXR chromaticities; DPX codes), HDR metadata (mDCV, cLLI), tags passed over and why, and\n"
    "      the \"Creator\" text of an image file (- reads stdin)\n",
    false,
    Options(kInfoOptions),
    RunInfo,
};
