// What the tool knows of each subcommand: main.cpp's table holds one of these per command.
#pragma once

#include <cstddef>
#include <stdexcept>

class Arguments;

struct Option {
    const char* name;  // "--white"
    bool takesValue;   // false for a flag
};

struct OptionList {
    const Option* options;
    std::size_t count;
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
    OptionList options;                      // --help is every command's and is not listed
    int (*run)(const Arguments& arguments);  // returns the exit status
};

// Thrown for a command line that does not fit its command: the tool prints the problem and the
// command's usage, and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
