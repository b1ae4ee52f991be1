// How the tool reports: errors on stderr with exit status 1.
#pragma once

#include <string>

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// Prints "csc: message" on stderr and returns kExitError.
int Fail(const std::string& message);

// A library result code as the documentation writes it: 0x80000000.
std::string Hex(int code);
