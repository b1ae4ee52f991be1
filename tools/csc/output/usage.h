// SPDX-License-Identifier: BSD-3-Clause
// The usage texts of --help, made from the command table.
#pragma once

#include <cstdio>
#include <string>

#include "commands/command.h"

// Every command's synopsis and description, then the SPACE forms.
void PrintUsage(std::FILE* stream);

// One command's synopsis, description and options, and the SPACE forms where it takes them.
void PrintCommandUsage(std::FILE* stream, const Command& command);

// "--white N", "--quiet": an option as a command line writes it.
std::string OptionSynopsis(const Option& option);
