/*
 * Writes error messages to stderr for callers to return as exit status, and formats result codes.
 */
#include "output.h"

#include <cstdio>

int Fail(const std::string& message) {
    std::fprintf(stderr, "csc: %s\n", message.c_str());
    return kExitError;
}

std::string Hex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}
