// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelcore.h"

namespace {

using zel::UTF16String;

// Checks the conversions between UTF-8 and UTF-16 with tables of hand-written encodings. Bytes and
// Units build each side from plain numbers, so a row can hold zeros, lone surrogates and broken
// sequences. Well-formed text has to match in both directions, while ill-formed input has to turn
// into U+FFFD in a fixed number of places. Hex makes the UTF-16 side readable when a row fails.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// The cast keeps 16 bits, so a character above 0xFFFF must be given as its two surrogates: 0x1F600
// passed as one value would become 0xF600.
UTF16String Units(std::initializer_list<int> values) {
    UTF16String s;
    for (int v : values) s.push_back(static_cast<char16_t>(v));
    return s;
}

// Prints code units, not characters, so U+1F600 shows as two groups, "D83D DE00 ", with a space
// after each.
std::string Hex(const UTF16String& s) {
    std::string out;
    // Four hex digits, the space and the terminator need 6 bytes.
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

// One text in both encodings, so that a single row tests both directions.
struct WellFormed {
    std::string utf8;
    UTF16String utf16;
};

// Encodings from the Unicode Standard's UTF-8 and UTF-16 definitions (section 3.9).
TEST(Utf, WellFormedTextRoundTrips) {
    // The rows sit where the UTF-8 length changes: 7F/80, 7FF/800 and FFFF/10000. For a surrogate
    // pair, take U+1F600: minus 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D and
    // whose lower ten bits 0x200 give DE00.
    const std::vector<WellFormed> cases = {
        {"", UTF16String()},
        {"A", Units({0x41})},
        {Bytes({0x00, 0x41}), Units({0x0000, 0x0041})},  // embedded NUL kept
        {Bytes({0x7F}), Units({0x7F})},
        {Bytes({0xC2, 0x80}), Units({0x0080})},
        {Bytes({0xC3, 0xA9}), Units({0x00E9})},  // é
        {Bytes({0xDF, 0xBF}), Units({0x07FF})},
        {Bytes({0xE0, 0xA0, 0x80}), Units({0x0800})},
        {Bytes({0xE2, 0x82, 0xAC}), Units({0x20AC})},  // €
        {Bytes({0xED, 0x9F, 0xBF}), Units({0xD7FF})},  // just below the surrogates
        {Bytes({0xEE, 0x80, 0x80}), Units({0xE000})},  // just above them
        {Bytes({0xEF, 0xBF, 0xBD}), Units({0xFFFD})},
        {Bytes({0xEF, 0xBF, 0xBF}), Units({0xFFFF})},
        {Bytes({0xF0, 0x90, 0x80, 0x80}), Units({0xD800, 0xDC00})},  // U+10000
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), Units({0xD83D, 0xDE00})},  // U+1F600
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Units({0xDBFF, 0xDFFF})},  // U+10FFFF
        {"a" + Bytes({0xF0, 0x9F, 0x98, 0x80}) + "b", Units({0x61, 0xD83D, 0xDE00, 0x62})},
    };
    for (const WellFormed& c : cases) {
        EXPECT_EQ(zel::string::UTF8to16(c.utf8), c.utf16) << Hex(c.utf16);
        // Passes the size explicitly, because the row with an embedded zero would be cut short if
        // the length came from the terminator.
        EXPECT_EQ(zel::string::UTF8to16(zel::UTF8String(c.utf8.data(), c.utf8.size())), c.utf16) << Hex(c.utf16);
        EXPECT_EQ(zel::string::UTF16toStdString(c.utf16), c.utf8) << Hex(c.utf16);
        const zel::UTF8String narrow = zel::string::UTF16to8(c.utf16);
        EXPECT_EQ(std::string(narrow.data(), narrow.size()), c.utf8) << Hex(c.utf16);
    }
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string fffd = Bytes({0xEF, 0xBF, 0xBD});
    struct Case {
        UTF16String utf16;
        std::string utf8;
    };
    // Only the unpaired unit is replaced, and the next one is read afresh. In D83D D83D DE00 the
    // first unit becomes U+FFFD and the second still pairs with DE00.
    const std::vector<Case> cases = {
        {Units({0xD800}), fffd},                 // high at the end
        {Units({0xDC00}), fffd},                 // low alone
        {Units({0xD83D, 0x61}), fffd + "a"},     // high before a non-surrogate
        {Units({0xDE00, 0xD83D}), fffd + fffd},  // pair in the wrong order
        {Units({0xD83D, 0xD83D, 0xDE00}), fffd + Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Units({0x61, 0xDFFF, 0x62}), "a" + fffd + "b"},
    };
    // Tested in one direction only: the replacement has lost the original surrogate, so converting
    // back cannot restore it.
    for (const Case& c : cases) EXPECT_EQ(zel::string::UTF16toStdString(c.utf16), c.utf8) << Hex(c.utf16);
}

// One replacement stands for the longest run that could still start a valid sequence, and the byte
// that breaks the run is decoded again. F0 9F 98 41 gives one replacement and then A. F0 80 80 AF
// gives four, because F0 needs a second byte of at least 90, which leaves every byte on its own.
TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    const int R = 0xFFFD;
    struct Case {
        std::string utf8;
        UTF16String utf16;
        const char* what;
    };
    // In the Table 3-8 row, F1 80 80, E1 80 and C2 are three cut-off sequences and give one
    // replacement each, whereas the later 80 BF are two stray bytes and give two.
    const std::vector<Case> cases = {
        {Bytes({0x80}), Units({R}), "lone continuation byte"},
        {Bytes({0xBF, 0x80}), Units({R, R}), "two continuation bytes"},
        {Bytes({0xFF}), Units({R}), "byte never used"},
        {Bytes({0xF5, 0x80, 0x80, 0x80}), Units({R, R, R, R}), "lead above U+10FFFF"},
        {Bytes({0xC0, 0xAF}), Units({R, R}), "overlong '/' (two bytes)"},
        {Bytes({0xC1, 0xBF}), Units({R, R}), "overlong (C1)"},
        {Bytes({0xE0, 0x80, 0xAF}), Units({R, R, R}), "overlong '/' (three bytes)"},
        {Bytes({0xF0, 0x80, 0x80, 0xAF}), Units({R, R, R, R}), "overlong '/' (four bytes)"},
        {Bytes({0xED, 0xA0, 0x80}), Units({R, R, R}), "encoded surrogate D800"},
        {Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), Units({R, R, R, R, R, R}), "CESU-style pair"},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), Units({R, R, R, R}), "U+110000"},
        {Bytes({0xF0, 0x9F, 0x98}), Units({R}), "truncated at the end"},
        {Bytes({0xF0, 0x9F, 0x98, 0x41}), Units({R, 0x41}), "truncated before ASCII"},
        {Bytes({0xE2, 0x82}) + "x", Units({R, 0x78}), "truncated three-byte"},
        {Bytes({0xC3}), Units({R}), "lead alone at the end"},
        {Bytes({0xC3, 0xC3, 0xA9}), Units({R, 0xE9}), "lead followed by a new sequence"},
        // Unicode Standard Table 3-8, "Use of U+FFFD in UTF-8 Conversion".
        {Bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
         Units({0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64}), "Table 3-8"},
    };
    for (const Case& c : cases) {
        const UTF16String got = zel::string::UTF8to16(c.utf8);
        EXPECT_EQ(got, c.utf16) << c.what << ": got " << Hex(got);
    }
}

}  // namespace
