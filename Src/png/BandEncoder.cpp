// SPDX-License-Identifier: BSD-3-Clause
#include "png/BandEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "VideoFrameManipulators/FloatFrames.h"
#include "png/ColorChunks.h"
#include "png/Rows.h"
#include "renderer.h"

namespace VF::png {

namespace {

// Room kept before the file for the cLLI chunk, which is known only once every row has gone by.
constexpr std::size_t kLevelChunkBytes = 12 + kContentLightLevelChunkBytes;

}  // namespace

// The file as it grows: one block that realloc extends (in place where it can, so a large file is
// not held twice), its first bytes kept free for the cLLI chunk.
struct EncodedOutput {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    EncodedOutput() = default;
    EncodedOutput(const EncodedOutput&) = delete;
    EncodedOutput& operator=(const EncodedOutput&) = delete;
    ~EncodedOutput() { std::free(data); }

    void Append(const void* bytes, std::size_t count) {
        if (count > capacity - size) {
            if (count > SIZE_MAX / 2 - size) throw std::bad_alloc();
            const std::size_t wanted = std::max({capacity * 2, size + count, std::size_t(64) << 10});
            void* grown = std::realloc(data, wanted);
            if (!grown) throw std::bad_alloc();
            data = static_cast<std::uint8_t*>(grown);
            capacity = wanted;
        }
        std::memcpy(data + size, bytes, count);
        size += count;
    }

    // The bytes from offset on as a block that owns them.
    std::shared_ptr<zel::RecycledMemory> Release(std::size_t offset) {
        std::shared_ptr<zel::RecycledMemory> block = zel::RecycledMemory::Create(0);
        if (!block || offset >= size) return nullptr;
        std::shared_ptr<const void> owner(data, std::free);
        block->AttachToExternalBuffer(owner, data + offset, size - offset);
        data = nullptr;
        size = capacity = 0;
        return block;
    }
};

namespace {

void WriteToOutput(png_structp png, png_bytep data, std::size_t count) {
    static_cast<EncodedOutput*>(png_get_io_ptr(png))->Append(data, count);
}

}  // namespace

PNGBandEncoder::PNGBandEncoder() : structs_(Direction::kWrite), output_(std::make_unique<EncodedOutput>()) {}

PNGBandEncoder::~PNGBandEncoder() = default;

void PNGBandEncoder::WritePrefix(png_structp png, png_infop info,
                                 const std::optional<PNGContentLightLevel>& level) const {
    // As CompressPNG: libpng's level for its own deflate, set before anything is written.
    if (!options_.parallelDeflate && options_.compression != PNGCompression::kDefault)
        png_set_compression_level(png, int(options_.compression));
    PNGEncodeOptions chunks = options_;
    chunks.contentLightLevel = level;
    SetHeaderAndChunks(png, info, width_, height_, pixelAspectRatio_, colorSpace_,
                       options_.bitDepth == PNGBitDepth::k16 ? 16 : 8, alpha_, chunks);
    png_write_info(png, info);
}

bool PNGBandEncoder::Open(int width, int height, const zel::PixelAspectRatio& pixelAspectRatio,
                          const zel::ColorSpace& colorSpace, bool alpha, const PNGEncodeOptions& options) {
    if (!structs_.ok()) return false;
    width_ = width;
    height_ = height;
    pixelAspectRatio_ = pixelAspectRatio;
    colorSpace_ = colorSpace;
    alpha_ = alpha;
    options_ = options;
    const std::uint8_t gap[kLevelChunkBytes] = {};
    output_->Append(gap, sizeof gap);
    png_set_write_fn(structs_.png(), output_.get(), WriteToOutput, IgnorePNGFlush);
    WritePrefix(structs_.png(), structs_.info(), std::nullopt);
    prefixEnd_ = output_->size;
    const std::size_t bytesPerPixel = std::size_t(alpha ? 4 : 3) * (options.bitDepth == PNGBitDepth::k16 ? 2 : 1);
    row_.assign(std::size_t(width) * bytesPerPixel, 0);
    if (options.parallelDeflate) {
        DeflateSettings settings;
        settings.level = int(options.compression);
        settings.bandRows = options.deflateBandRows;
        settings.threads = options.deflateThreads;
        deflate_ = std::make_unique<DeflateStream>(
            width, height, row_.size(), bytesPerPixel, settings,
            [this](const std::uint8_t* data, std::size_t size) { WriteImageData(data, size); });
    }
    return true;
}

// The stream in IDAT chunks of kIDATChunkBytes, as CompressPNG's parallel path cuts it.
void PNGBandEncoder::WriteImageData(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t taken = std::min(size, kIDATChunkBytes - idat_.size());
        idat_.insert(idat_.end(), data, data + taken);
        data += taken;
        size -= taken;
        if (idat_.size() == kIDATChunkBytes) {
            png_write_chunk(structs_.png(), reinterpret_cast<png_const_bytep>("IDAT"), idat_.data(), idat_.size());
            idat_.clear();
        }
    }
}

bool PNGBandEncoder::WriteBand(const zel::InterfaceRef<zel::IVideoFrame>& band) {
    const bool sixteen = options_.bitDepth == PNGBitDepth::k16;
    const zel::InterfaceRef<zel::IVideoFrame> samples = sixteen ? FloatFrameOf(band) : CopyToARGB(band);
    if (samples.empty() || samples->GetBounds().width != width_) return false;
    const auto memory = samples.Query<zel::IVideoFrameMemoryAccess>();
    const auto pixels2D = samples.Query<zel::IVideoFrame2DPixelMemoryAccess>();
    if (memory.empty() || pixels2D.empty()) return false;
    const std::vector<png_bytep> lines =
        PictureRows(memory->GetBaseAddress(), pixels2D->GetRowBytes(), samples->GetBounds().height,
                    sixteen ? kIRFormat_BGRA_32f : kIRFormat_ARGB_8u);
    const RowPacker pack =
        sixteen ? (alpha_ ? SixteenBitRowWithAlpha : SixteenBitRowWithoutAlpha) : (alpha_ ? PackRGBA : PackRGB);
    for (png_bytep line : lines) {
        pack(line, width_, row_.data());
        if (deflate_) {
            deflate_->AddRow(row_.data());
        } else {
            png_write_row(structs_.png(), row_.data());
        }
    }
    return true;
}

std::shared_ptr<zel::RecycledMemory> PNGBandEncoder::Finish(const std::optional<PNGContentLightLevel>& level) {
    png_structp png = structs_.png();
    if (deflate_) {
        deflate_->Finish();
        if (!idat_.empty()) png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), idat_.data(), idat_.size());
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    } else {
        png_write_end(png, structs_.info());
    }
    png_write_flush(png);
    if (!level) return output_->Release(kLevelChunkBytes);
    // Everything before the image data again, now with the level: libpng puts cLLI among the other
    // chunks, and the new start fills the room kept for it.
    EncodedOutput prefix;
    LibpngStructs structs(Direction::kWrite);
    if (!structs.ok()) return nullptr;
    png_set_write_fn(structs.png(), &prefix, WriteToOutput, IgnorePNGFlush);
    WritePrefix(structs.png(), structs.info(), level);
    png_write_flush(structs.png());
    if (prefix.size != prefixEnd_) return nullptr;
    std::memcpy(output_->data, prefix.data, prefix.size);
    return output_->Release(0);
}

}  // namespace VF::png
