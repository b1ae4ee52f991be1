// Owner of libpng's structures for one direction: created with our handlers, destroyed on every
// way out, exceptions included. A missing structure leaves the owner empty (see ok()).
#pragma once

#include <png.h>

#include "png/PNGErrors.h"

namespace VF::png {

enum class Direction { kRead, kWrite };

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

}  // namespace VF::png
