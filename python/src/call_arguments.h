// SPDX-License-Identifier: BSD-3-Clause
// The arguments several calls share: the graphics white and test points.
#pragma once

#include <pybind11/pybind11.h>

#include "CSC/CSC.h"
#include "arguments/test_points.h"
#include "named_values.h"

namespace csc_python {

constexpr float kDefaultWhite = 203.0f;  // cd/m², ITU-R BT.2408 reference white

// The settings of a graphics white in cd/m². Throws an ArgumentError failure outside 1 to 10000.
zel::ColorManagementSettings SettingsArgument(float white);

// The graphics white as the measurements take it: a whole number of cd/m² from 1 to 10000.
unsigned int MeasurementWhiteArgument(float white);

// A sequence of (x, y) pairs inside a width x height picture (numpy arrays of shape N x 2 too).
// Throws an ArgumentError failure for anything else, naming the first point that does not fit.
TestPoints PointsArgument(const pybind11::handle& points, int width, int height);

}  // namespace csc_python
