// SPDX-License-Identifier: BSD-3-Clause
// Sets (or, given nullptr, removes) an environment variable for a scope and puts back what was
// there before; ScopedOCIOVariable does so for OCIO.
#pragma once

#include <cstdlib>
#include <string>

class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        Set(value);
    }
    ~ScopedEnvironmentVariable() { Set(had_ ? old_.c_str() : nullptr); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void Set(const char* value) {
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }

    std::string name_;
    std::string old_;
    bool had_ = false;
};

class ScopedOCIOVariable : public ScopedEnvironmentVariable {
public:
    explicit ScopedOCIOVariable(const char* value) : ScopedEnvironmentVariable("OCIO", value) {}
};
