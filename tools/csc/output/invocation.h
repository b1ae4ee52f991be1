// SPDX-License-Identifier: BSD-3-Clause
// How the user ran the tool, for the command lines it prints: its argv[0] as given ("csc" when the
// shell found it on the PATH, "build/bin/csc", "./csc").
#pragma once

#include <string>

void SetInvocation(const char* argv0);

// argv[0], quoted for a POSIX shell where it needs quotes; "csc" when none was given.
std::string Invocation();
