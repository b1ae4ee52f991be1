// SPDX-License-Identifier: BSD-3-Clause
// CSC::ConvertAnyToAny's preparation run once, its outcome and the converter kept for the calls.
#include "CSC/PreparedConversion.h"

#include "ResultCodes.h"
#include "conversion/AnyToAnyPreparation.h"
#include "conversion/ReadingEpochs.h"

namespace CSC {

// Runs the options check and converter lookup once, in the constructor, and keeps the outcome in a
// State that the const methods only read. Convert and ConvertRowPiece test the result first, so a
// failed preparation gives the same code on each call. A success holds either the equivalent flag
// and no converter, or a converter and no flag.
struct PreparedConversion::State {
    zel::PixelFormat sourceFormat;
    zel::ColorSpace destinationColorSpace;
    zel::PixelFormat destinationFormat;
    // Stays a failure unless a branch of the constructor replaces it.
    int result = kResultFailure;
    bool equivalent = false;
    // Shared with the cache, so that an eviction cannot take it away.
    ConverterHandle converter;
    zel::Guid key;
    // False for an equivalent pair too, so ConvertRowPiece refuses a pair that Convert accepts.
    bool convertsRowPieces = false;
};

PreparedConversion::PreparedConversion(const zel::ColorSpace& sourceColorSpace, zel::PixelFormat sourceFormat,
                                       const zel::ColorSpace& destinationColorSpace, zel::PixelFormat destinationFormat,
                                       const zel::ColorManagementSettings& settings, const ConversionOptions& options) {
    auto state = std::make_unique<State>();
    state->sourceFormat = sourceFormat;
    state->destinationColorSpace = destinationColorSpace;
    state->destinationFormat = destinationFormat;
    if (!OptionsFit(options, sourceColorSpace)) {
        state->result = kResultBadArgument;
    } else {
        // The cache's handle is valid while the reading lives; the copy keeps the converter after.
        const epochs::Reading reading;
        const ConverterHandle* cached = nullptr;
        switch (PrepareAnyToAny(sourceColorSpace, sourceFormat, destinationColorSpace, destinationFormat, settings,
                                options, cached, state->key)) {
            case Preparation::kEquivalent:
                state->equivalent = true;
                state->result = kResultSuccess;
                break;
            case Preparation::kLookedUp:
                // Null pointer and empty handle both mean no converter, and leave kResultFailure.
                if (cached && *cached) {
                    state->converter = *cached;
                    // Says only that a converter exists: a ComposedColorSpaceConverter with
                    // failure_ set also gets here, and returns that code from Convert.
                    state->result = kResultSuccess;
                    state->convertsRowPieces = state->converter->ConvertsRowPieces();
                }
                break;
            // A refusal and a host without conversion both end here and keep kResultFailure.
            default:
                break;
        }
    }
    state_ = std::move(state);
}

PreparedConversion::~PreparedConversion() = default;

int PreparedConversion::Result() const { return state_->result; }

int PreparedConversion::Convert(zel::InterfaceRef<zel::IVideoFrame>& frame) const {
    const State& state = *state_;
    if (state.result != kResultSuccess) return state.result;
    // Has to come before the converter is used, which is empty for an equivalent pair.
    if (state.equivalent)
        return ChangeFrameFormat(frame, state.sourceFormat, state.destinationColorSpace, state.destinationFormat);
    return state.converter->ConvertVideoFrame(frame, &state.key);
}

bool PreparedConversion::ConvertsRowPieces() const { return state_->convertsRowPieces; }

int PreparedConversion::ConvertRowPiece(float* pixels, int count) const {
    const State& state = *state_;
    if (state.result != kResultSuccess) return state.result;
    // The flag also guards the empty converter of an equivalent pair. A count of 0 is a bad
    // argument, not an empty success.
    if (!state.convertsRowPieces || !pixels || count < 1) return kResultBadArgument;
    return state.converter->ConvertRowPiece(pixels, count);
}

}  // namespace CSC
