// SPDX-License-Identifier: BSD-3-Clause
// The codec's glue to libpng: its structures and handlers, where it writes and reads, and the row
// pointers it works through.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zelcore.h"

namespace VF::png {

// libpng's handlers for both directions: errors leave libpng as a VF::PNGException (so the
// structures are released by their owners on the way out), warnings and flushes do nothing.
[[noreturn]] void ThrowPNGException(png_structp png, png_const_charp message);
void IgnorePNGWarning(png_structp png, png_const_charp message);
void IgnorePNGFlush(png_structp png);

enum class Direction { kRead, kWrite };

// Owner of libpng's structures for one direction: created with our handlers, destroyed on every
// way out, exceptions included. A missing structure leaves the owner empty (see ok()).
class LibpngStructs {
public:
    explicit LibpngStructs(Direction direction)
        : direction_(direction),
          png_(direction == Direction::kRead
                   ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPNGException, IgnorePNGWarning)
                   : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPNGException, IgnorePNGWarning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {}
    ~LibpngStructs() {
        if (direction_ == Direction::kRead) {
            png_destroy_read_struct(&png_, &info_, nullptr);
        } else {
            png_destroy_write_struct(&png_, &info_);
        }
    }
    LibpngStructs(const LibpngStructs&) = delete;
    LibpngStructs& operator=(const LibpngStructs&) = delete;

    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    Direction direction_;
    png_structp png_;
    png_infop info_;
};

// Where libpng writes while encoding: a block that starts at the size of the frame being encoded
// and grows by twice each write that does not fit.
struct MemorySink {
    explicit MemorySink(std::shared_ptr<zel::RecycledMemory>& block) : output(block) {}

    std::size_t written = 0;
    std::shared_ptr<zel::RecycledMemory>& output;
};

// libpng's write callback; its pointer is the MemorySink. A block that cannot grow throws
// std::bad_alloc.
void WriteToSink(png_structp png, png_bytep data, std::size_t count);

// Where libpng reads from while decoding: the input block, from just after the signature.
struct ReadSource {
    std::shared_ptr<const zel::RecycledMemory> input;
    std::size_t position = 0;
};

// When the input is a PNG (more than the 8-byte signature, and that signature first), points
// libpng's reads at it past the signature and returns true; else false, leaving libpng as it was.
bool StartReading(png_structp png, ReadSource& source);

// libpng's read callback; its pointer is the ReadSource. Input that ends before count bytes throws
// VF::PNGException and moves nothing.
void ReadFromSource(png_structp png, png_bytep destination, std::size_t count);

// The row pointers libpng reads or writes through, in picture order (top row first). Pointing
// them at the frame's memory lines bottom-up puts every row where a bottom-up frame keeps it, so
// no pass turns the frame over before encoding or after decoding. renderFormat is the frame's
// renderer format; IR_IsOriginBottomLeft decides the order.
std::vector<png_bytep> PictureRows(void* baseAddress, std::int32_t rowBytes, int height, int renderFormat);

}  // namespace VF::png
