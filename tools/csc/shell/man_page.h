// SPDX-License-Identifier: BSD-3-Clause
// The manual page csc.1, made from the command table: each command's synopsis, description and
// options, the colour-space forms, exit statuses, environment and files.
#pragma once

#include <string>

// The page in roff with the man macros, as man -l reads it.
std::string ManPage();
