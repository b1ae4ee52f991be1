// SPDX-License-Identifier: BSD-3-Clause
// One CSC::ConvertAnyToAny conversion decided once, for callers that convert many frames or many
// pieces of one picture the same way: the checks, the equivalence test and the converter lookup
// run when it is made, not on every call. Its results are CSC::ConvertAnyToAny's frame overload's
// for the same arguments.
//
// What it decides when it is made: the options' checks, whether the colour spaces are equivalent,
// the converter (looked up or built, and kept: a converter the cache lets go meanwhile stays
// alive for it) and the debug-database switch "CSC.IsScenePreferredConversion". Each conversion
// reads the switch of the model converters' optimized path afresh, as CSC::ConvertFrame does.
//
// Const calls may run on any number of threads at once on one object.
#pragma once

#include <memory>

#include "CSC/ConvertAnyToAny.h"

namespace CSC {

class PreparedConversion {
public:
    // A row may be converted in pieces that each start a multiple of this many pixels after the
    // row's first (of any length, the last one running to the row's end): ConvertRowPiece gives
    // such pieces the results of the whole row.
    static constexpr int kRowPieceAlignment = 256;

    PreparedConversion(const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                       const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                       const zel::ColorManagementSettings& settings,
                       const ConversionOptions& options = ConversionOptions());
    ~PreparedConversion();
    PreparedConversion(const PreparedConversion&) = delete;
    PreparedConversion& operator=(const PreparedConversion&) = delete;

    // 0 when the conversion is ready (equivalent colour spaces included); else the result every
    // call gives, which CSC::ConvertAnyToAny gives for the same arguments (0x80000000,
    // kResultBadArgument, ...).
    int Result() const;

    // As CSC::ConvertAnyToAny's frame overload: the frame's pixels are taken to be in the source
    // format, and frame may refer to another frame afterwards, the one holding the result.
    int Convert(zel::InterfaceRef<zel::IVideoFrame>& frame) const;

    // Whether ConvertRowPiece converts: both formats are kPixelFormat_BGRA_4444_32f, the colour
    // spaces are not equivalent and the converter converts float rows in place (model to model).
    bool ConvertsRowPieces() const;
    // count float B G R A pixels of one row in place (16 bytes each), with the results Convert
    // gives them in a frame when they are a piece as kRowPieceAlignment says. 0, or
    // kResultBadArgument for null pixels, a count below 1 or a conversion that converts no pieces;
    // Result() when that is not 0.
    int ConvertRowPiece(float* pixels, int count) const;

private:
    struct State;
    std::unique_ptr<const State> state_;
};

}  // namespace CSC
