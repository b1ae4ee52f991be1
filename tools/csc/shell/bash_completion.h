// SPDX-License-Identifier: BSD-3-Clause
// The bash completion of csc, made from the command table: commands, each command's options,
// and for each value what its kind offers (files, folders, colour-space names and forms, the
// words of a choice, the OpenColorIO configuration's displays and views).
#pragma once

#include <string>

// The script, for bash-completion's completions folder (or to be sourced). It works with
// bash-completion's helpers when they are loaded and without them.
std::string BashCompletionScript();
