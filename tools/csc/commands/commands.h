// The subcommands, one file each in this folder; main.cpp lists them in its table.
#pragma once

#include "commands/command.h"

extern const Command kNamesCommand;
extern const Command kPixelCommand;
extern const Command kConvertCommand;
extern const Command kInfoCommand;
extern const Command kITPCommand;
extern const Command kDeltaITPCommand;
extern const Command kDemoCommand;
