// SPDX-License-Identifier: BSD-3-Clause
// csc.itp and csc.delta_itp: ITP and ΔE ITP (ITU-R BT.2124) of pixel arrays, measured by the
// library's "ColorAccuracy" script class as the csc tool measures, with the tool's statistics.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bindings.h"
#include "call_arguments.h"
#include "color_space_value.h"
#include "failure.h"
#include "imaging/color_accuracy.h"
#include "output/delta_statistics.h"
#include "pixel_conversion.h"
#include "pixel_frames.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// Measures the ITP of one pixel array, or the Delta E ITP between two, and returns the values to
// Python as numpy arrays with their statistics. Both measurements go the same way: arguments
// become plain C++ values while the GIL is held, the library runs on frames made of those arrays
// with the GIL released, and the size of its output is checked before it is wrapped. The arrays
// therefore have to stay referenced for the whole call. The scene-preferred switch is kept in the
// library's process-wide database, not in the module.
const char kScenePreferredSwitch[] = "CSC.IsScenePreferredConversion";

// The values as a numpy array of the shape given, owning them without a copy.
py::array_t<float> ArrayOf(std::vector<float>&& values, std::vector<py::ssize_t> shape) {
    // Moving the vector to the heap keeps its buffer alive after this call; the array below points
    // into it.
    auto* owned = new std::vector<float>(std::move(values));
    // numpy holds the capsule as the array's base, so the vector is deleted when the last array or
    // slice that uses it is gone.
    const py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<float>*>(p); });
    // Given a base object, pybind11 refers to data() instead of copying it. The strides follow
    // from shape in C order, so values must hold exactly the product of the extents, row by row.
    return py::array_t<float>(shape, owned->data(), owner);
}

// The view is only a pointer with strides into array's memory, so the two travel together. When
// the argument had to be converted to the machine's byte order, array is the sole owner of the
// converted copy.
struct Measured {
    PixelArray view;
    py::array array;  // keeps the pixels alive while they are read without the GIL
};

// Measuring only reads, so an array in the other byte order may be copied and a read-only one is
// accepted. The view is taken of the returned array, not of value, because a copy may have
// replaced it.
Measured MeasuredArgument(const py::object& value, const char* argument) {
    Measured measured;
    measured.array = PixelArrayArgument(value, argument, true);
    measured.view = ViewOf(measured.array, argument, false);
    return measured;
}

TestPoints Points(const py::object& points, const PixelArray& view) {
    return points.is_none() ? EveryPixel(unsigned(view.width), unsigned(view.height))
                            : PointsArgument(points, view.width, view.height);
}

// The shape without a channel axis: a picture 1920 wide and 1080 high gives {1080, 1920} for None,
// and five points give {5}. ITP appends its channel axis to this.
std::vector<py::ssize_t> MapShape(const py::object& points, const PixelArray& view, std::size_t count) {
    if (points.is_none()) return {view.height, view.width};
    return {py::ssize_t(count)};
}

// All arguments are converted before the GIL is released, since reading them touches Python
// objects and may throw.
py::array_t<float> ITP(const py::object& arrayArgument, const py::object& space, const py::object& pointsArgument,
                       float white) {
    const Measured measured = MeasuredArgument(arrayArgument, "array");
    const zel::ColorSpace colorSpace = ColorSpaceArgument(space, "space");
    const unsigned int whiteLuminance = MeasurementWhiteArgument(white);
    const TestPoints points = Points(pointsArgument, measured.view);
    std::vector<float> itp;
    {
        // The scope ends before the shape and the array are made, as creating Python objects needs
        // the GIL again. An exception thrown inside takes it back too, while the stack unwinds.
        py::gil_scoped_release unlocked;
        itp = ColorAccuracy().ITP(FrameOfArray(measured.view, colorSpace), points, whiteLuminance);
    }
    // Each point gives three floats, so 4 points need 12. Any other size is a failure here, and
    // must be: ArrayOf trusts the shape and would let numpy read past a shorter vector.
    if (itp.size() != 3 * points.size())
        throw Failure(FailureKind::kConversionError,
                      "the ITP measurement of " + DescribeColorSpace(colorSpace) + " gave no values",
                      CSC::kResultFailure);
    std::vector<py::ssize_t> shape = MapShape(pointsArgument, measured.view, points.size());
    shape.push_back(3);
    return ArrayOf(std::move(itp), shape);
}

struct DeltaITPResult {
    py::array_t<float> map;
    DeltaStatistics statistics;
    py::tuple maximumAt;
};

// Two paths fill deltas: the banded measurement of the whole frame when points is None, and the
// list of points otherwise. Both leave one value per pixel or point, in the order that the x and y
// lambdas below turn back into coordinates.
DeltaITPResult DeltaITP(const py::object& aArgument, const py::object& bArgument, const py::object& spaceA,
                        const py::object& spaceB, const py::object& pointsArgument, float white) {
    const Measured a = MeasuredArgument(aArgument, "a"), b = MeasuredArgument(bArgument, "b");
    // One count and one list of points serve both pictures, so points checked against a's size are
    // valid for b only when the sizes agree.
    if (a.view.width != b.view.width || a.view.height != b.view.height)
        throw Failure(FailureKind::kArgumentError,
                      "a is " + std::to_string(a.view.width) + " x " + std::to_string(a.view.height) + " and b is " +
                          std::to_string(b.view.width) + " x " + std::to_string(b.view.height) +
                          " pixels: only pictures of one size can be compared");
    const zel::ColorSpace colorSpaceA = ColorSpaceArgument(spaceA, "space_a");
    const zel::ColorSpace colorSpaceB = spaceB.is_none() ? colorSpaceA : ColorSpaceArgument(spaceB, "space_b");
    const unsigned int whiteLuminance = MeasurementWhiteArgument(white);
    const bool everyPixel = pointsArgument.is_none();
    const TestPoints points = everyPixel ? TestPoints() : PointsArgument(pointsArgument, a.view.width, a.view.height);
    // Both factors are widened before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit
    // int holds.
    const std::size_t count = everyPixel ? std::size_t(a.view.width) * std::size_t(a.view.height) : points.size();

    // The library compares pictures of one colour space; b in another is converted into a's first,
    // in float, so its light beyond a's range is kept.
    const zel::ColorManagementSettings settings = SettingsArgument(white);
    std::vector<float> deltas;
    // Stays 0 on the path with points, where only the number of values tells of a failure.
    int measured = 0;
    {
        py::gil_scoped_release unlocked;
        const Frame frameA = FrameOfArray(a.view, colorSpaceA);
        // Tagged with a's colour space from the start, whether or not the conversion hands back a
        // frame of its own.
        Frame frameB = FrameOfArray(b.view, colorSpaceA);
        const PixelConversion bIntoA(colorSpaceB, colorSpaceA, settings);
        // This must come before either measurement, which takes both frames to be in a's colour
        // space. A result other than 0 goes to Fail for its message.
        const int converted = bIntoA.Convert(frameB);
        if (converted != 0) bIntoA.Fail(converted);
        if (everyPixel) {
            // The library's whole-frame measurement, in bands: no list of test points is made.
            deltas.resize(count);
            // deltas already has its full size, because the callback writes each band at its place
            // instead of appending.
            measured = CSC::Scripting::ColorAccuracyObject::MeasureDeltaITP(
                frameA, frameB, whiteLuminance,
                [&deltas](const CSC::Scripting::ColorAccuracyObject::DeltaITPBand& band) {
                    // A band's first value belongs at top times width: 16 rows from row 32 of a
                    // picture 100 wide are 1600 values, copied to index 3200 onwards.
                    std::copy(band.values, band.values + std::size_t(band.rows) * band.width,
                              deltas.begin() + std::ptrdiff_t(band.top) * band.width);
                });
        } else {
            deltas = ColorAccuracy().DeltaITP(frameA, frameB, points, whiteLuminance);
        }
    }
    // After the resize above, the size matches on the whole-frame path even when measuring failed,
    // so the result code has to be tested as well.
    if (measured != 0 || deltas.size() != count)
        throw Failure(FailureKind::kConversionError,
                      "the Delta E ITP measurement of " + DescribeColorSpace(colorSpaceA) + " against " +
                          DescribeColorSpace(colorSpaceB) +
                          " gave no values (are both scene or both display referred?)" +
                          (measured != 0 ? ": " + Explained(measured) : std::string()),
                      measured != 0 ? measured : CSC::kResultFailure);
    // Whole-frame values lie row by row: in a picture 4 wide, index 6 is x 2, y 1. With points,
    // the index is the position in the caller's list.
    const auto x = [&](std::size_t i) { return everyPixel ? unsigned(i % a.view.width) : points.x[i]; };
    const auto y = [&](std::size_t i) { return everyPixel ? unsigned(i / a.view.width) : points.y[i]; };
    // This runs before the statistics, since a single NaN or infinity would spoil the mean and NaN
    // has no place in an ordering. The first such value is the one reported.
    for (std::size_t i = 0; i < deltas.size(); ++i)
        if (!std::isfinite(deltas[i]))
            throw Failure(
                FailureKind::kConversionError,
                "the Delta E ITP at (" + std::to_string(x(i)) + ", " + std::to_string(y(i)) + ") is not finite",
                CSC::kResultFailure);
    DeltaITPResult result;
    // The statistics have to be taken before deltas is moved into the map, which leaves the vector
    // without its values.
    result.statistics = Summarize(deltas);
    const std::size_t at = result.statistics.maximumIndex;
    result.maximumAt = py::make_tuple(x(at), y(at));
    result.map = ArrayOf(std::move(deltas), MapShape(pointsArgument, a.view, count));
    return result;
}

// The switch is stored as text, and only "true" reads as on; an entry that was never set reads as
// "false". The old value is read before the write, so a caller can pass the result back to restore
// it.
bool SetScenePreferred(bool on) {
    zel::DebugDatabase& database = zel::DebugDatabase::Instance();
    const bool previous = database.GetEntry(kScenePreferredSwitch, "false") == "true";
    database.SetEntry(kScenePreferredSwitch, on ? "true" : "false");
    return previous;
}

std::string Repr(const DeltaITPResult& r) {
    const DeltaStatistics& s = r.statistics;
    char text[256];
    // The share is a fraction, so 0.25 prints as 25.00 %. snprintf cuts the text at the buffer's
    // size instead of running over it.
    std::snprintf(text, sizeof text,
                  "<csc.DeltaITP of %zu values: mean %.4f, maximum %.4f at (%d, %d), %.2f %% at or above 1>", s.count,
                  s.mean, s.maximum, r.maximumAt[0].cast<int>(), r.maximumAt[1].cast<int>(), 100 * s.shareNoticeable);
    return text;
}

}  // namespace

// The class comes before delta_itp so that the function's generated signature can name its Python
// type. It has no constructor for Python: objects of it come from delta_itp.
void RegisterMeasurements(py::module_& module) {
    py::class_<DeltaITPResult>(module, "DeltaITP", R"(What csc.delta_itp measured: the values and the statistics the
csc tool prints of them.)")
        .def_readonly("map", &DeltaITPResult::map,
                      "ΔE ITP of each pixel, height x width float32 (or one value a point, with points).")
        .def_property_readonly(
            "count", [](const DeltaITPResult& r) { return r.statistics.count; }, "How many values were measured.")
        .def_property_readonly(
            "mean", [](const DeltaITPResult& r) { return r.statistics.mean; }, "The mean.")
        .def_property_readonly(
            "standard_deviation", [](const DeltaITPResult& r) { return r.statistics.standardDeviation; },
            "The standard deviation of all the values (the population's).")
        .def_property_readonly(
            "percentile_95", [](const DeltaITPResult& r) { return r.statistics.percentile95; },
            "The 95th percentile, nearest rank.")
        .def_property_readonly(
            "percentile_99", [](const DeltaITPResult& r) { return r.statistics.percentile99; },
            "The 99th percentile, nearest rank.")
        .def_property_readonly(
            "maximum", [](const DeltaITPResult& r) { return r.statistics.maximum; }, "The largest value.")
        .def_readonly("maximum_at", &DeltaITPResult::maximumAt,
                      "(x, y) of the first largest value; y 0 is the top row.")
        .def_property_readonly(
            "share_at_or_above_1", [](const DeltaITPResult& r) { return r.statistics.shareNoticeable; },
            "The share of values at or above 1, a just noticeable difference, from 0 to 1.")
        .def("__repr__", Repr);

    // points stands before kw_only and may be given by position; white must be named.
    module.def("itp", ITP, py::arg("array"), py::arg("space"), py::arg("points") = py::none(), py::kw_only(),
               py::arg("white") = kDefaultWhite,
               R"(itp(array, space, points=None, *, white=203) -> numpy.ndarray

I, T and P (ITU-R BT.2124) of pixels of array (as csc.convert takes it) in colour space space,
measured as scripts measure: the pixels are converted into the BT.2100 ICtCp working space (PQ;
HLG for scene-referred colour spaces), with the graphics white (a whole number of cd/m2).

points: None for every pixel, giving height x width x 3 float32; or a sequence of (x, y) pairs
(y 0 is the top row), giving one row of I T P a point.

While a measurement runs, the library converts on its exact path rather than its fast one, in
every thread of the process: conversions beside it may differ in their last digits.)");

    // Here points must be named too, so a fourth positional argument is always space_b.
    module.def("delta_itp", DeltaITP, py::arg("a"), py::arg("b"), py::arg("space_a"), py::arg("space_b") = py::none(),
               py::kw_only(), py::arg("points") = py::none(), py::arg("white") = kDefaultWhite,
               R"(delta_itp(a, b, space_a, space_b=None, *, points=None, white=203) -> csc.DeltaITP

ΔE ITP (ITU-R BT.2124: 720 times the distance in ITP, 1 a just noticeable difference) of picture b
against picture a, of one size. space_b defaults to space_a; b in another colour space is converted
into a's (in float) before both are measured. Returns the per-pixel map (or one value a point with
points) and the statistics the csc tool prints: mean, standard deviation, 95th and 99th percentile,
the maximum and where it is, and the share at or above 1. Like csc.itp, it switches the process
to the library's exact conversion path while it runs.)");

    module.def("set_scene_preferred", SetScenePreferred, py::arg("on"),
               R"(set_scene_preferred(on) -> bool

Whether colour spaces that may be scene or display referred count as scene referred: in
conversions, and in measurements (which then use the HLG ICtCp working space), as the csc tool's
--scene does. Process-wide; returns the previous setting.)");
}

}  // namespace csc_python
