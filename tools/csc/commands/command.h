// SPDX-License-Identifier: BSD-3-Clause
// What the tool knows of each subcommand: the table in commands/command_table.cpp holds one of these
// per command, and the help, the bash completion and the man page are all made from it.
#pragma once

#include <cstddef>
#include <stdexcept>

class Arguments;

// What an option's value (or a command's operands) is, so the shell can offer candidates.
enum class ValueKind {
    kText,        // anything: nothing to offer
    kNumber,      // a number: nothing to offer
    kFile,        // a path, or "-" for stdin or stdout
    kDirectory,   // a folder
    kColorSpace,  // SPACE: a predefined name or alias, icc:PATH, icc-equivalent:NAME, ocio:NAME
    kChoice,      // one of the words in choices
    kOCIODisplay, // a display of the OpenColorIO configuration
    kOCIOView,    // a view of the --display given
};

struct Option {
    const char* name;        // "--white"
    bool takesValue;         // false for a flag
    const char* help = "";   // what it does, for the help and the man page
    const char* value = "";  // the value's placeholder: "N", "SPACE"
    ValueKind kind = ValueKind::kText;
    const char* choices = "";  // kChoice: the words, separated by blanks
};

struct OptionList {
    const Option* options;
    std::size_t count;
    const Option* begin() const { return options; }
    const Option* end() const { return options + count; }
};

template <std::size_t N>
constexpr OptionList Options(const Option (&options)[N]) {
    return {options, N};
}
constexpr OptionList kNoOptions{nullptr, 0};

struct Command {
    const char* name;
    const char* synopsis;                    // the command line after "csc "
    const char* description;                 // what it does, lines indented by six blanks, each ending in \n
    bool takesColorSpaces;                   // its help explains the SPACE forms and --white
    OptionList options;                      // the common options (kCommonOptions) are every command's
    int (*run)(const Arguments& arguments);  // returns the exit status
    ValueKind operands = ValueKind::kFile;   // what its positional arguments are
};

// Thrown for a command line that does not fit its command: the tool prints the problem and the
// command's usage, and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
