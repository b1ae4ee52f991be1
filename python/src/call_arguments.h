// SPDX-License-Identifier: BSD-3-Clause
// The arguments several calls share: the graphics white and test points.
#pragma once

#include <cstddef>
#include <string>

#include <pybind11/pybind11.h>

#include "CSC/CSC.h"
#include "arguments/test_points.h"

namespace csc_python {

// One entry of a table of the words an argument takes.
template <typename Value>
struct NamedValue {
    const char* name;
    Value value;
};

// "a, b, c": the names of a table, for messages.
template <typename Value, std::size_t N>
std::string NamesOf(const NamedValue<Value> (&table)[N]) {
    std::string names;
    for (const NamedValue<Value>& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

// The value a name stands for in the table; throws an ArgumentError failure listing the names for
// any other ("argument is one of a, b, not 'c'").
[[noreturn]] void ThrowNotOneOf(const char* argument, const std::string& names, const std::string& name);
template <typename Value, std::size_t N>
Value ValueOfName(const NamedValue<Value> (&table)[N], const std::string& name, const char* argument) {
    for (const NamedValue<Value>& entry : table)
        if (name == entry.name) return entry.value;
    ThrowNotOneOf(argument, NamesOf(table), name);
}

constexpr float kDefaultWhite = 203.0f;  // cd/m², ITU-R BT.2408 reference white

// The settings of a graphics white in cd/m². Throws an ArgumentError failure outside 1 to 10000.
zel::ColorManagementSettings SettingsArgument(float white);

// The graphics white as the measurements take it: a whole number of cd/m² from 1 to 10000.
unsigned int MeasurementWhiteArgument(float white);

// A sequence of (x, y) pairs inside a width x height picture (numpy arrays of shape N x 2 too).
// Throws an ArgumentError failure for anything else, naming the first point that does not fit.
TestPoints PointsArgument(const pybind11::handle& points, int width, int height);

}  // namespace csc_python
