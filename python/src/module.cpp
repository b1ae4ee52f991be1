// SPDX-License-Identifier: BSD-3-Clause
// The extension csc._csc: the library's calls over numpy arrays. The package csc re-exports them.
#include <pybind11/pybind11.h>

#include "CSC/CSC.h"
#include "bindings.h"
#include "color_space_value.h"
#include "failure.h"

PYBIND11_MODULE(_csc, module) {
    module.doc() = "The colour-space conversion library over numpy arrays (imported through the package csc).";
    module.attr("__version__") = CSC_VERSION;
    // The program that writes a file is named in its "Creator" chunk; the module's files are the
    // library's, as the csc tool's are.
    zel::config::SetClientName(u"csc " CSC_VERSION);
    csc_python::RegisterFailures(module);
    csc_python::RegisterColorSpace(module);
    csc_python::RegisterNames(module);
    csc_python::RegisterConvert(module);
    csc_python::RegisterMeasurements(module);
    csc_python::RegisterImageFiles(module);
}
