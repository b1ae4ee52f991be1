/*
 * Turns Latin-1 into UTF-8 by way of UTF-16, whose first 256 code points match Latin-1.
 */
#include "png/Latin1.h"

#include "zelcore.h"

namespace VF::png {

std::string Latin1ToUTF8(const std::string& latin1) {
    zel::UTF16String wide;
    // The unsigned step keeps byte 0xE9 as U+00E9; a signed char would widen to 0xFFE9.
    for (const char c : latin1) wide.push_back(char16_t(static_cast<unsigned char>(c)));
    return zel::string::UTF16toStdString(wide);
}

}  // namespace VF::png
