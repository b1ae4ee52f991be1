// SPDX-License-Identifier: BSD-3-Clause
// The OpenColorIO wrapper module loaded by a test itself (no libcsc beside it), so that the test
// decides when a provider exists; and a fixture with it loaded. The target defines
// CSC_OCIO_WRAPPER_PATH.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ocioprovider.h"
#include "support/scoped_ocio_variable.h"

class OCIOWrapperModule {
public:
    OCIOWrapperModule() : handle_(dlopen(CSC_OCIO_WRAPPER_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~OCIOWrapperModule() { Unload(); }
    OCIOWrapperModule(const OCIOWrapperModule&) = delete;
    OCIOWrapperModule& operator=(const OCIOWrapperModule&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    void Unload() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

private:
    void* handle_;
};

// Tests with the module loaded, the shipped configuration (no $OCIO) and a provider.
class OCIOProviderFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module_.loaded());
        provider_ = CreateOCIOAPIProvider();
        ASSERT_TRUE(provider_);
    }

    ScopedOCIOVariable noVariable_{nullptr};
    OCIOWrapperModule module_;
    zel::InterfaceRef<IOCIOAPIProvider> provider_;
};
