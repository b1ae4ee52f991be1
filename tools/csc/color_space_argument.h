// Colour-space arguments, the same for every subcommand: a predefined name, icc:PATH,
// icc-equivalent:NAME or ocio:NAME.
#pragma once

#include <string>

#include "CSC/CSC.h"

// The help text that explains the forms (and --white, which every command with colour spaces has).
extern const char kColorSpaceHelp[];

// False with error set for an unknown name, a profile file that cannot be used, a name without an
// ICC equivalent after icc-equivalent:, and ocio: without a name.
bool ParseColorSpaceArgument(const std::string& argument, zel::ColorSpace& colorSpace, std::string& error);
