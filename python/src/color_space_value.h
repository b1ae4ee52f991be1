// SPDX-License-Identifier: BSD-3-Clause
// csc.ColorSpace: a colour space parsed once from its text and then passed to every call.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "CSC/CSC.h"
#include "arguments/conversion_arguments.h"

namespace csc_python {

// The colour space a text names, read by the csc tool's own reading of SPACE: a predefined name or
// an alias in any case, icc:PATH, icc-equivalent:NAME or ocio:NAME. Throws a ColorSpaceError
// failure that says what is wrong (with suggestions for a misspelt name).
zel::ColorSpace ParseColorSpace(const std::string& text);

// A call's colour-space argument: a csc.ColorSpace, or a text parsed as above. Throws a
// ColorSpaceError failure naming the argument for anything else.
zel::ColorSpace ColorSpaceArgument(const pybind11::handle& value, const char* argument);

// The Python object of a colour space the library gave.
pybind11::object ColorSpaceObject(const zel::ColorSpace& colorSpace);

void RegisterColorSpace(pybind11::module_& module);

}  // namespace csc_python
