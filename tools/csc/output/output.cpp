// SPDX-License-Identifier: BSD-3-Clause
#include "output/output.h"

#include <cstdio>

#include "CSC/ResultCodes.h"

int Fail(const std::string& message) {
    std::fprintf(stderr, "csc: %s\n", Printable(message).c_str());
    return kExitError;
}

std::string Hex(int code) {
    char text[16];
    // The cast prints a negative code as its 32-bit pattern: -2147483648 gives 0x80000000.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

std::string Explained(int code) { return std::string(CSC::ResultCodeSentence(code)) + " (code " + Hex(code) + ")"; }

std::string Printable(const std::string& text) {
    // Works on bytes: UTF-8 text outside the control ranges passes unchanged, including sequences
    // with a byte from 0x80 to 0x9F after another lead byte.
    std::string shown = text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        if (c < 0x20 || c == 0x7F) shown[i] = '?';
        // U+0080 to U+009F, the C1 controls (CSI among them), in UTF-8.
        const bool c1 = c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(shown[i + 1]) <= 0x9F;
        // Two bytes shrink to one '?' at i, so the loop goes on with the byte that followed the
        // pair: C2 9B 41 becomes "?A".
        if (c1) shown.replace(i, 2, "?");
    }
    return shown;
}
