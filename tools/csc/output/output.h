// SPDX-License-Identifier: BSD-3-Clause
// How the tool reports: errors on stderr with exit status 1.
#pragma once

#include <string>

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAboveThreshold = 3;  // a measurement above --fail-above

// Prints "csc: message" on stderr, Printable (a message quotes paths and names from outside), and
// returns kExitError.
int Fail(const std::string& message);

// A library result code as the documentation writes it: 0x80000000.
std::string Hex(int code);

// What a library result code means, with the code: "the renderer does not handle this pixel format
// (code 0xA00F0006)".
std::string Explained(int code);

// Text that comes from a file (a profile's name, a text chunk), safe to print: control characters
// (C0, DEL and C1) become '?', so it cannot move the cursor or change the terminal.
std::string Printable(const std::string& text);
