// SPDX-License-Identifier: BSD-3-Clause
#include "failure.h"

#include <cstdio>

namespace py = pybind11;

namespace csc_python {

namespace {

struct FailureClass {
    FailureKind kind;
    const char* name;
};

constexpr FailureClass kFailureClasses[] = {
    {FailureKind::kError, "Error"},
    {FailureKind::kArgumentError, "ArgumentError"},
    {FailureKind::kArrayError, "ArrayError"},
    {FailureKind::kColorSpaceError, "ColorSpaceError"},
    {FailureKind::kConversionError, "ConversionError"},
    {FailureKind::kImageFileError, "ImageFileError"},
};

const char* ClassName(FailureKind kind) {
    for (const FailureClass& entry : kFailureClasses)
        if (entry.kind == kind) return entry.name;
    return "Error";
}

}  // namespace

std::string HexCode(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(code));
    return text;
}

void RegisterFailures(py::module_& module) {
    // The classes live in Python, where they can be subclassed and documented as users expect;
    // errors.py imports nothing of the extension, so importing it here cannot go round in a circle.
    const py::module_ errors = py::module_::import("csc.errors");
    module.attr("_errors") = errors;
    py::register_exception_translator([](std::exception_ptr pointer) {
        if (!pointer) return;
        try {
            std::rethrow_exception(pointer);
        } catch (const Failure& failure) {
            const py::object errors = py::module_::import("csc.errors");
            const py::object type = errors.attr(ClassName(failure.kind()));
            const py::object instance = type(failure.what(), failure.code());
            PyErr_SetObject(type.ptr(), instance.ptr());
        }
    });
}

}  // namespace csc_python
