// SPDX-License-Identifier: BSD-3-Clause
// csc pixel: one pixel from one colour space to another.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"
#include "imaging/code_values.h"
#include "imaging/pixel_conversion.h"
#include "output/output.h"

namespace {

// Takes three or four numbers from the command line, converts them as one pixel and prints four.
// RunPixel works out separately for the source and the destination whether values are Y'CbCr and
// whether they are integer codes, so one side may use codes and the other plain floats. ReadValues
// brings the input to floats, ConvertPixel does the colour work on floats alone, and FormatCodes
// or FormatPixel writes the result. SideCodes, called once a side, settles the options that
// overlap.
constexpr Option kPixelOptions[] = {
    kFromOption,
    kToOption,
    kWhiteOption,
    {"--from-yuv", false, "the values are Y' Cb Cr [A] samples of the --from space"},
    {"--to-yuv", false, "prints Y' Cb Cr [A] samples of the --to space"},
    {"--codes", true, "the values given and printed are N-bit integer codes", "N", ValueKind::kChoice, "8 10 12"},
    {"--from-codes", true, "the values given are N-bit integer codes", "N", ValueKind::kChoice, "8 10 12"},
    {"--to-codes", true, "prints N-bit integer codes", "N", ValueKind::kChoice, "8 10 12"},
    {"--range", true, "the range of the codes: video (narrow, the default) or full", "R", ValueKind::kChoice,
     "video full"},
    kToneMapOption,
    kPeakOption,
    kDisplayOption,
    kViewOption,
};

// The one list SideCodes checks against; the choices in the option table and its error text repeat
// these values and have to change with it.
constexpr unsigned long kCodeBits[] = {8, 10, 12};

// The codes of one side: --codes, or its own --from-codes or --to-codes; none when neither.
std::optional<CodeFormat> SideCodes(const Arguments& arguments, const char* own) {
    // Both pointers are null when their option is absent. Once the clash is ruled out, text points
    // at whichever was given, and comparing it with both later tells which option to name in the
    // error.
    const std::string* both = arguments.Value("--codes");
    const std::string* text = arguments.Value(own);
    if (both && text) throw UsageError(std::string("--codes and ") + own + " do not go together");
    if (!text) text = both;
    if (!text) return std::nullopt;
    CodeFormat format;
    unsigned long bits = 0;
    // The parser's limit of 12 alone is not enough: 9 is a whole number within it, but it is not
    // in the table and is refused here.
    if (!ParseWholeNumber(*text, 12, bits) ||
        std::find(std::begin(kCodeBits), std::end(kCodeBits), bits) == std::end(kCodeBits))
        throw UsageError(std::string(both == text ? "--codes" : own) + " needs 8, 10 or 12, not '" + *text + "'");
    format.bits = int(bits);
    // Without --range the format keeps the range CodeFormat starts with. The text is checked here
    // because anything but full would otherwise count as video.
    if (const std::string* range = arguments.Value("--range")) {
        if (*range != "video" && *range != "full")
            throw UsageError("--range needs video or full, not '" + *range + "'");
        format.range = *range == "full" ? CodeRange::kFull : CodeRange::kVideo;
    }
    return format;
}

// R', G', B' (or Y', Cb, Cr), then alpha.
SampleKind KindOf(std::size_t component, bool yuv) {
    // Alpha is tested first, so the fourth component stays alpha on a Y'CbCr side too. With yuv
    // set, components 0 to 3 give luma, colour difference, colour difference, alpha.
    if (component == 3) return SampleKind::kAlpha;
    return yuv && component > 0 ? SampleKind::kColourDifference : SampleKind::kLumaOrRGB;
}

// Writes only as many values as there are texts, so the caller's preset alpha survives when three
// are given. There must be at most four texts, the size of values; RunPixel checks that first.
void ReadValues(const std::vector<std::string>& texts, const PixelSide& side, const std::optional<CodeFormat>& codes,
                float values[4]) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!codes) {
            if (!ParseNumber(texts[i], values[i])) throw UsageError("not a number: '" + texts[i] + "'");
            continue;
        }
        unsigned long code = 0;
        // The largest code is all ones in the given width: for 10 bits, (1 << 10) - 1 = 1023, so
        // 1024 is an error and is not clamped.
        if (!ParseWholeNumber(texts[i], (1ul << codes->bits) - 1, code))
            throw UsageError("not a " + std::to_string(codes->bits) + "-bit code: '" + texts[i] + "'");
        values[i] = float(Dequantize(std::int64_t(code), KindOf(i, side.yuv), *codes));
    }
}

// Prints all four components, so alpha appears even when the user gave only three values. KindOf
// must be asked with the same index order as in ReadValues, or a code printed for one component
// would read back as another kind.
std::string FormatCodes(const float values[4], const PixelSide& side, const CodeFormat& codes) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i)
        text += (i ? " " : "") + std::to_string(Quantize(values[i], KindOf(i, side.yuv), codes));
    return text;
}

int RunPixel(const Arguments& arguments) {
    const std::string& fromName = arguments.Required("--from");
    // A view names the colour space it ends in: --to may then be left out.
    const std::string* toName = arguments.Has("--view") ? arguments.Value("--to") : &arguments.Required("--to");
    const std::vector<std::string>& texts = arguments.Positionals();
    if (texts.size() < 3 || texts.size() > 4) throw UsageError("pixel needs three or four values");
    PixelSide from, to;
    from.yuv = arguments.Has("--from-yuv");
    to.yuv = arguments.Has("--to-yuv");
    // With --from-codes 10 alone, fromCodes is set and toCodes is empty: codes go in and floats
    // come out. --codes 10 sets both.
    const std::optional<CodeFormat> fromCodes = SideCodes(arguments, "--from-codes");
    const std::optional<CodeFormat> toCodes = SideCodes(arguments, "--to-codes");
    // The range only has a meaning for integer codes, so giving it with floats on both sides is
    // refused instead of ignored.
    if (arguments.Has("--range") && !fromCodes && !toCodes)
        throw UsageError("--range goes with --codes, --from-codes or --to-codes");
    float input[4] = {0, 0, 0, 1};  // alpha 1 unless given
    ReadValues(texts, from, fromCodes, input);

    zel::ColorManagementSettings settings;
    std::string error;
    // The settings first: a --white that is no number is a usage error, whatever the spaces are.
    CSC::ConversionOptions options;
    // The chain stops at the first failure, and its order carries data: the source space must be
    // parsed before the options are built from it, and the options must be complete before
    // ViewColorSpace derives the missing destination from them.
    if (!SettingsFromArguments(arguments, settings, error) ||
        !ParseColorSpaceArgument(fromName, from.colorSpace, error) ||
        (toName && !ParseColorSpaceArgument(*toName, to.colorSpace, error)) ||
        !ConversionOptionsFromArguments(arguments, from.colorSpace, 0.0f, options, error) ||
        (!toName && !ViewColorSpace(options, to.colorSpace, error)))
        return Fail(error);

    float output[4];
    if (!ConvertPixel(from, to, settings, input, output, error, options)) return Fail(error);
    // The strings made here are temporaries that live until the end of the whole statement, so
    // their c_str pointers hold while printf runs.
    std::printf("%s\n", toCodes ? FormatCodes(output, to, *toCodes).c_str() : FormatPixel(output).c_str());
    return 0;
}

}  // namespace

const Command kPixelCommand = {
    "pixel",
    "pixel --from SPACE --to SPACE [--white N] [--from-yuv] [--to-yuv] [--tone-map MAP [--peak N]]\n"
    "            [--display DISPLAY --view VIEW] [--codes N | --from-codes N | --to-codes N]\n"
    "            [--range video|full] V0 V1 V2 [V3]",
    "      converts one pixel: R' G' B' [A] (Y' Cb Cr [A] with a -yuv flag), alpha 1 by default,\n"
    "      between colour spaces of any kinds; exits 1 when the result is not finite. Between two\n"
    "      sides of one colour space it encodes Y'CbCr with that space's luma coefficients, or\n"
    "      decodes it. --codes 8, 10 or 12 gives and prints integer code values as ITU-R BT.709 and\n"
    "      BT.2100 quantize them, in --range video (the default) or full; codes reserved for timing\n"
    "      are taken on input and never printed (they clamp); alpha codes are always full range.\n"
    "      --tone-map bt2390 rolls HDR highlights off into SDR; --display and --view render an\n"
    "      ocio: source as OpenColorIO renders it for that display, into the view's colour space\n"
    "      unless --to says otherwise\n",
    true,
    Options(kPixelOptions),
    RunPixel,
    ValueKind::kNumber,
};
