// SPDX-License-Identifier: BSD-3-Clause
// Failures as the module reports them: a C++ exception carrying the kind of Python exception it
// becomes (csc.Error or one of its subclasses), the message and the library's result code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include "CSC/ResultCodes.h"

namespace csc_python {

// One enumerator a Python class of csc/errors.py, which names them alike.
enum class FailureKind {
    kError,            // csc.Error
    kArgumentError,    // csc.ArgumentError
    kArrayError,       // csc.ArrayError
    kColorSpaceError,  // csc.ColorSpaceError
    kConversionError,  // csc.ConversionError
    kImageFileError,   // csc.ImageFileError
};

class Failure : public std::runtime_error {
public:
    Failure(FailureKind kind, const std::string& message, int code = CSC::kResultBadArgument)
        : std::runtime_error(message), kind_(kind), code_(code) {}

    FailureKind kind() const { return kind_; }
    int code() const { return code_; }

private:
    FailureKind kind_;
    int code_;
};

// A result code as Python holds it: the unsigned 32 bits, so hex() reads as the library documents
// it (0x80000000, 0xFFFFFFFF for -1).
std::uint32_t CodeForPython(int code);

// What a result code means, with the code: "the renderer does not handle this pixel format (code
// 0xA00F0006)".
std::string Explained(int code);

// Makes Failure raise the class of its kind from the package's csc.errors, and gives the module the
// library's table of result codes (RESULT_CODES, result_sentence).
void RegisterFailures(pybind11::module_& module);

}  // namespace csc_python
