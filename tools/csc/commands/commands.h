// SPDX-License-Identifier: BSD-3-Clause
// The subcommands, one file each in this folder, and the table of them.
#pragma once

#include <string>
#include <vector>

#include "commands/command.h"

extern const Command kNamesCommand;
extern const Command kPixelCommand;
extern const Command kConvertCommand;
extern const Command kInfoCommand;
extern const Command kITPCommand;
extern const Command kDeltaITPCommand;
extern const Command kDemoCommand;

// Every command, in the order the help lists them.
const std::vector<const Command*>& Commands();

// The command of that name; nullptr when there is none.
const Command* FindCommand(const std::string& name);
