// SPDX-License-Identifier: BSD-3-Clause
// The module's calls, registered by concern.
#pragma once

#include <pybind11/pybind11.h>

namespace csc_python {

void RegisterConvert(pybind11::module_& module);
void RegisterImageFiles(pybind11::module_& module);
void RegisterMeasurements(pybind11::module_& module);
void RegisterNames(pybind11::module_& module);

}  // namespace csc_python
