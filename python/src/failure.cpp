// SPDX-License-Identifier: BSD-3-Clause
#include "failure.h"

#include <cstdio>

#include "named_values.h"

namespace py = pybind11;

namespace csc_python {

namespace {

// Carries C++ failures over into Python exceptions and publishes the library's result codes. A
// thrown Failure reaches the translator, which picks the class in csc.errors by the failure's kind
// and raises it with the message and the unsigned code. The same conversion of codes serves the
// exceptions, the RESULT_CODES table and the hexadecimal text in messages.
constexpr NamedValue<FailureKind> kFailureClasses[] = {
    {"Error", FailureKind::kError},
    {"ArgumentError", FailureKind::kArgumentError},
    {"ArrayError", FailureKind::kArrayError},
    {"ColorSpaceError", FailureKind::kColorSpaceError},
    {"ConversionError", FailureKind::kConversionError},
    {"ImageFileError", FailureKind::kImageFileError},
};

}  // namespace

std::uint32_t CodeForPython(int code) { return static_cast<std::uint32_t>(code); }

std::string Explained(int code) {
    char hex[16];
    // Writes ten characters and the terminator, which fit in hex; -1 gives 0xFFFFFFFF.
    std::snprintf(hex, sizeof hex, "0x%08X", unsigned(CodeForPython(code)));
    return std::string(CSC::ResultCodeSentence(code)) + " (code " + hex + ")";
}

void RegisterFailures(py::module_& module) {
    // The classes live in Python, where they can be subclassed and documented as users expect;
    // errors.py imports nothing of the extension, so importing it here cannot go round in a circle.
    const py::module_ errors = py::module_::import("csc.errors");
    module.attr("_errors") = errors;
    py::register_exception_translator([](std::exception_ptr pointer) {
        // Rethrowing a null exception_ptr is undefined, so it is left alone.
        if (!pointer) return;
        try {
            // Only Failure is caught below; any other exception leaves the translator, and
            // pybind11 offers it to the next one.
            std::rethrow_exception(pointer);
        } catch (const Failure& failure) {
            // Imported again because the translator is a plain function pointer and cannot capture
            // the module above.
            const py::object errors = py::module_::import("csc.errors");
            const py::object type = errors.attr(NameOfValue(kFailureClasses, failure.kind(), "Error"));
            const py::object instance = type(failure.what(), CodeForPython(failure.code()));
            PyErr_SetObject(type.ptr(), instance.ptr());
        }
    });

    py::dict codes;
    for (const CSC::ResultCodeEntry& entry : CSC::ResultCodeTable()) codes[entry.name] = CodeForPython(entry.code);
    module.attr("RESULT_CODES") = codes;
    // Taking 64 bits lets both forms of a code in: 4294967295 and -1 narrow to the same int, -1.
    module.def(
        "result_sentence", [](std::int64_t code) { return CSC::ResultCodeSentence(static_cast<int>(code)); },
        py::arg("code"),
        R"(result_sentence(code) -> str

What one of the library's result codes means ("an argument does not fit: ..."), for a code as
csc.Error.code and csc.RESULT_CODES hold it (unsigned) or as the library returns it (negative).)");
}

}  // namespace csc_python
