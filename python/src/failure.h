// SPDX-License-Identifier: BSD-3-Clause
// Failures as the module reports them: a C++ exception carrying the kind of Python exception it
// becomes (csc.Error or one of its subclasses), the message and the library's result code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

namespace csc_python {

// The library's result codes the module itself reports with.
constexpr std::uint32_t kResultFailure = 0x80000000u;      // general failure
constexpr std::uint32_t kResultBadArgument = 0xA00F000Eu;  // an argument does not fit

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
    Failure(FailureKind kind, const std::string& message, std::uint32_t code = kResultBadArgument)
        : std::runtime_error(message), kind_(kind), code_(code) {}

    FailureKind kind() const { return kind_; }
    std::uint32_t code() const { return code_; }

private:
    FailureKind kind_;
    std::uint32_t code_;
};

// "0x80000000": a result code as the library documents it.
std::string HexCode(std::uint32_t code);

// Makes Failure raise the class of its kind from the package's csc.errors.
void RegisterFailures(pybind11::module_& module);

}  // namespace csc_python
