// SPDX-License-Identifier: BSD-3-Clause
// csc.convert: pixel arrays from one colour space to another.
#include <algorithm>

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
constexpr int kBandPixels = 1 << 15;

// Converts source into destination band by band; 0, or the library's result for the first band
// that fails (the bands before it are written). Row order within a band is the array's: the
// conversion does not look at it.
int ConvertBands(const PixelConversion& conversion, const PixelArray& source, const PixelArray& destination) {
    const RowCodec reader(source), writer(destination);
    const int bandRows = std::max(1, std::min(source.height, kBandPixels / source.width));
    Frame band = conversion.NewFrame(source.width, bandRows);
    for (int top = 0; top < source.height; top += bandRows) {
        const int rows = std::min(bandRows, source.height - top);
        if (rows != bandRows) band = conversion.NewFrame(source.width, rows);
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

// The array results go into: out, checked against the input, or a new one.
py::array Destination(const PixelArray& source, const py::object& out) {
    const SampleType type = ResultType(source.type);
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

py::array Convert(const py::object& arrayArgument, const py::object& fromSpace, const py::object& toSpace, float white,
                  const py::object& out) {
    py::array input = PixelArrayArgument(arrayArgument, "array", true);
    PixelArray source = ViewOf(input, "array", false);
    const PixelConversion conversion(ColorSpaceArgument(fromSpace, "from_space"),
                                     ColorSpaceArgument(toSpace, "to_space"), SettingsArgument(white));
    py::array output = Destination(source, out);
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
        result = ConvertBands(conversion, source, destination);
    }
    if (result != 0) conversion.Fail(result);
    return output;
}

}  // namespace

void RegisterConvert(py::module_& module) {
    // For callers that check a graphics white before they have pixels (csc.batch).
    module.def(
        "_settings_of", [](float white) { SettingsArgument(white); }, py::arg("white"));
    module.def("convert", Convert, py::arg("array"), py::arg("from_space"), py::arg("to_space"), py::kw_only(),
               py::arg("white") = kDefaultWhite, py::arg("out") = py::none(),
               R"(convert(array, from_space, to_space, *, white=203.0, out=None) -> numpy.ndarray

Converts the pixels of array from one colour space to another.

array: height x width x 3 (R G B) or height x width x 4 (R G B A), of uint8, uint16, float16 or
  float32, in any layout (strided and reversed arrays are read where they are). Integer samples are
  fractions of their largest code (255, 65535); alpha is carried through.
from_space, to_space: csc.ColorSpace values, or their text ("BT.709", "icc:PATH", "ocio:ACEScg").
white: the graphics white in cd/m2, 1 to 10000 (ITU-R BT.2408's 203 by default); conversions
  between two ICC or two OpenColorIO spaces do not use it.
out: an array to write the result into, of the input's shape and the result's dtype; it may be the
  input itself.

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
