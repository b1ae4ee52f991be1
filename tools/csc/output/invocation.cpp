// SPDX-License-Identifier: BSD-3-Clause
#include "output/invocation.h"

#include <cctype>
#include <cstring>

#include "output/output.h"

namespace {

std::string& Given() {
    // Built on first use and then kept for the whole run; it stays empty until SetInvocation is
    // called.
    static std::string given;
    return given;
}

}  // namespace

void SetInvocation(const char* argv0) { Given() = argv0 ? argv0 : ""; }

std::string Invocation() {
    const std::string& given = Given();
    if (given.empty()) return "csc";
    bool plain = true;
    for (const char c : given)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("/._-+,:@%", c)) plain = false;
    // Printable comes last on both paths, so a control character inside the quotes is shown as
    // '?'.
    if (plain) return Printable(given);
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so an apostrophe closes them, adds \' and
    // reopens: a'b becomes 'a'\''b'.
    for (const char c : given) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return Printable(quoted + "'");
}
