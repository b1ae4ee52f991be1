// SPDX-License-Identifier: BSD-3-Clause
#include "png/Chunks.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "VF/PNG.h"
#include "png/LibpngGlue.h"
#include "zelcore.h"

namespace VF::png {

namespace {

// float bits of 5670 / 2834 pixels per metre (144 over 72 dpi): files that mean 2:1.
constexpr std::uint32_t kTwoToOneRatioBits = 0x40000B90;

// PNG four-byte unsigned integers stop at 2^31 - 1 (ISO/IEC 15948 7.1).
constexpr png_uint_32 kLargestPNGInteger = 0x7FFFFFFF;

}  // namespace

std::string Latin1ToUTF8(const std::string& latin1) {
    zel::UTF16String wide;
    for (const char c : latin1) wide.push_back(char16_t(static_cast<unsigned char>(c)));
    return zel::string::UTF16toStdString(wide);
}

Inflated Inflate(const png_byte* data, std::size_t size, std::size_t limit, std::string& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return Inflated::kFailed;
    stream.next_in = const_cast<png_byte*>(data);
    stream.avail_in = uInt(size);
    // Grown as the stream needs it, so a small chunk costs no more than it holds.
    out.assign(std::min(limit, 4 * size + 1024), '\0');
    std::size_t done = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        if (done == out.size()) {
            if (out.size() == limit) break;
            out.resize(std::min(limit, 2 * out.size()), '\0');
        }
        stream.next_out = reinterpret_cast<Bytef*>(&out[done]);
        stream.avail_out = uInt(out.size() - done);
        result = inflate(&stream, Z_NO_FLUSH);
        done = out.size() - stream.avail_out;
    }
    out.resize(done);
    inflateEnd(&stream);
    if (result == Z_STREAM_END) return Inflated::kComplete;
    return result == Z_OK ? Inflated::kCut : Inflated::kFailed;
}

// A pixel's width over its height is y pixels per unit over x pixels per unit (ISO/IEC 15948
// 11.3.5.3): a 10:11 pixel is narrower than it is tall, so more of them fit along x.
void SetPixelAspectRatio(png_structp png, png_infop info, const zel::PixelAspectRatio& ratio) {
    if (ratio.numerator <= 0 || ratio.denominator <= 0) return;
    png_set_pHYs(png, info, png_uint_32(ratio.denominator), png_uint_32(ratio.numerator), PNG_RESOLUTION_UNKNOWN);
}

zel::PixelAspectRatio GetPixelAspectRatio(png_structp png, png_infop info) {
    const float yOverX = png_get_pixel_aspect_ratio(png, info);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &yOverX, sizeof bits);
    if (bits == kTwoToOneRatioBits) return zel::PixelAspectRatio(2, 1);
    if (yOverX == 0.0f) return zel::PixelAspectRatio(1, 1);  // no pHYs, or a zero in it
    png_uint_32 x = 1, y = 1;
    png_get_pHYs(png, info, &x, &y, nullptr);
    if (x > kLargestPNGInteger || y > kLargestPNGInteger) return zel::PixelAspectRatio(1, 1);
    return zel::PixelAspectRatio(int(y), int(x));
}

void SetCreator(png_structp png, png_infop info, const std::string& creator) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = const_cast<png_charp>("Creator");
    text.text = const_cast<png_charp>(creator.c_str());
    text.text_length = creator.size();
    png_set_text(png, info, &text, 1);
}

zel::ColorSpace GetColorSpace(png_structp png, png_infop info) {
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_valid(png, info, PNG_INFO_iCCP) || !png_get_iCCP(png, info, &name, &compression, &profile, &length) ||
        !profile || length == 0) {
        return zel::WorkingSpace::OR709();
    }
    zel::ColorSpace colorSpace =
        zel::ColorSpace::ICC(profile, length, name && *name ? Latin1ToUTF8(name) : "PNG ICC profile");
    if (!colorSpace.iccProfile) throw std::bad_alloc();  // an ICC colour space without its profile
    return colorSpace;
}

}  // namespace VF::png

// Text chunks, read one at a time as libpng meets them: only the chunk with the keyword asked for
// is unpacked, so a file of many large compressed texts costs no more than one of them.
namespace VF {

namespace {

struct TextSearch {
    const std::string& keyword;
    std::string text;
    bool found = false;
};

bool IsChunk(const png_unknown_chunk& chunk, const char* name) { return std::memcmp(chunk.name, name, 4) == 0; }

// Takes one NUL-terminated field off the front of [p, end); false when there is no NUL.
bool TakeField(const png_byte*& p, const png_byte* end, std::string& field) {
    const void* nul = std::memchr(p, 0, std::size_t(end - p));
    if (!nul) return false;
    field.assign(reinterpret_cast<const char*>(p), std::size_t(static_cast<const png_byte*>(nul) - p));
    p = static_cast<const png_byte*>(nul) + 1;
    return true;
}

bool IsUTF8(const std::string& text) { return zel::string::UTF16toStdString(zel::string::UTF8to16(text)) == text; }

// The text of a tEXt, zTXt or iTXt chunk with the keyword; false for other chunks and keywords,
// and for text that cannot be unpacked.
bool ReadText(const png_unknown_chunk& chunk, const std::string& keyword, std::string& text) {
    const bool latin1Text = IsChunk(chunk, "tEXt"), latin1Compressed = IsChunk(chunk, "zTXt"),
               international = IsChunk(chunk, "iTXt");
    if (!(latin1Text || latin1Compressed || international) || !chunk.data) return false;
    const png_byte* p = chunk.data;
    const png_byte* const end = p + chunk.size;
    std::string field;
    if (!TakeField(p, end, field) || field != keyword) return false;
    bool compressed = latin1Compressed;
    if (international) {
        // Compression flag and method, then language tag and translated keyword.
        if (end - p < 2) return false;
        compressed = p[0] != 0;
        p += 2;
        if (!TakeField(p, end, field) || !TakeField(p, end, field)) return false;
    } else if (latin1Compressed) {
        if (p == end) return false;
        ++p;  // compression method
    }
    if (compressed) {
        if (png::Inflate(p, std::size_t(end - p), kMaxPNGTextBytes, text) == png::Inflated::kFailed) return false;
    } else {
        text.assign(reinterpret_cast<const char*>(p), std::min(std::size_t(end - p), kMaxPNGTextBytes));
    }
    if (international || IsUTF8(text)) {
        text = zel::string::UTF16toStdString(zel::string::UTF8to16(text));  // ill-formed sequences replaced
    } else {
        text = png::Latin1ToUTF8(text);
    }
    return true;
}

// Every chunk but the critical ones reaches here (see GetPNGText); returning 1 tells libpng that
// the chunk is dealt with, and it keeps nothing of it.
int OnChunk(png_structp png, png_unknown_chunkp chunk) {
    auto& search = *static_cast<TextSearch*>(png_get_user_chunk_ptr(png));
    if (!search.found && chunk) search.found = ReadText(*chunk, search.keyword, search.text);
    return 1;
}

}  // namespace

bool GetPNGText(const std::shared_ptr<const zel::RecycledMemory>& input, const std::string& keyword,
                std::string& text) {
    png::LibpngStructs structs(png::Direction::kRead);
    if (!structs.ok()) return false;
    png_structp png = structs.png();

    png::ReadSource source{input};
    if (!png::StartReading(png, source)) return false;
    png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);
    TextSearch search{keyword, std::string()};
    // Every ancillary chunk goes to OnChunk instead of libpng's own handlers, which would unpack
    // every text chunk and keep it.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_user_chunk_fn(png, &search, OnChunk);
    try {
        png_read_info(png, structs.info());
    } catch (...) {
        // Damaged chunks: what was found before them stands.
    }
    if (search.found) text = std::move(search.text);
    return search.found;
}

}  // namespace VF
