// SPDX-License-Identifier: BSD-3-Clause
// UTF-8 and UTF-16 conversions. Ill-formed input is replaced, never rejected: each maximal
// ill-formed subpart becomes one U+FFFD (Unicode Standard, section 3.9, "U+FFFD Substitution of
// Maximal Subparts"), so the output is always well-formed and no input byte hides a later one.
#include "zelcore.h"

namespace zel {
namespace string {
namespace {

// Converts between UTF-8 and UTF-16 by way of single code points. UTF16to8Into and UTF8to16Impl
// hold the decoding loops and pass each code point, or the replacement, to AppendUTF8 or
// AppendUTF16; UTF8to16Impl stores ASCII and the replacement for a bad lead byte directly. The
// functions after the unnamed namespace only select the string types. Lengths come from size, so
// an embedded zero is converted like any other character.
constexpr char32_t kReplacement = 0xFFFD;

template <class Out>
void AppendUTF8(Out& out, char32_t c) {
    // Expects a code point up to U+10FFFF that is not a surrogate; the caller sees to that. U+20AC
    // takes the three-byte branch and gives E2 82 AC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

template <class Out>
void UTF16to8Into(const char16_t* text, std::size_t size, Out& out) {
    // A lower bound: each unit yields at least one byte, and a surrogate pair yields four.
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The bounds test must come first, or a high surrogate at the end would read past the
            // text. A following unit that is no low surrogate is not consumed and gets its own
            // turn.
            if (i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                const char32_t low = text[++i];
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                AppendUTF8(out, kReplacement);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUTF8(out, kReplacement);
        } else {
            AppendUTF8(out, unit);
        }
    }
}

void AppendUTF16(UTF16String& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // Leaves at most 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, then D83D DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Well-formed byte sequences: Unicode Standard Table 3-7.
UTF16String UTF8to16Impl(const char* text, std::size_t size) {
    UTF16String out;
    // Enough for the whole result, since no sequence yields more units than it has bytes.
    out.reserve(size);
    // Unsigned, so that bytes from 0x80 up do not compare as negative where char is signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }

        std::size_t continuation = 0;
        unsigned char low = 0x80;  // range of the second byte
        unsigned char high = 0xBF;
        char32_t c = 0;
        // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII; they fall to
        // the last branch, as do stray continuation bytes and F5 and above.
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }

        // Counts the lead byte too. A byte that breaks the sequence is left out of the count and
        // is read again as a lead: E2 82 41 stops at 2 and gives U+FFFD, then 'A'.
        std::size_t consumed = 1;
        bool wellFormed = true;
        for (; consumed <= continuation; ++consumed) {
            if (i + consumed >= size) {
                wellFormed = false;
                break;
            }
            const unsigned char next = bytes[i + consumed];
            const unsigned char min = consumed == 1 ? low : 0x80;
            const unsigned char max = consumed == 1 ? high : 0xBF;
            if (next < min || next > max) {
                wellFormed = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        AppendUTF16(out, wellFormed ? c : kReplacement);
        i += consumed;
    }
    return out;
}

}  // namespace

UTF8String UTF16to8(const UTF16String& text) {
    UTF8String out;
    UTF16to8Into(text.data(), text.size(), out);
    return out;
}

UTF16String UTF8to16(const std::string& text) { return UTF8to16Impl(text.data(), text.size()); }

UTF16String UTF8to16(const UTF8String& text) { return UTF8to16Impl(text.data(), text.size()); }

std::string UTF16toStdString(const UTF16String& text) {
    std::string out;
    UTF16to8Into(text.data(), text.size(), out);
    return out;
}

}  // namespace string
}  // namespace zel
