// SPDX-License-Identifier: BSD-3-Clause
#include "commands/commands.h"

// Builds the table of subcommands once, on the first call; FindCommand searches that same table
// for an exact, case-sensitive name.
const std::vector<const Command*>& Commands() {
    static const std::vector<const Command*> kCommands = {
        &kNamesCommand, &kPixelCommand, &kConvertCommand, &kInfoCommand, &kITPCommand, &kDeltaITPCommand, &kDemoCommand,
    };
    return kCommands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command* command : Commands())
        if (name == command->name) return command;
    return nullptr;
}
