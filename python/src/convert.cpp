// SPDX-License-Identifier: BSD-3-Clause
// csc.convert: pixel arrays from one colour space to another.
#include <algorithm>
#include <string>

#include "bindings.h"
#include "call_arguments.h"
#include "color_space_value.h"
#include "failure.h"
#include "pixel_arrays.h"
#include "pixel_conversion.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// Rows are converted in bands of about this many pixels: the band's working pixels stay in the
// processor's cache between reading the array, converting and writing the result.
constexpr int kBandPixels = 1 << 18;

// Converts source into destination band by band, for conversions that take whole frames only; 0,
// or the library's result for the first band that fails (the bands before it are written). Row
// order within a band is the array's: the conversion does not look at it.
int ConvertBands(const PixelConversion& conversion, const PixelArray& source, const PixelArray& destination) {
    const RowCodec reader(source), writer(destination);
    const int bandRows = std::max(1, std::min(source.height, kBandPixels / source.width));
    Frame band = PixelConversion::BandFrame(source.width, bandRows);
    for (int top = 0; top < source.height; top += bandRows) {
        const int rows = std::min(bandRows, source.height - top);
        if (rows != bandRows) band = PixelConversion::BandFrame(source.width, rows);
        const FramePixels in = PixelsOf(band);
        for (int row = 0; row < rows; ++row) reader.Load(top + row, in.Line(row));
        Frame converted = band;
        const int result = conversion.Convert(converted);
        if (result != 0) return result;
        const FramePixels out = PixelsOf(converted);
        for (int row = 0; row < rows; ++row) writer.Store(out.Line(row), top + row);
    }
    return 0;
}

// Pieces of rows for conversions that take them: 8 KB of working pixels and the 6 KB of float R G B
// they come from stay in the first-level cache. Measured (1080p float R G B): pieces of 512 pixels
// 1.35-1.42 times CSC::ConvertFrame, 768 1.52-1.56, 1024 1.47-1.57, whole rows 1.47-1.60.
constexpr int kPiecePixels = 2 * CSC::PreparedConversion::kRowPieceAlignment;

// Converts source into destination a piece of a row at a time, through working pixels that stay
// in the first-level cache: beyond the conversion, the array costs one read and one write of its
// own samples, where a band of working pixels is also written and read back through the outer
// caches. 0, or the library's result for the first piece that fails (the pieces before it are
// written).
int ConvertPieces(const PixelConversion& conversion, const PixelArray& source, const PixelArray& destination) {
    alignas(64) float piece[4 * kPiecePixels];
    const RowCodec reader(source), writer(destination);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; x += kPiecePixels) {
            const int count = std::min(kPiecePixels, source.width - x);
            reader.Load(y, x, count, piece);
            const int result = conversion.ConvertRowPiece(piece, count);
            if (result != 0) return result;
            writer.Store(piece, y, x, count);
        }
    }
    return 0;
}

// The array results go into: out, checked against the input, or a new one.
// The sample type of the result: the input's own for integers and float32 for floats, or float32
// when asked for (integer input converted without rounding to its codes).
SampleType ResultTypeArgument(const PixelArray& source, const py::object& dtype) {
    const SampleType type = ResultType(source.type);
    if (dtype.is_none()) return type;
    const py::dtype asked = py::dtype::from_args(dtype);
    if (asked.is(DTypeOf(type)) || asked.equal(DTypeOf(type))) return type;
    if (asked.equal(DTypeOf(SampleType::kFloat32))) return SampleType::kFloat32;
    throw Failure(FailureKind::kArrayError, std::string("dtype is float32 or ") + NameOf(type) + " for " +
                                                NameOf(source.type) + " pixels, not " +
                                                py::str(static_cast<const py::handle&>(asked)).cast<std::string>());
}

py::array Destination(const PixelArray& source, const py::object& out, SampleType type) {
    if (out.is_none()) return NewPixelArray(source.height, source.width, source.channels, type);
    const py::array array = PixelArrayArgument(out, "out", false);
    const PixelArray view = ViewOf(array, "out", true);
    if (view.height != source.height || view.width != source.width || view.channels != source.channels)
        throw Failure(FailureKind::kArrayError,
                      "out must have the shape of the array, " + std::to_string(source.height) + " x " +
                          std::to_string(source.width) + " x " + std::to_string(source.channels));
    if (view.type != type)
        throw Failure(FailureKind::kArrayError, std::string("out must be ") + NameOf(type) + " for " +
                                                    NameOf(source.type) + " pixels, not " + NameOf(view.type));
    return array;
}

constexpr NamedValue<CSC::ToneMapping> kToneMappings[] = {
    {"none", CSC::ToneMapping::kNone},
    {"bt2390", CSC::ToneMapping::kBT2390},
};

CSC::ToneMapping ToneMappingArgument(const py::object& value) {
    if (value.is_none()) return CSC::ToneMapping::kNone;
    return ValueOfName(kToneMappings, py::str(value).cast<std::string>(), "tone_map");
}

// The source peak a tone map works from; 0 for the library's default.
float PeakArgument(const py::object& value) {
    if (value.is_none()) return 0.0f;
    const float peak = value.cast<float>();
    if (!(peak >= 1.0f && peak <= 10000.0f))
        throw Failure(FailureKind::kArgumentError,
                      "peak is a luminance from 1 to 10000 cd/m2, not " + py::repr(value).cast<std::string>());
    return peak;
}

CSC::ConversionOptions OptionsArgument(const py::object& toneMap, const py::object& peak, const py::object& display,
                                       const py::object& view) {
    CSC::ConversionOptions options;
    options.toneMapping = ToneMappingArgument(toneMap);
    options.sourcePeakLuminance = PeakArgument(peak);
    if (display.is_none() != view.is_none())
        throw Failure(FailureKind::kArgumentError,
                      "display and view go together: an OpenColorIO display and one of "
                      "its views (csc.ocio_configuration() lists them)");
    if (!display.is_none()) {
        options.ocioDisplay = display.cast<std::string>();
        options.ocioView = view.cast<std::string>();
    }
    return options;
}

py::array Convert(const py::object& arrayArgument, const py::object& fromSpace, const py::object& toSpace, float white,
                  const py::object& out, const py::object& dtype, const py::object& toneMap, const py::object& peak,
                  const py::object& display, const py::object& view) {
    py::array input = PixelArrayArgument(arrayArgument, "array", true);
    PixelArray source = ViewOf(input, "array", false);
    const PixelConversion conversion(ColorSpaceArgument(fromSpace, "from_space"),
                                     ColorSpaceArgument(toSpace, "to_space"), SettingsArgument(white),
                                     OptionsArgument(toneMap, peak, display, view));
    py::array output = Destination(source, out, ResultTypeArgument(source, dtype));
    const PixelArray destination = ViewOf(output, "out", true);
    // Bands are read before they are written, so the result may go into the array itself; an out
    // that overlaps it any other way would be read after it is written.
    if (destination.Overlaps(source) && !destination.SameLayout(source)) {
        input = py::reinterpret_steal<py::array>(input.attr("copy")().release());
        source = ViewOf(input, "array", false);
    }
    int result = 0;
    {
        py::gil_scoped_release unlocked;
        result = conversion.ConvertsRowPieces() ? ConvertPieces(conversion, source, destination)
                                                : ConvertBands(conversion, source, destination);
    }
    if (result != 0) conversion.Fail(result);
    return output;
}

constexpr NamedValue<zel::InstructionSet> kInstructionSets[] = {
    {"scalar", zel::InstructionSet::kScalar},
    {"avx2", zel::InstructionSet::kAVX2},
    {"avx512", zel::InstructionSet::kAVX512},
};

// Test seam: the widest instruction set the kernels chosen from now on may use ("avx512" lifts
// the cap), so tests hold each variant of the row kernels against the others.
void CapInstructionSet(const std::string& name) {
    zel::CapInstructionSet(ValueOfName(kInstructionSets, name, "widest"));
}

}  // namespace

void RegisterConvert(py::module_& module) {
    module.def("_cap_instruction_set", CapInstructionSet, py::arg("widest"));
    // For callers that check a graphics white before they have pixels (csc.batch).
    module.def(
        "_settings_of", [](float white) { SettingsArgument(white); }, py::arg("white"));
    module.def("convert", Convert, py::arg("array"), py::arg("from_space"), py::arg("to_space"), py::kw_only(),
               py::arg("white") = kDefaultWhite, py::arg("out") = py::none(), py::arg("dtype") = py::none(),
               py::arg("tone_map") = py::none(), py::arg("peak") = py::none(), py::arg("display") = py::none(),
               py::arg("view") = py::none(),
               R"(convert(array, from_space, to_space, *, white=203.0, out=None, dtype=None, tone_map=None,
        peak=None, display=None, view=None) -> numpy.ndarray

Converts the pixels of array from one colour space to another.

array: height x width x 3 (R G B) or height x width x 4 (R G B A), of uint8, uint16, float16 or
  float32, in any layout (strided and reversed arrays are read where they are). Integer samples are
  fractions of their largest code (255, 65535); alpha is carried through.
from_space, to_space: csc.ColorSpace values, or their text ("BT.709", "icc:PATH", "ocio:ACEScg"),
  of any kinds: model, ICC and OpenColorIO colour spaces convert into each other (across kinds
  through CIE XYZ D65, where linear 1.0 is the graphics white).
white: the graphics white in cd/m2, 1 to 10000 (ITU-R BT.2408's 203 by default); conversions
  between two ICC or two OpenColorIO spaces do not use it.
out: an array to write the result into, of the input's shape and the result's dtype; it may be the
  input itself.
dtype: numpy.float32 for float results of integer input too (not rounded to its codes); by default
  the dtype below.
tone_map: "bt2390" rolls the light of a PQ or HLG source off into a destination that is not,
  with the ITU-R BT.2390 EETF in the PQ domain, from the source peak down to the graphics white
  (colours then clipped to the destination's gamut); None (or "none") keeps or clips it as the
  destination's encoding does.
peak: the source's peak luminance in cd/m2 for the tone map, 1 to 10000 (default 1000).
display, view: an OpenColorIO display and one of its views (csc.ocio_configuration()), both or
  neither: an OpenColorIO source is rendered as OpenColorIO renders it for them, in the display's
  colour space (csc.display_view_space(display, view)), and goes on from there to to_space.

Returns the result (out when given): uint8 and uint16 input give results of the same dtype, rounded
to nearest and clamped to the codes; float16 and float32 input give float32 results, with light
beyond 0 to 1 kept. Equivalent colour spaces give the pixels as they are. The pixels go through
the library's frame conversion, as the csc tool's do, so both give the same codes.

Raises csc.ArrayError for an array or out it cannot take, csc.ColorSpaceError for a colour space it
cannot have, csc.ArgumentError for a white out of range and csc.ConversionError, with the library's
result code, when the library cannot convert between the two. The GIL is released while the
pixels convert, so Python threads convert at the same time.)");
}

}  // namespace csc_python
