// SPDX-License-Identifier: BSD-3-Clause
#include "png/RowStreams.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"
#include "png/Chunks.h"
#include "png/ColorChunks.h"
#include "png/Rows.h"

namespace VF::png {

namespace {

// Nearest code after clamping to [0, 1]; NaN is 0.
template <int kLargest>
inline int NearestCode(float value) {
    // The negated test also catches NaN, which compares false with everything. Written as value <=
    // 0 it would let NaN through to the int conversion below, which is undefined for it.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return kLargest;
    // Adding a half before truncating rounds to the nearest code: 0.5 gives 127.5 + 0.5 = 128 of
    // 255. The returns above keep value between 0 and 1, so the conversion cannot overflow.
    return int(value * float(kLargest) + 0.5f);
}

// Four bytes each of length, type and CRC surround a chunk's data.
constexpr std::size_t kChunkFrameBytes = 12;
constexpr std::size_t kSignatureBytes = 8;

// The encoded file with the chunk put in before the first IDAT.
std::shared_ptr<zel::RecycledMemory> WithChunkBeforeImageData(const zel::RecycledMemory& png, const std::uint8_t* chunk,
                                                              std::size_t chunkBytes) {
    std::size_t at = kSignatureBytes;
    while (at + kChunkFrameBytes <= png.size()) {
        const std::uint8_t* p = png.data() + at;
        // The length is big-endian and counts the data alone, so a step adds the 12 framing bytes
        // too. An IHDR at 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
        const std::size_t length = std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
        if (std::memcmp(p + 4, "IDAT", 4) == 0) break;
        at += kChunkFrameBytes + length;
    }
    // Leaving the loop by the break means a whole chunk frame still fits, so this holds only when
    // the walk ran off the end without meeting an IDAT.
    if (at + kChunkFrameBytes > png.size()) return nullptr;
    std::shared_ptr<zel::RecycledMemory> result = zel::RecycledMemory::Create(0);
    if (!result || !result->Allocate(png.size() + chunkBytes)) return nullptr;
    // The tail can move unchanged because a PNG chunk's CRC covers only its own type and data, not
    // its place in the file.
    std::memcpy(result->data(), png.data(), at);
    std::memcpy(result->data() + at, chunk, chunkBytes);
    std::memcpy(result->data() + at + chunkBytes, png.data() + at, png.size() - at);
    return result;
}

}  // namespace

void SetHeaderAndChunks(png_structp png, png_infop info, int width, int height,
                        const zel::PixelAspectRatio& pixelAspectRatio, const zel::ColorSpace& colorSpace, int bitDepth,
                        bool alpha, const PNGEncodeOptions& options) {
    // This only stores the values in info; PNGRowWriter::Open sends them out with png_write_info
    // after this function returns.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    SetPixelAspectRatio(png, info, pixelAspectRatio);
    SetCreator(png, info, zel::string::UTF16toStdString(zel::config::GetClientName()));
    SetColorChunks(png, info, colorSpace, options);
}

void SixteenBitRow(const float* pixels, int width, bool alpha, png_bytep row) {
    for (int x = 0; x < width; ++x, pixels += 4) {
        // Memory holds B G R A, the file wants R G B A. With alpha last, a row without it simply
        // stops after three samples.
        const float samples[4] = {pixels[2], pixels[1], pixels[0], pixels[3]};
        for (int c = 0; c < (alpha ? 4 : 3); ++c) {
            // PNG stores the high byte first: 0.5 becomes 32768, 0x8000, written as 0x80 then
            // 0x00.
            const int code = NearestCode<65535>(samples[c]);
            *row++ = png_byte(code >> 8);
            *row++ = png_byte(code & 0xFF);
        }
    }
}

void EightBitRow(const float* pixels, int width, bool alpha, png_bytep row) {
    for (int x = 0; x < width; ++x, pixels += 4) {
        *row++ = png_byte(NearestCode<255>(pixels[2]));
        *row++ = png_byte(NearestCode<255>(pixels[1]));
        *row++ = png_byte(NearestCode<255>(pixels[0]));
        // The input always advances four floats a pixel, so without alpha the fourth is skipped,
        // not taken as the next pixel's blue.
        if (alpha) *row++ = png_byte(NearestCode<255>(pixels[3]));
    }
}

// Fixing alpha in the function leaves the three-parameter signature a row packer needs. The pixels
// must be aligned for float, since the bytes are read as floats directly.
void SixteenBitRowWithAlpha(const std::uint8_t* pixels, int width, std::uint8_t* row) {
    SixteenBitRow(reinterpret_cast<const float*>(pixels), width, true, row);
}
void SixteenBitRowWithoutAlpha(const std::uint8_t* pixels, int width, std::uint8_t* row) {
    SixteenBitRow(reinterpret_cast<const float*>(pixels), width, false, row);
}

// The two rows must not be the same memory: writing rgba[0] would overwrite the alpha that is read
// last.
void PackRGBA(const std::uint8_t* argb, int width, std::uint8_t* rgba) {
    for (int x = 0; x < width; ++x, argb += 4, rgba += 4) {
        rgba[0] = argb[1];
        rgba[1] = argb[2];
        rgba[2] = argb[3];
        rgba[3] = argb[0];
    }
}
void PackRGB(const std::uint8_t* argb, int width, std::uint8_t* rgb) {
    for (int x = 0; x < width; ++x, argb += 4, rgb += 3) {
        rgb[0] = argb[1];
        rgb[1] = argb[2];
        rgb[2] = argb[3];
    }
}

zel::InterfaceRef<zel::IVideoFrame> CopyToARGB(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    const zel::Rect bounds = frame->GetBounds();
    zel::InterfaceRef<zel::IVideoFrame> argb;
    // The copy writes every pixel, or the frame is not used.
    if (CreateVideoFrameForOverwrite(argb, zel::kPixelFormat_ARGB_4444_8u, bounds.width, bounds.height,
                                     frame->GetPixelAspectRatio(), frame->GetColorSpace()) < 0 ||
        argb.empty()) {
        return {};
    }
    argb->SetFieldType(zel::kFieldType_Progressive);
    if (VideoFrameManipulators::CopyFrame(frame, argb, zel::kRenderQuality_High, zel::ColorManagementSettings()) < 0) {
        return {};
    }
    // The bounds and format are read again after the copy, because argb may by now refer to a
    // different frame from the one created above.
    const zel::Rect copied = argb->GetBounds();
    if (argb->GetPixelType() != zel::kPixelFormat_ARGB_4444_8u || copied.width != bounds.width ||
        copied.height != bounds.height) {
        return {};
    }
    return argb;
}

std::shared_ptr<zel::RecycledMemory> Written(const std::shared_ptr<zel::RecycledMemory>& output,
                                             const MemorySink& sink) {
    if (!output->data() || output->size() == 0) return nullptr;
    std::shared_ptr<zel::RecycledMemory> result = zel::RecycledMemory::Create(0);
    if (!result) return nullptr;
    // No bytes are copied; the result refers to output's block. A block of 1048576 bytes with
    // 300000 written gives a result of 300000, and the minimum keeps the length inside the block
    // if the sink counted more.
    result->AttachToExternalBuffer(output, output->data(), std::min(output->size(), sink.written));
    return result;
}

bool PNGRowReader::Open(const std::shared_ptr<const zel::RecycledMemory>& input, const PNGDecodeOptions& options,
                        PNGDecodeReport& report) {
    // Reset before the first return, so a refused input never leaves an earlier file's values in
    // the report.
    report = PNGDecodeReport();
    if (!structs_.ok()) return false;
    png_structp png = structs_.png();
    png_infop info = structs_.info();
    // The source is a member because libpng goes on reading through it in ReadRow and Finish, long
    // after Open has returned.
    source_.input = input;
    if (!StartReading(png, source_)) return false;
    LimitChunks(png, false);
    png_read_info(png, info);
    if (!ReadHeader(png, info, header_)) return false;
    // Filled before the checks below, so a file refused for its size or short data still reports
    // its dimensions.
    report.width = header_.width;
    report.height = header_.height;
    report.bitDepth = header_.bitDepth;
    report.colorType = header_.colorType;
    report.hasAlpha = HasTransparency(png, info, header_);
    // Read even when the options replace the colour space, since the call is also handed the
    // report.
    colorSpace_ = ReadColorChunks(input->data(), input->size(), report);
    if (!options.colorSpace.empty()) colorSpace_ = options.colorSpace;
    std::uint64_t bound = GetMaxDecodedPNGPixels();
    // The options can only lower the general bound; 0 means they set none.
    if (options.maxPixels > 0) bound = std::min(bound, options.maxPixels);
    // The product is taken in 64 bits: 100000 by 100000 is 10000000000, which would wrap in 32.
    if (std::uint64_t(header_.width) * header_.height > bound) {
        report.tooLarge = true;
        return false;
    }
    // What remains after png_read_info has consumed the header chunks. Capping the position keeps
    // the unsigned subtraction from wrapping.
    const std::uint64_t left = input->size() - std::min(source_.position, input->size());
    if (!DataCanHoldImage(header_, left)) {
        report.dataTooShort = true;
        return false;
    }
    // Interlaced rows arrive in several passes over the picture, which a single top-to-bottom read
    // cannot deliver. Neither failure flag is set for this case.
    if (header_.interlace != PNG_INTERLACE_NONE) return false;
    const bool floats = options.samples == PNGDecodedSamples::kFloat ||
                        (options.samples == PNGDecodedSamples::kFileDepth && header_.bitDepth == 16);
    // Two bytes are kept only for a 16-bit file going to float. An 8-bit file asked for as float
    // stays at one byte and is divided by 255 in ReadRow.
    bytesPerSample_ = floats && header_.bitDepth == 16 ? 2 : 1;
    format_ = floats ? zel::kPixelFormat_BGRA_4444_32f : DecodedPixelFormat(png, info, header_);
    SetDecodeTransforms(png, info, header_, bytesPerSample_ == 2);
    // Must follow the transforms: only then does png_get_rowbytes give the size of the rows as
    // they will be delivered.
    png_read_update_info(png, info);
    const std::size_t rowBytes = std::size_t(header_.width) * 4 * std::size_t(bytesPerSample_);
    // ReadRow relies on exactly four samples a pixel. At 1920 pixels and two bytes that is 15360
    // bytes; a longer row would run past row_ or the caller's line.
    if (png_get_rowbytes(png, info) != rowBytes) return false;
    pixelAspectRatio_ = GetPixelAspectRatio(png, info);
    row_.assign(rowBytes, 0);
    return true;
}

// The line must hold Width() * 4 floats in the float format, else Width() * 4 bytes, which libpng
// fills directly. Float rows pass through row_ first, as the codes are narrower than the floats
// made from them.
void PNGRowReader::ReadRow(png_bytep line) {
    if (format_ != zel::kPixelFormat_BGRA_4444_32f) {
        png_read_row(structs_.png(), line, nullptr);
        return;
    }
    const int samples = Width() * 4;
    float* values = reinterpret_cast<float*>(line);
    png_read_row(structs_.png(), row_.data(), nullptr);
    if (bytesPerSample_ == 2) {
        // Codes are read in the machine's own byte order. Dividing by 65535, not 65536, makes the
        // largest code exactly 1.
        const auto* codes = reinterpret_cast<const std::uint16_t*>(row_.data());
        for (int i = 0; i < samples; ++i) values[i] = float(codes[i]) / 65535.0f;
    } else {
        for (int i = 0; i < samples; ++i) values[i] = float(row_[std::size_t(i)]) / 255.0f;
    }
}

void PNGRowReader::ReadRows(float* rows, std::size_t floatsPerRow, int count) {
    for (int r = 0; r < count; ++r, rows += floatsPerRow) ReadRow(reinterpret_cast<png_bytep>(rows));
}

// libpng delivers rows top first whatever the pointers are, so their order alone decides where
// each row lands.
void PNGRowReader::ReadLines(const std::vector<png_bytep>& lines) {
    for (png_bytep line : lines) ReadRow(line);
}

void PNGRowReader::Finish() { png_read_end(structs_.png(), structs_.info()); }

bool PNGRowWriter::Open(int width, int height, const zel::PixelAspectRatio& pixelAspectRatio,
                        const zel::ColorSpace& colorSpace, bool alpha, const PNGEncodeOptions& options) {
    if (!structs_.ok()) return false;
    width_ = width;
    bitDepth_ = options.bitDepth == PNGBitDepth::k16 ? 16 : 8;
    alpha_ = alpha;
    output_ = zel::RecycledMemory::Create(0);
    // Grown as libpng writes: the compressed file is what is kept.
    constexpr std::size_t kFirstBlock = 1 << 20;
    if (!output_ || !output_->Allocate(kFirstBlock)) return false;
    // libpng keeps the raw pointer given below, so the sink has to live as long as the writer
    // does.
    sink_ = std::make_unique<MemorySink>(output_);
    png_structp png = structs_.png();
    png_set_write_fn(png, sink_.get(), WriteToSink, IgnorePNGFlush);
    if (options.compression != PNGCompression::kDefault) png_set_compression_level(png, int(options.compression));
    PNGEncodeOptions withoutLevel = options;
    // The level is not known yet. Left in, it would be written here as a chunk and again by
    // Finish.
    withoutLevel.contentLightLevel.reset();
    SetHeaderAndChunks(png, structs_.info(), width, height, pixelAspectRatio, colorSpace, bitDepth_, alpha,
                       withoutLevel);
    png_write_info(png, structs_.info());
    // One packed row: 1920 pixels of R G B at 16 bits take 1920 * 3 * 2 = 11520 bytes.
    row_.assign(std::size_t(width) * (alpha ? 4 : 3) * std::size_t(bitDepth_ / 8), 0);
    return true;
}

void PNGRowWriter::WriteRows(const float* rows, std::size_t floatsPerRow, int count) {
    // floatsPerRow may be more than width * 4; whatever pads the end of a row is stepped over.
    for (int r = 0; r < count; ++r, rows += floatsPerRow) {
        if (bitDepth_ == 16) {
            SixteenBitRow(rows, width_, alpha_, row_.data());
        } else {
            EightBitRow(rows, width_, alpha_, row_.data());
        }
        png_write_row(structs_.png(), row_.data());
    }
}

std::shared_ptr<zel::RecycledMemory> PNGRowWriter::Finish(const std::optional<PNGContentLightLevel>& level) {
    png_write_end(structs_.png(), structs_.info());
    png_write_flush(structs_.png());
    std::shared_ptr<zel::RecycledMemory> written = Written(sink_->output, *sink_);
    // Without a level the result still shares the sink's block; with one, the file is copied into
    // a new block that has room for the chunk.
    if (!written || !level) return written;
    // Length, type, data and CRC, as libpng would have written it.
    std::uint8_t chunk[kChunkFrameBytes + kContentLightLevelChunkBytes] = {0,   0,   0,   kContentLightLevelChunkBytes,
                                                                           'c', 'L', 'L', 'I'};
    // The layout is length at 0, type at 4, data at 8 and CRC at 16.
    PutContentLightLevel(*level, chunk + 8);
    // The CRC starts at the type, leaving out the length, as PNG defines it. The inner call yields
    // zlib's starting value.
    const uLong crc = crc32(crc32(0L, nullptr, 0), chunk + 4, 4 + kContentLightLevelChunkBytes);
    // Most significant byte first: the shifts are 24, 16, 8 and 0.
    for (int b = 0; b < 4; ++b) chunk[16 + b] = std::uint8_t(crc >> (24 - 8 * b));
    return WithChunkBeforeImageData(*written, chunk, sizeof chunk);
}

}  // namespace VF::png
