// SPDX-License-Identifier: BSD-3-Clause
#include "support/png_test_files.h"

#include <lcms2.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

#include "support/lcms_profiles.h"

namespace pngtest {

namespace {

// Builds PNG files in memory with libpng, reads them back as plain samples, and edits them as raw
// bytes at the chunk level. WritePNG packs each row and lets libpng send its output through
// Append; ReadPNG feeds libpng from a Source through ReadBytes. A libpng error arrives in Fail,
// which throws instead of returning, so both functions catch, destroy the libpng structures and
// rethrow. The chunk functions work without libpng: ListChunks finds the boundaries, MakeChunk
// builds a chunk with its CRC, and InsertBefore and ReplaceChunk splice it in.
[[noreturn]] void Fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }
void Quiet(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, std::size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}
void NoFlush(png_structp) {}

// One row in the file's layout: samples below 8 bits packed from the high bit, 16-bit ones big-endian.
Bytes PackRow(const Image& image, int row) {
    // Samples in a row, not pixels: 5 RGB pixels give 15. The row offset below is multiplied as
    // size_t, so it does not overflow int for a tall image.
    const int perRow = image.width * ChannelsOf(image.colorType);
    const std::uint16_t* samples = image.samples.data() + std::size_t(row) * perRow;
    Bytes packed;
    if (image.bitDepth == 16) {
        for (int i = 0; i < perRow; ++i) {
            packed.push_back(std::uint8_t(samples[i] >> 8));
            packed.push_back(std::uint8_t(samples[i]));
        }
    } else if (image.bitDepth == 8) {
        for (int i = 0; i < perRow; ++i) packed.push_back(std::uint8_t(samples[i]));
    } else {
        // Rounds the row up to whole bytes: 5 grey samples of 2 bits are 10 bits, and (10 + 7) / 8
        // = 2 bytes. The bytes start at zero because samples are ORed in and the padding bits must
        // stay clear.
        packed.assign((std::size_t(perRow) * image.bitDepth + 7) / 8, 0);
        for (int i = 0; i < perRow; ++i) {
            const int bit = i * image.bitDepth;
            // The shift puts sample i behind the ones before it. At 2 bits, sample 1 starts at bit
            // 2 and shifts by 8 - 2 - 2 = 4, so the value 3 becomes 0x30. Samples must fit the
            // depth: a 4 there would become 0x40 and land in the bits of sample 0.
            packed[std::size_t(bit / 8)] |= std::uint8_t(samples[i] << (8 - image.bitDepth - bit % 8));
        }
    }
    return packed;
}

// Needs four readable bytes at p. Each of the upper bytes is widened to unsigned before its shift,
// since a promoted int would overflow for a first byte of 0x80 or more.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

int ChannelsOf(int colorType) {
    switch (colorType) {
        case kGrey:
        // A palette pixel is one index, whatever its colour.
        case kPalette:
            return 1;
        case kGreyAlpha:
            return 2;
        case kRGB:
            return 3;
        case kRGBA:
            return 4;
        // An unknown type has no channels, so RampSamples makes no samples for it and PackRow
        // makes empty rows.
        default:
            return 0;
    }
}

Bytes WritePNG(const Image& image) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // png may be null here as well, which libpng takes as nothing to free.
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("no libpng structures");
    }
    try {
        // Everything libpng writes is appended to out, so out has to outlive the writing below.
        png_set_write_fn(png, &out, Append, NoFlush);
        png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bitDepth, image.colorType,
                     image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> palette;
        for (const auto& entry : image.palette) palette.push_back(png_color{entry[0], entry[1], entry[2]});
        // libpng copies the palette, so the local vector may go. Without this call a palette image
        // has no PLTE, and libpng refuses to write it.
        if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // Both fields become the same tRNS chunk, so palette alpha wins when both are set.
        if (!image.paletteAlpha.empty()) {
            png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
        } else if (image.transparentColor) {
            png_color_16 color{};
            // Element 0 fills both gray and red: libpng writes gray for a grey image and the three
            // colours for an RGB one, so one assignment serves both.
            color.gray = (*image.transparentColor)[0];
            color.red = (*image.transparentColor)[0];
            color.green = (*image.transparentColor)[1];
            color.blue = (*image.transparentColor)[2];
            png_set_tRNS(png, info, nullptr, 0, &color);
        }
        if (image.pixelsPerUnit) {
            png_set_pHYs(png, info, image.pixelsPerUnit->first, image.pixelsPerUnit->second, PNG_RESOLUTION_UNKNOWN);
        }
        if (!image.iccProfile.empty()) {
            png_set_iCCP(png, info, image.iccName.c_str(), PNG_COMPRESSION_TYPE_BASE, image.iccProfile.data(),
                         png_uint_32(image.iccProfile.size()));
        }
        std::vector<png_text> texts;
        for (const auto& [key, text] : image.compressedTexts) {
            png_text entry{};
            entry.compression = PNG_TEXT_COMPRESSION_zTXt;
            // png_text has non-const pointers, but png_set_text copies the strings and does not
            // change them.
            entry.key = const_cast<png_charp>(key.c_str());
            entry.text = const_cast<png_charp>(text.c_str());
            entry.text_length = text.size();
            texts.push_back(entry);
        }
        // Set before png_write_info, so the zTXt chunks come ahead of the image data.
        if (!texts.empty()) png_set_text(png, info, texts.data(), int(texts.size()));

        // All rows are packed first and kept until png_write_image returns, because for an
        // interlaced image it goes over the whole set of rows once per Adam7 pass.
        std::vector<Bytes> rows;
        for (int row = 0; row < image.height; ++row) rows.push_back(PackRow(image, row));
        std::vector<png_bytep> pointers;
        for (Bytes& row : rows) pointers.push_back(row.data());
        png_write_info(png, info);
        png_write_image(png, pointers.data());
        png_write_end(png, info);
    } catch (...) {
        // Reached for libpng errors thrown by Fail and for failed allocations alike; the
        // structures have no other owner.
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {
// The read position in a byte vector it refers to but does not own. It starts at 8, past the
// signature, which ReadPNG has already checked.
struct Source {
    const Bytes& bytes;
    std::size_t at = 8;
};
void ReadBytes(png_structp png, png_bytep data, std::size_t size) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding, so a huge size cannot wrap. The subtraction
    // cannot wrap either: ReadPNG refuses inputs under 8 bytes, and at advances only after this
    // check.
    if (source->bytes.size() - source->at < size) throw std::runtime_error("PNG data ends early");
    std::memcpy(data, source->bytes.data() + source->at, size);
    source->at += size;
}
}  // namespace

Image ReadPNG(const Bytes& bytes) {
    // The size is tested first, because png_sig_cmp reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw std::runtime_error("not a PNG");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("no libpng structures");
    }
    Image image;
    try {
        Source source{bytes};
        png_set_read_fn(png, &source, ReadBytes);
        // Tells libpng that the signature is already consumed; this must agree with the starting
        // value of Source::at.
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        image.width = int(png_get_image_width(png, info));
        image.height = int(png_get_image_height(png, info));
        image.bitDepth = png_get_bit_depth(png, info);
        image.colorType = png_get_color_type(png, info);
        // The loop below takes one or two whole bytes per sample, so packed samples cannot be read
        // by it, and palette files are refused too.
        if (image.bitDepth < 8 || image.colorType == kPalette) throw std::runtime_error("not read by this reader");
        // Returns the number of passes, 7 for Adam7 and 1 otherwise. The rows are read in a single
        // pass.
        if (png_set_interlace_handling(png) != 1) throw std::runtime_error("interlaced");
        png_read_update_info(png, info);
        Bytes row(png_get_rowbytes(png, info));
        const int perRow = image.width * ChannelsOf(image.colorType);
        for (int y = 0; y < image.height; ++y) {
            png_read_row(png, row.data(), nullptr);
            // 16-bit samples are joined high byte first, so 0x12 0x34 gives 0x1234.
            for (int i = 0; i < perRow; ++i)
                image.samples.push_back(image.bitDepth == 16 ? std::uint16_t(row[2 * i] << 8 | row[2 * i + 1])
                                                             : row[std::size_t(i)]);
        }
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    // Reading stops after the last row. png_read_end is not called, so chunks behind the image
    // data are not looked at.
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

// Samples come out row by row with the channels of a pixel side by side, the layout Image::samples
// uses. The same arguments give the same samples.
std::vector<std::uint16_t> RampSamples(int width, int height, int channels, int bitDepth) {
    const std::uint32_t levels = 1u << bitDepth;
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The arithmetic is unsigned, so it wraps in a defined way for large coordinates.
                // At x = 1, y = 0, c = 0 the step is 2654435761 >> 7 = 20737779, which at 8 bits
                // gives 20737779 % 256 = 243.
                const std::uint32_t step = (x * 2654435761u + y * 40503u + c * 97u) >> 7;
                samples.push_back(std::uint16_t(step % levels));
            }
        }
    }
    return samples;
}

Image Ramp(int width, int height, int colorType, int bitDepth) {
    Image image;
    image.width = width;
    image.height = height;
    image.colorType = colorType;
    image.bitDepth = bitDepth;
    image.samples = RampSamples(width, height, ChannelsOf(colorType), bitDepth);
    if (colorType == kPalette) {
        // One entry for each value the depth can hold, so every sample from RampSamples is a valid
        // index.
        for (int i = 0; i < (1 << bitDepth); ++i) {
            // Red and blue wrap at 256, but 255 - i differs for each i up to 255 and keeps the
            // entries distinct. Entry 100 is 44, 155, 188.
            image.palette.push_back({std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7)});
        }
    }
    return image;
}

std::vector<Chunk> ListChunks(const Bytes& png) {
    std::vector<Chunk> chunks;
    std::size_t offset = 8;
    // A chunk without data still takes 12 bytes: length, type and CRC, four each. Because of that
    // each step moves forward and the loop ends.
    while (offset + 12 <= png.size()) {
        Chunk chunk;
        chunk.offset = offset;
        chunk.length = BigEndian32(&png[offset]);
        chunk.type.assign(reinterpret_cast<const char*>(&png[offset + 4]), 4);
        // A length that runs past the end stops the listing; the chunks found before it are still
        // returned. CRCs are not compared.
        if (chunk.end() > png.size()) break;
        chunks.push_back(chunk);
        offset = chunk.end();
    }
    return chunks;
}

std::optional<Chunk> FindChunk(const std::vector<Chunk>& chunks, const std::string& type) {
    for (const Chunk& chunk : chunks) {
        if (chunk.type == type) return chunk;
    }
    return std::nullopt;
}

// Skips the length and type fields and leaves off the CRC. The chunk must have been listed from
// this same png, since its offsets are used unchecked.
Bytes ChunkData(const Bytes& png, const Chunk& chunk) {
    return Bytes(png.begin() + std::ptrdiff_t(chunk.offset + 8),
                 png.begin() + std::ptrdiff_t(chunk.offset + 8 + chunk.length));
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Bytes BigEndian(std::uint32_t value) {
    return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

Bytes MakeChunk(const std::string& type, const Bytes& data) {
    if (type.size() != 4) throw std::runtime_error("chunk types have four letters");
    // The CRC covers the type and the data but not the length, while the length field counts the
    // data alone.
    const Bytes typeAndData = Concat({Text(type), data});
    // The inner call with a null buffer returns zlib's starting value for a CRC.
    const uLong crc = crc32(crc32(0, nullptr, 0), typeAndData.data(), uInt(typeAndData.size()));
    return Concat({BigEndian(std::uint32_t(data.size())), typeAndData, BigEndian(std::uint32_t(crc))});
}

Bytes TextChunk(const std::string& keyword, const std::string& text) {
    // {0} is a vector holding one zero byte, the separator. Keyword "a" and text "b" give 3 data
    // bytes and a chunk of 15.
    return MakeChunk("tEXt", Concat({Text(keyword), {0}, Text(text)}));
}

Bytes InternationalTextChunk(const std::string& keyword, const std::string& text, bool compressed) {
    // Compression applies to the text alone; the keyword and the fields after it stay readable.
    const Bytes body = compressed ? Deflate(Text(text)) : Text(text);
    return MakeChunk("iTXt", Concat({Text(keyword), {0, std::uint8_t(compressed), 0, 0, 0}, body}));
}

namespace {

// png with the bytes [from, to) replaced by chunk.
Bytes Splice(const Bytes& png, std::size_t from, std::size_t to, const Bytes& chunk) {
    // Equal from and to insert without removing anything, and an empty chunk only removes. Needs
    // from <= to <= png.size().
    Bytes out(png.begin(), png.begin() + std::ptrdiff_t(from));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + std::ptrdiff_t(to), png.end());
    return out;
}

// Throws for a missing type, so an edit that finds no place fails loudly instead of handing back
// an unchanged file.
Chunk FirstChunk(const Bytes& png, const std::string& type) {
    const std::optional<Chunk> found = FindChunk(ListChunks(png), type);
    if (!found) throw std::runtime_error("no " + type + " chunk");
    return *found;
}

}  // namespace

Bytes InsertBefore(const Bytes& png, const std::string& type, const Bytes& chunk) {
    const Chunk found = FirstChunk(png, type);
    return Splice(png, found.offset, found.offset, chunk);
}

Bytes ReplaceChunk(const Bytes& png, const std::string& type, const Bytes& chunk) {
    const Chunk found = FirstChunk(png, type);
    // The old chunk goes as a whole, from length to CRC, so the replacement has to bring its own.
    return Splice(png, found.offset, found.end(), chunk);
}

Bytes Deflate(const Bytes& data) {
    // compressBound is the most compress2 can need, so the buffer is large enough; size then
    // becomes the real length and the excess is cut off.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), 9) != Z_OK) throw std::runtime_error("deflate");
    out.resize(size);
    return out;
}

Bytes Inflate(const Bytes& data, std::size_t expectedSize) {
    Bytes out(expectedSize);
    // Taken as an upper limit: a shorter result shrinks the vector, a longer one makes uncompress
    // fail and throws.
    uLongf size = uLongf(expectedSize);
    if (uncompress(out.data(), &size, data.data(), uLong(data.size())) != Z_OK) throw std::runtime_error("inflate");
    out.resize(size);
    return out;
}

Bytes LinearSRGBProfile() {
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &lcms_profiles::kSRGBPrimaries, curves);
    // The profile holds its own copies of the curves, so the one curve used for all three channels
    // can be freed once here.
    cmsFreeToneCurve(linear);
    return lcms_profiles::Serialise(profile);
}

std::shared_ptr<const zel::RecycledMemory> ToMemory(const Bytes& bytes) {
    // The memory points at this copy and not at the argument, so the caller's vector may change or
    // go away.
    auto owner = std::make_shared<Bytes>(bytes);
    std::shared_ptr<zel::RecycledMemory> memory = zel::RecycledMemory::Create(0);
    memory->AttachToExternalBuffer(owner, owner->data(), owner->size());
    return memory;
}

Bytes FromMemory(const zel::RecycledMemory& memory) { return Bytes(memory.data(), memory.data() + memory.size()); }

}  // namespace pngtest
