// SPDX-License-Identifier: BSD-3-Clause
// Sets (or, given nullptr, removes) the OCIO environment variable for a scope and puts back what
// was there before.
#pragma once

#include <cstdlib>
#include <string>

class ScopedOCIOVariable {
public:
    explicit ScopedOCIOVariable(const char* value) {
        if (const char* old = std::getenv("OCIO")) old_ = old, had_ = true;
        Set(value);
    }
    ~ScopedOCIOVariable() { Set(had_ ? old_.c_str() : nullptr); }
    ScopedOCIOVariable(const ScopedOCIOVariable&) = delete;
    ScopedOCIOVariable& operator=(const ScopedOCIOVariable&) = delete;

private:
    static void Set(const char* value) {
        if (value)
            setenv("OCIO", value, 1);
        else
            unsetenv("OCIO");
    }

    std::string old_;
    bool had_ = false;
};
