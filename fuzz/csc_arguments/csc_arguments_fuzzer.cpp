// SPDX-License-Identifier: BSD-3-Clause
// The csc tool's command line from anywhere (a script, a batch file, a shell history): the first
// byte picks the command, the rest is its words, separated by NUL bytes. The words go through the
// tool's own parser, and every value through the reader of its kind: colour-space names and forms
// (icc:, icc-equivalent:, ocio:), numbers, whole numbers, test points, the pixel budget, the
// graphics white and the rendering options. Each must answer (a value, an error or a UsageError)
// without a crash; the commands themselves do not run.
#include <cstdint>
#include <string>
#include <vector>

#include "arguments/arguments.h"
#include "arguments/conversion_arguments.h"
#include "arguments/test_points.h"
#include "commands/commands.h"
#include "imaging/image_files.h"

namespace {

std::vector<std::string> Words(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back().push_back(char(data[i]));
        }
    }
    return words;
}

// Each reader on a word; their answers only have to come.
void ReadAsEveryKind(const std::string& word) {
    zel::ColorSpace colorSpace;
    std::string error;
    ParseColorSpaceArgument(word, colorSpace, error);
    if (!colorSpace.empty()) (void)DescribeColorSpace(colorSpace);
    float number = 0;
    ParseNumber(word, number);
    unsigned long whole = 0;
    ParseWholeNumber(word, 1ul << 40, whole);
    TestPoints points;
    if (ParseTestPoints(word, points, error)) TestPointsInside(points, 1920, 1080, error);
}

void ReadOptions(const Command& command, const Arguments& arguments) {
    std::string error;
    zel::ColorSpace from;
    for (const Option& option : command.options) {
        const std::string* value = arguments.Value(option.name);
        if (!value) continue;
        try {
            switch (option.kind) {
                case ValueKind::kColorSpace: {
                    zel::ColorSpace colorSpace;
                    ParseColorSpaceArgument(*value, colorSpace, error);
                    if (std::string(option.name) == "--from") from = colorSpace;
                    break;
                }
                case ValueKind::kNumber:
                    (void)arguments.Number(option.name, 0);
                    break;
                default:
                    ReadAsEveryKind(*value);
                    break;
            }
        } catch (const UsageError&) {
        }
    }
    try {
        (void)MaxPixelsOf(arguments);
    } catch (const UsageError&) {
    }
    try {
        zel::ColorManagementSettings settings;
        SettingsFromArguments(arguments, settings, error);
        CSC::ConversionOptions options;
        if (ConversionOptionsFromArguments(arguments, from, 0, options, error)) {
            zel::ColorSpace view;
            ViewColorSpace(options, view, error);
        }
    } catch (const UsageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::vector<const Command*>& commands = Commands();
    const Command& command = *commands[data[0] % commands.size()];
    const std::vector<std::string> words = Words(data + 1, size - 1);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    try {
        const Arguments arguments(command.options, int(argv.size()), argv.data());
        ReadOptions(command, arguments);
        for (const std::string& positional : arguments.Positionals()) ReadAsEveryKind(positional);
    } catch (const UsageError&) {
        // The documented answer to words that do not fit the command.
    }
    (void)FindCommand(words.front());
    return 0;
}
