// SPDX-License-Identifier: BSD-3-Clause
#include "png/LibpngGlue.h"

#include <cstring>
#include <new>

#include "VF/PNG.h"
#include "renderer.h"

namespace VF {

PNGException::PNGException() : zel::zel_exception("libpng had an error.", kPNGExceptionCode) {}

namespace png {

namespace {
constexpr std::size_t kSignatureBytes = 8;
}  // namespace

// libpng requires that its error handler does not return; the throw unwinds through libpng to the
// codec's callers.
void ThrowPNGException(png_structp, png_const_charp) { throw PNGException(); }

void IgnorePNGWarning(png_structp, png_const_charp) {}

// Given no flush function, libpng would fall back on its stdio one and take the sink for a FILE.
void IgnorePNGFlush(png_structp) {}

void WriteToSink(png_structp png, png_bytep data, std::size_t count) {
    auto& sink = *static_cast<MemorySink*>(png_get_io_ptr(png));
    const std::size_t size = sink.output->size();
    // written never exceeds size, so the subtraction cannot wrap. With size 100, 90 written and 50
    // coming, 50 > 10 asks for a block of 100 + 2 * 50 = 200; the check below keeps that sum from
    // overflowing.
    if (count > size - sink.written) {
        if (count > (SIZE_MAX - size) / 2) throw std::bad_alloc();
        std::shared_ptr<zel::RecycledMemory> grown = zel::RecycledMemory::Create(0);
        if (!grown || !grown->Allocate(size + 2 * count)) throw std::bad_alloc();
        // Only the written bytes matter; the rest of both blocks is zero.
        if (sink.written > 0) std::memcpy(grown->data(), sink.output->data(), sink.written);
        sink.output = std::move(grown);
    }
    std::memcpy(sink.output->data() + sink.written, data, count);
    sink.written += count;
}

bool StartReading(png_structp png, ReadSource& source) {
    const std::shared_ptr<const zel::RecycledMemory>& input = source.input;
    if (!input || !input->data() || input->size() <= kSignatureBytes ||
        png_sig_cmp(input->data(), 0, kSignatureBytes) != 0) {
        return false;
    }
    // The position and png_set_sig_bytes must agree: libpng is told the signature is already
    // consumed and reads on from byte 8. It also keeps the address of source, which must outlive
    // the reading.
    source.position = kSignatureBytes;
    png_set_read_fn(png, &source, ReadFromSource);
    png_set_sig_bytes(png, int(kSignatureBytes));
    return true;
}

void ReadFromSource(png_structp png, png_bytep destination, std::size_t count) {
    auto& source = *static_cast<ReadSource*>(png_get_io_ptr(png));
    const std::size_t size = source.input->size();
    // Written so that it cannot wrap: position never exceeds size.
    if (count > size - source.position) throw PNGException();
    std::memcpy(destination, source.input->data() + source.position, count);
    source.position += count;
}

std::vector<png_bytep> PictureRows(void* baseAddress, std::int32_t rowBytes, int height, int renderFormat) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const bool bottomUp = IR_IsOriginBottomLeft(renderFormat);
    auto* base = static_cast<png_bytep>(baseAddress);
    for (int row = 0; row < height; ++row) {
        const int line = bottomUp ? height - 1 - row : row;
        rows[std::size_t(row)] = base + std::ptrdiff_t(line) * rowBytes;
    }
    return rows;
}

}  // namespace png
}  // namespace VF
