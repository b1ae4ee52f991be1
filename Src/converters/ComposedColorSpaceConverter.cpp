// SPDX-License-Identifier: BSD-3-Clause
#include "converters/ComposedColorSpaceConverter.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "converters/ModelBridgeSide.h"
#include "converters/TransientBuffer.h"
#include "frames/FrameMemory.h"
#include "rows/DecodeMatrixEncode.h"
#include "rows/ToneMapSteps.h"
#include "krow.h"
#include "renderer.h"

namespace CSC {
namespace {

// What a conversion answers for a processor that could not be built.
int ProcessorFailure(int status) {
    switch (status) {
        case ocioprovider::kOCIOErrorNoInterchange:
            return kResultNoOCIOInterchange;
        case ocioprovider::kOCIOErrorNoDisplayView:
            return kResultNoOCIODisplayView;
        default:
            return kResultProviderFailed;
    }
}

// Samples of the OpenColorIO and engine kinds are worked on as float B G R A: in place when they
// already are, else in a frame of the destination's interleaved float format (or float B G R A).
workingframes::WorkingFramePlan BgraWorkingFrame(zel::PixelFormat source, zel::PixelFormat destination) {
    if (source == zel::kPixelFormat_BGRA_4444_32f) return {true, source, 0, 0};
    return {false, workingframes::WorkingFormatFor(destination), IR_ZELPixelFormatToIRPixelFormat(source),
            kIRFormat_BGRA_32f};
}

// The engine transform between an ICC colour space and the engine's XYZ D65 profile; empty when
// either profile is missing or the two cannot be joined.
KROW::TransformHandle EngineTransform(const zel::ColorSpace& icc, bool toXYZ) {
    const KROW::ProfileHandle profile = KROW::GetKROProfileFromColorSpace(icc);
    const KROW::ProfileHandle xyz = KROW::GetXYZD65KROProfile();
    if (!profile || !xyz) return nullptr;
    return toXYZ ? KROW::GetKROTransform(profile, xyz) : KROW::GetKROTransform(xyz, profile);
}

// The alignment a format's samples need: floats and 16-bit samples are read as such.
std::uintptr_t SampleAlignment(zel::PixelFormat format) {
    switch (zel::pixelprops::Depth(format.properties)) {
        case zel::pixelprops::kDepth32f:
            return 4;
        case zel::pixelprops::kDepth15u:
        case zel::pixelprops::kDepth16:
            return 2;
        default:
            return 1;
    }
}
bool Aligned(const void* rows, std::ptrdiff_t step, zel::PixelFormat format) {
    const std::uintptr_t alignment = SampleAlignment(format);
    return reinterpret_cast<std::uintptr_t>(rows) % alignment == 0 && std::uintptr_t(std::abs(step)) % alignment == 0;
}

// The bytes a caller's rows span, from the lowest address to past the highest.
struct Extent {
    const unsigned char* start;
    const unsigned char* end;
};
Extent ExtentOf(const void* firstRow, std::ptrdiff_t step, std::int64_t lineBytes, int rows) {
    const auto* first = static_cast<const unsigned char*>(firstRow);
    const std::ptrdiff_t span = step * (rows - 1);
    const unsigned char* start = span < 0 ? first + span : first;
    return {start, start + (span < 0 ? -span : span) + lineBytes};
}

}  // namespace

ComposedColorSpaceConverter::ComposedColorSpaceConverter(const ConversionRequest& request)
    : ColorSpaceConverterBase(request) {
    const bool sourceModel = sourceColorSpace.IsModel(), destinationModel = destinationColorSpace.IsModel();
    working_ = sourceModel ? workingframes::ModelWorkingFrame(sourcePixelFormat, destinationPixelFormat)
                           : BgraWorkingFrame(sourcePixelFormat, destinationPixelFormat);
    result_ = destinationModel ? workingframes::ModelResultFrame(working_.format, destinationPixelFormat)
                               : workingframes::BgraResultFrame(working_.format, destinationPixelFormat);
    sourceLayout_ = sourceModel ? workingframes::LayoutCode(sourcePixelFormat) : kIRFormat_BGRA_32f;
    resultLayout_ = destinationModel ? workingframes::LayoutCode(destinationPixelFormat) : kIRFormat_BGRA_32f;

    if (sourceColorSpace.IsOCIO() || destinationColorSpace.IsOCIO())
        ComposeWithOCIO(request);
    else
        ComposeModelAndEngine(request);
    if (failure_ == 0) state = kConverterReady;
}

void ComposedColorSpaceConverter::ComposeWithOCIO(const ConversionRequest& request) {
    const zel::InterfaceRef<IOCIOAPIProvider> provider = CreateOCIOAPIProvider();
    if (!provider) {
        failure_ = kResultNotAvailable;
        return;
    }
    // The OpenColorIO side's processor: to the destination itself when both are OpenColorIO
    // colour spaces, else to (or from) the configuration's XYZ D65.
    OCIOProcessorRequest processing;
    processing.source = sourceColorSpace;
    processing.destination = destinationColorSpace;
    processing.sourceIsInterchange = !sourceColorSpace.IsOCIO();
    processing.destinationIsInterchange = !destinationColorSpace.IsOCIO();
    processing.display = request.options.ocioDisplay;
    processing.view = request.options.ocioView;
    const OCIOProcessor processor = provider->CreateProcessor(processing);
    if (processor.status() != 0) {
        failure_ = ProcessorFailure(processor.status());
        return;
    }

    if (sourceColorSpace.IsModel()) {
        const ModelBridgeSide side = ModelSourceSide(request);
        if (!side.ready) return;
        RowPlan plan = side.beforeCurve;
        plan.Append(DecodeMatrixEncodePlan(side.linear.get(), side.matrix, nullptr));
        stages_.push_back(std::make_shared<RowsStage>(std::move(plan)));
    } else if (sourceColorSpace.IsICC()) {
        KROW::TransformHandle transform = EngineTransform(sourceColorSpace, true);
        if (!transform) return;
        stages_.push_back(std::make_shared<EngineStage>(std::move(transform)));
    }
    stages_.push_back(std::make_shared<OCIOStage>(processor));
    if (destinationColorSpace.IsModel()) {
        const ModelBridgeSide side = ModelDestinationSide(request);
        if (!side.ready) return;
        stages_.push_back(std::make_shared<RowsStage>(DecodeMatrixEncodePlan(nullptr, side.matrix, side.linear.get())));
    } else if (destinationColorSpace.IsICC()) {
        KROW::TransformHandle transform = EngineTransform(destinationColorSpace, false);
        if (!transform) return;
        stages_.push_back(std::make_shared<EngineStage>(std::move(transform)));
    }
    failure_ = 0;
}

void ComposedColorSpaceConverter::ComposeModelAndEngine(const ConversionRequest& request) {
    // Only a tone-mapped model source comes here: to a model colour space (one plan of rows, the
    // two matrices as one) or to an ICC one (the rows into XYZ, then the engine).
    const ModelBridgeSide source = ModelSourceSide(request);
    if (!source.ready) return;
    RowPlan plan = source.beforeCurve;
    if (destinationColorSpace.IsModel()) {
        const ModelBridgeSide destination = ModelDestinationSide(request);
        if (!destination.ready) return;
        const IR::CSMatrix matrix = destination.matrix * source.matrix;
        const LinearConverter* encode = destination.linear.get();
        if (destination.clips && (destinationPixelFormat.properties & zel::pixelprops::kYUV)) {
            // Clipped in linear light: the encoding ends in Y'CbCr.
            plan.Append(DecodeMatrixEncodePlan(source.linear.get(), matrix, nullptr));
            plan.Add<GamutClipStep>(destination.clipLow, destination.clipHigh);
            if (encode) plan.Append(encode->Steps());
        } else {
            // R'G'B' clipped as codes, the same as clipping the light under a rising curve; the
            // decode, matrix and encode stay one pass.
            plan.Append(DecodeMatrixEncodePlan(source.linear.get(), matrix, encode));
            if (destination.clips) plan.Add<GamutClipStep>(destination.codedClipLow, destination.codedClipHigh);
        }
        stages_.push_back(std::make_shared<RowsStage>(std::move(plan)));
    } else if (destinationColorSpace.IsICC()) {
        KROW::TransformHandle transform = EngineTransform(destinationColorSpace, false);
        if (!transform) return;
        plan.Append(DecodeMatrixEncodePlan(source.linear.get(), source.matrix, nullptr));
        stages_.push_back(std::make_shared<RowsStage>(std::move(plan)));
        stages_.push_back(std::make_shared<EngineStage>(std::move(transform)));
    } else {
        return;
    }
    failure_ = 0;
}

int ComposedColorSpaceConverter::RunStages(const workingframes::FrameMemory& memory, int width, int height) const {
    for (const auto& stage : stages_) {
        const int result = stage->Run(memory, width, height);
        if (result != 0) return result;
    }
    return 0;
}

int ComposedColorSpaceConverter::ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, const zel::Guid*) {
    if (failure_ != 0) return failure_;
    const workingframes::FrameShape shape = workingframes::ShapeOf(frame);
    workingframes::FrameMemory memory;
    if (!workingframes::MemoryOf(frame, sourcePixelFormat, shape, memory)) return kResultBadArgument;

    zel::InterfaceRef<zel::IVideoFrame> working;
    const int opened = workingframes::OpenWorkingFrame(working_, frame, shape, destinationColorSpace, working, memory);
    if (opened != 0) return opened;
    const int converted = RunStages(memory, shape.width, shape.height);
    if (converted != 0) return converted;
    const int closed = workingframes::CloseIntoResult(result_, memory, shape, destinationColorSpace, working);
    if (closed != 0) return closed;
    frame = working;
    return 0;
}

int ComposedColorSpaceConverter::ConvertBuffers(void* source, int sourceRowBytes, void* destination,
                                                int destinationRowBytes, int width, int height, const zel::Guid*) {
    if (failure_ != 0) return failure_;
    if (!source || !destination || width < 0 || height < 0) return kResultBadArgument;
    if (width == 0 || height == 0) return 0;
    // Row bytes as every converter takes a caller's buffer: 0 for packed rows, negative for rows
    // that run to lower addresses.
    const std::int64_t sourceLine = zel::UncompressedPixelFormatRowBytes(sourcePixelFormat, width);
    const std::int64_t destinationLine = zel::UncompressedPixelFormatRowBytes(destinationPixelFormat, width);
    std::ptrdiff_t sourceStep = 0, destinationStep = 0;
    if (!VF::BufferRowStep(sourceRowBytes, sourceLine, height, sourceStep) ||
        !VF::BufferRowStep(destinationRowBytes, destinationLine, height, destinationStep) ||
        std::abs(sourceStep) > INT_MAX || std::abs(destinationStep) > INT_MAX ||
        !Aligned(source, sourceStep, sourcePixelFormat) ||
        !Aligned(destination, destinationStep, destinationPixelFormat))
        return kResultBadArgument;

    // One float format on both sides, rows running upward: the destination is the working buffer,
    // holding the source's pixels first (unless it is the source itself).
    const Extent from = ExtentOf(source, sourceStep, sourceLine, height);
    const Extent to = ExtentOf(destination, destinationStep, destinationLine, height);
    const bool same = source == destination && sourceStep == destinationStep;
    const bool apart = from.end <= to.start || to.end <= from.start;
    if (working_.inPlace && result_.workingIsResult && destinationStep > 0 && (same || apart)) {
        auto* rows = static_cast<unsigned char*>(destination);
        if (!same)
            for (int y = 0; y < height; ++y)
                std::memcpy(rows + destinationStep * y, static_cast<const unsigned char*>(source) + sourceStep * y,
                            std::size_t(sourceLine));
        return RunStages({rows, int(destinationStep)}, width, height);
    }

    // Otherwise through a float buffer of the working samples, which the renderer fills from the
    // source (wholly, before the destination is written) and empties into the destination.
    TransientBuffer buffer;
    if (buffer.Allocate(kIRFormat_BGRA_32f, width, height) != 0) return kResultProviderFailed;
    const workingframes::FrameMemory memory{static_cast<unsigned char*>(buffer.pixels()), buffer.rowBytes()};
    if (IR_Convert(source, int(sourceStep), IR_ZELPixelFormatToIRPixelFormat(sourcePixelFormat), memory.base,
                   memory.rowBytes, sourceLayout_, width, height, kIRConvertFlags) != 0)
        return kResultProviderFailed;
    const int converted = RunStages(memory, width, height);
    if (converted != 0) return converted;
    if (IR_Convert(memory.base, memory.rowBytes, resultLayout_, destination, int(destinationStep),
                   IR_ZELPixelFormatToIRPixelFormat(destinationPixelFormat), width, height, kIRConvertFlags) != 0)
        return kResultProviderFailed;
    return 0;
}

}  // namespace CSC
