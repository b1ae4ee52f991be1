// SPDX-License-Identifier: BSD-3-Clause
// One conversion of float B G R A working pixels between two colour spaces, decided once.
#pragma once

#include <cstdint>
#include <string>

#include "CSC/CSC.h"

namespace csc_python {

class PixelConversion {
public:
    PixelConversion(const zel::ColorSpace& from, const zel::ColorSpace& to,
                    const zel::ColorManagementSettings& settings);

    // Converts rows of pixels in place: 0, or the library's result. Equivalent colour spaces leave
    // the pixels as they are.
    int ConvertRows(float* pixels, int width, int rows, int rowBytes) const;

    // Throws the ConversionError failure of a result ConvertRows gave.
    [[noreturn]] void Fail(int result) const;

    const zel::ColorSpace& from() const { return from_; }
    const zel::ColorSpace& to() const { return to_; }

private:
    zel::ColorSpace from_;
    zel::ColorSpace to_;
    zel::ColorManagementSettings settings_;
    bool equivalent_;
};

}  // namespace csc_python
