// csc pixel: one pixel from one colour space to another.
#include <cstdio>
#include <vector>

#include "arguments/arguments.h"
#include "arguments/common_options.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"
#include "output/output.h"
#include "imaging/pixel_conversion.h"

namespace {

constexpr Option kPixelOptions[] = {
    kFromOption,
    kToOption,
    kWhiteOption,
    {"--from-yuv", false, "the values are Y U V [A] samples of the --from space"},
    {"--to-yuv", false, "prints Y U V [A] samples of the --to space"},
};

int RunPixel(const Arguments& arguments) {
    const std::string& fromName = arguments.Required("--from");
    const std::string& toName = arguments.Required("--to");
    const std::vector<std::string>& texts = arguments.Positionals();
    if (texts.size() < 3 || texts.size() > 4) throw UsageError("pixel needs three or four values");
    float input[4] = {0, 0, 0, 1};  // alpha 1 unless given
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!ParseNumber(texts[i], input[i])) throw UsageError("not a number: '" + texts[i] + "'");

    PixelSide from, to;
    from.yuv = arguments.Has("--from-yuv");
    to.yuv = arguments.Has("--to-yuv");
    zel::ColorManagementSettings settings;
    std::string error;
    // The settings first: a --white that is no number is a usage error, whatever the spaces are.
    if (!SettingsFromArguments(arguments, settings, error) ||
        !ParseColorSpaceArgument(fromName, from.colorSpace, error) ||
        !ParseColorSpaceArgument(toName, to.colorSpace, error))
        return Fail(error);

    float output[4];
    if (!ConvertPixel(from, to, settings, input, output, error)) return Fail(error);
    std::printf("%s\n", FormatPixel(output).c_str());
    return 0;
}

}  // namespace

const Command kPixelCommand = {
    "pixel",
    "pixel --from SPACE --to SPACE [--white N] [--from-yuv] [--to-yuv] V0 V1 V2 [V3]",
    "      converts one pixel: R G B [A] (Y U V [A] with a -yuv flag), alpha 1 by default;\n"
    "      exits 1 when the result is not finite\n",
    true,
    Options(kPixelOptions),
    RunPixel,
};
