// SPDX-License-Identifier: BSD-3-Clause
// What the wrapper module answers when OpenImageIO throws: nothing is thrown across the boundary.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "imagefiles/OpenImageIOModule.h"

namespace oiiowrapper {

using CSC::imagefiles::oiio::Status;

// The status of call(), which returns one; an exception becomes kOutOfMemory or kFailed with its
// text in error.
template <typename Call>
Status Guarded(std::string& error, Call&& call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return Status::kOutOfMemory;
    } catch (const std::exception& exception) {
        error = exception.what();
    } catch (...) {
        error = "OpenImageIO threw an exception of an unknown type";
    }
    return Status::kFailed;
}

}  // namespace oiiowrapper
