// Owners of libpng's read and write structures: created with our handlers, destroyed on every way
// out, exceptions included. A missing structure leaves the owner empty (see ok()).
#pragma once

#include <png.h>

#include "png/PNGErrors.h"

namespace VF::png {

class ReadStructs {
public:
    ReadStructs()
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPNGException, IgnorePNGWarning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {}
    ~ReadStructs() { png_destroy_read_struct(&png_, &info_, nullptr); }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;

    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

class WriteStructs {
public:
    WriteStructs()
        : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPNGException, IgnorePNGWarning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {}
    ~WriteStructs() { png_destroy_write_struct(&png_, &info_); }
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;

    bool ok() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

}  // namespace VF::png
