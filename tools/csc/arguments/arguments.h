// SPDX-License-Identifier: BSD-3-Clause
// The command line of one subcommand, parsed against its options.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commands/command.h"

// A number argument: every finite float, subnormals included, written as strtof reads it (decimal
// or hexadecimal) with nothing before or after it. False for anything else, infinity and NaN too.
bool ParseNumber(const std::string& text, float& value);

// A whole-number argument: decimal digits only (no sign, no blanks), at most max. False for anything
// else.
bool ParseWholeNumber(const std::string& text, unsigned long max, unsigned long& value);

class Arguments {
public:
    // Options start with "--"; "--" alone ends them, so later arguments are positional even when
    // they start with "--". Besides the command's options every command takes kCommonOptions; "-"
    // is a positional (stdin or stdout). Throws UsageError for an option the command does not have, an option
    // given twice, and an option without its value.
    Arguments(const OptionList& options, int argc, const char* const* argv);

    bool WantsHelp() const { return help_; }
    bool Has(const char* option) const { return given_.count(option) != 0; }
    // The value of an option; nullptr when it was not given.
    const std::string* Value(const char* option) const;
    // The value of an option that must be given; throws UsageError when it was not.
    const std::string& Required(const char* option) const;
    // An option's value as a number, or fallback when it was not given; throws UsageError when the
    // value is not one.
    float Number(const char* option, float fallback) const;
    const std::vector<std::string>& Positionals() const { return positionals_; }

private:
    bool help_ = false;
    std::map<std::string, std::string> given_;
    std::vector<std::string> positionals_;
};
