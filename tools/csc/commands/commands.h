// The subcommands, one file each in this folder; main.cpp lists them in its table.
#pragma once

#include "command.h"

extern const Command kNamesCommand;
extern const Command kPixelCommand;
extern const Command kDemoCommand;
