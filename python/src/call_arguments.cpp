// SPDX-License-Identifier: BSD-3-Clause
#include "call_arguments.h"

#include <string>

#include "failure.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// Checks arguments that several Python calls share and turns them into the library's types,
// throwing an ArgumentError failure with a readable message when one does not fit. Measurement
// whites pass through the general white check before their own. Points are read one by one from
// whatever iterable Python passes, and the first bad one ends the call.
Failure ArgumentFailure(const std::string& message) { return Failure(FailureKind::kArgumentError, message); }

// Python's repr shows the float widened to double, so a white of 0.1 reads 0.10000000149011612.
std::string WhiteText(float white) { return py::repr(py::float_(white)).cast<std::string>(); }

}  // namespace

// Must not return: DepthArgument in image_files.cpp ends with this call and has no value to give
// after it.
void ThrowNotOneOf(const char* argument, const std::string& names, const std::string& name) {
    throw ArgumentFailure(std::string(argument) + " is one of " + names + ", not '" + name + "'");
}

zel::ColorManagementSettings SettingsArgument(float white) {
    const zel::ColorManagementSettings settings{zel::GraphicsWhiteLuminance{white}};
    if (!settings.IsValid())
        throw ArgumentFailure("graphics white " + WhiteText(white) + " is outside 1 to 10000 cd/m2");
    return settings;
}

unsigned int MeasurementWhiteArgument(float white) {
    // The range check comes first, because converting a float that unsigned int cannot hold is
    // undefined.
    SettingsArgument(white);
    // The cast drops the fraction, so 203.5 becomes 203, compares unequal and is refused.
    if (white != float(static_cast<unsigned int>(white)))
        throw ArgumentFailure("a measurement takes a whole number of cd/m2 as its graphics white, not " +
                              WhiteText(white));
    return static_cast<unsigned int>(white);
}

TestPoints PointsArgument(const py::handle& points, int width, int height) {
    // A str is iterable too, so it is turned away by name before its characters could be taken for
    // points.
    if (py::isinstance<py::str>(points) || !py::isinstance<py::iterable>(points))
        throw ArgumentFailure("points must be a sequence of (x, y) pairs");
    TestPoints result;
    for (const py::handle point : points) {
        const std::size_t index = result.size();
        py::tuple pair;
        try {
            pair = py::tuple(py::reinterpret_borrow<py::object>(point));
        } catch (const py::error_already_set&) {
            throw ArgumentFailure("point " + std::to_string(index) + " is not an (x, y) pair");
        }
        long long x = 0, y = 0;
        bool whole = pair.size() == 2;
        try {
            if (whole) {
                // __index__ takes Python and numpy integers but not floats, so 1.0 is refused
                // rather than truncated.
                x = py::int_(py::reinterpret_borrow<py::object>(pair[0].attr("__index__")())).cast<long long>();
                y = py::int_(py::reinterpret_borrow<py::object>(pair[1].attr("__index__")())).cast<long long>();
            }
        } catch (const py::error_already_set&) {
            whole = false;
        }
        if (!whole) throw ArgumentFailure("point " + std::to_string(index) + " is not a pair of whole numbers");
        // In a 1920 wide picture x may be 0 to 1919. Negative values do not count from the end,
        // and the casts below lose nothing after this test.
        if (x < 0 || y < 0 || x >= width || y >= height)
            throw ArgumentFailure("point (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the " +
                                  std::to_string(width) + " x " + std::to_string(height) + " picture");
        result.x.push_back(unsigned(x));
        result.y.push_back(unsigned(y));
    }
    if (result.size() == 0) throw ArgumentFailure("points holds no point");
    return result;
}

}  // namespace csc_python
