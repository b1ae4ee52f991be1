// SPDX-License-Identifier: BSD-3-Clause
// csc.ColorSpace: a colour space parsed once from its text and then passed to every call.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "CSC/CSC.h"

namespace csc_python {

// The colour space a text names, in the forms the csc tool takes: a predefined name, icc:PATH,
// icc-equivalent:NAME or ocio:NAME. Throws a ColorSpaceError failure that says what is wrong.
zel::ColorSpace ParseColorSpace(const std::string& text);

// A call's colour-space argument: a csc.ColorSpace, or a text parsed as above. Throws a
// ColorSpaceError failure naming the argument for anything else.
zel::ColorSpace ColorSpaceArgument(const pybind11::handle& value, const char* argument);

// As the csc tool shows a colour space: the name (or code text) of a model colour space, "ICC profile
// 'NAME'" of an ICC one, "ocio:NAME" of an OpenColorIO one.
std::string DescribeColorSpace(const zel::ColorSpace& colorSpace);

// The Python object of a colour space the library gave.
pybind11::object ColorSpaceObject(const zel::ColorSpace& colorSpace);

void RegisterColorSpace(pybind11::module_& module);

}  // namespace csc_python
