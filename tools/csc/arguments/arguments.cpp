// SPDX-License-Identifier: BSD-3-Clause
#include "arguments/arguments.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "arguments/common_options.h"

// Sorts a subcommand's words into options and positionals, then answers lookups from them. The
// constructor does this in one pass and keeps option values as text, so a malformed number
// surfaces only when Number asks for it. The two parsers write their output only on success, and
// misuse of the command line is thrown as UsageError.
bool ParseNumber(const std::string& text, float& value) {
    // strtof skips leading blanks by itself; refuse them here, as trailing ones are refused.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    // ERANGE also reports an underflow, which is a finite value; only an overflow is refused.
    if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool ParseWholeNumber(const std::string& text, unsigned long max, unsigned long& value) {
    if (text.empty()) return false;
    unsigned long parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const unsigned long digit = static_cast<unsigned long>(c - '0');
        // Tested before multiplying, so parsed cannot wrap and max - digit cannot go below zero.
        // With max 255, after 25 a 6 gives (255 - 6) / 10 = 24 and is refused, while a 5 gives 25
        // and passes.
        if (digit > max || parsed > (max - digit) / 10) return false;
        parsed = parsed * 10 + digit;
    }
    value = parsed;
    return true;
}

namespace {

const Option* Find(const OptionList& options, const std::string& name) {
    for (const Option& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

Arguments::Arguments(const OptionList& options, int argc, const char* const* argv) {
    bool optionsEnded = false;
    // Index 0 is sorted too, so argv must begin after the command's name.
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.compare(0, 2, "--") != 0) {
            positionals_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Handled before the lookup, so --help may be repeated and never enters given_.
        if (argument == kHelpOption.name) {
            help_ = true;
            continue;
        }
        const Option* option = Find(options, argument);
        if (!option) option = Find(kCommonOptions, argument);
        if (!option) throw UsageError("unknown option " + argument);
        if (given_.count(argument)) throw UsageError(argument + " is given more than once");
        std::string value;
        if (option->takesValue) {
            // A following option is a forgotten value, not a value.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) throw UsageError(argument + " needs a value");
            // Stepping i keeps the value from being read again as a positional. A value such as -5
            // gets here, since only two dashes are refused.
            value = argv[++i];
        }
        given_.emplace(argument, value);
    }
}

// The pointer refers into given_, so it must not outlive this object. A given flag yields an empty
// string, not nullptr.
const std::string* Arguments::Value(const char* option) const {
    const auto found = given_.find(option);
    return found == given_.end() ? nullptr : &found->second;
}

const std::string& Arguments::Required(const char* option) const {
    const std::string* value = Value(option);
    if (!value) throw UsageError(std::string(option) + " is required");
    return *value;
}

float Arguments::Number(const char* option, float fallback) const {
    const std::string* text = Value(option);
    if (!text) return fallback;
    float value = 0;
    if (!ParseNumber(*text, value))
        throw UsageError(std::string(option) + " needs a finite number, not '" + *text + "'");
    return value;
}
