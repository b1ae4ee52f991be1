// SPDX-License-Identifier: BSD-3-Clause
// One conversion of float B G R A frames between two colour spaces of any kinds, with its options,
// decided once (the library's prepared conversion). Frames or the pieces of rows the library
// converts as it converts frames, not raw buffers: the frame entry points take the library's
// fastest paths, which the csc tool's conversions take too, so both give the same results.
#pragma once

#include "CSC/CSC.h"
#include "CSC/ConvertAnyToAny.h"
#include "CSC/PreparedConversion.h"
#include "pixel_frames.h"

namespace csc_python {

class PixelConversion {
public:
    PixelConversion(const zel::ColorSpace& from, const zel::ColorSpace& to,
                    const zel::ColorManagementSettings& settings,
                    const CSC::ConversionOptions& options = CSC::ConversionOptions());

    // A float B G R A frame of width x height pixels to fill and convert: one this thread keeps
    // from call to call for the sizes it meets most, since a frame of band size made and freed on
    // every call would have its memory mapped and faulted in every time.
    static Frame BandFrame(int width, int height);

    // Converts the frame's pixels: 0, or the library's result. frame may be made to refer to the
    // frame holding the result, which is checked to be one of the same size and format.
    int Convert(Frame& frame) const;

    // Whether ConvertRowPiece converts; pieces of rows as CSC::PreparedConversion takes them.
    bool ConvertsRowPieces() const { return prepared_.ConvertsRowPieces(); }
    int ConvertRowPiece(float* bgra, int count) const { return prepared_.ConvertRowPiece(bgra, count); }

    // Throws the ConversionError failure of a result Convert gave.
    [[noreturn]] void Fail(int result) const;

private:
    zel::ColorSpace from_;
    zel::ColorSpace to_;
    CSC::PreparedConversion prepared_;
};

}  // namespace csc_python
