// SPDX-License-Identifier: BSD-3-Clause
// csc.names: the vocabulary of colour-space names.
#include <pybind11/stl.h>

#include "CSC/CSC.h"
#include "bindings.h"

namespace py = pybind11;

namespace csc_python {

void RegisterNames(py::module_& module) {
    module.def(
        "names", [] { return zel::PredefinedColorSpaceNames(); },
        R"(names() -> list of str

The predefined colour-space names, as csc.ColorSpace and every call that takes a colour space
accept them (and as the csc tool's `csc names` lists them).)");
}

}  // namespace csc_python
