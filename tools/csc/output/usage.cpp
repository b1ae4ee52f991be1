// SPDX-License-Identifier: BSD-3-Clause
#include "output/usage.h"

#include <string>

#include "arguments/common_options.h"
#include "arguments/conversion_arguments.h"
#include "commands/commands.h"

namespace {

// No newline is added after the description, so the command table's text has to end with its own.
void PrintCommand(std::FILE* stream, const Command& command) {
    std::fprintf(stream, "  csc %s\n%s", command.synopsis, command.description);
}

// The help texts line up in one column as long as a synopsis has at most 20 characters; a longer
// one pushes its help to the right.
void PrintOptions(std::FILE* stream, const OptionList& options) {
    for (const Option& option : options) {
        const std::string synopsis = OptionSynopsis(option);
        std::fprintf(stream, "  %-20s %s\n", synopsis.c_str(), option.help);
    }
}

}  // namespace

std::string OptionSynopsis(const Option& option) {
    std::string synopsis = option.name;
    // An option that takes a value but names no placeholder is shown with VALUE. The pointer is
    // dereferenced, so option.value must not be null.
    if (option.takesValue) synopsis += std::string(" ") + (*option.value ? option.value : "VALUE");
    return synopsis;
}

void PrintUsage(std::FILE* stream) {
    std::fputs("usage:\n", stream);
    for (const Command* command : Commands()) PrintCommand(stream, *command);
    std::fputs("  csc --help | csc COMMAND --help | csc --version\n\n", stream);
    std::fputs(kColorSpaceHelp, stream);
}

void PrintCommandUsage(std::FILE* stream, const Command& command) {
    std::fputs("usage:\n", stream);
    PrintCommand(stream, command);
    std::fputs("\noptions:\n", stream);
    // The command's own options come first, then those shared by the commands, under the same
    // heading.
    PrintOptions(stream, command.options);
    PrintOptions(stream, kCommonOptions);
    if (command.takesColorSpaces) std::fprintf(stream, "\n%s", kColorSpaceHelp);
}
