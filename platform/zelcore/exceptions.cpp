// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

namespace zel {

// Builds exceptions that carry a code and keyed text entries beside their message.
zel_exception::zel_exception(const std::string& message, std::uint32_t code)
    : std::runtime_error(message), code_(code) {}

std::string zel_exception::GetEntry(const std::string& key) const {
    const auto it = entries_.find(key);
    // An absent key and one set to empty text look the same to the caller; the lookup adds no
    // entry.
    return it == entries_.end() ? std::string() : it->second;
}

NullPtrException::NullPtrException(const char* interfaceTypeName)
    : zel_exception("A nullptr was dereferenced.", kNullPtrExceptionCode) {
    SetEntry("type", interfaceTypeName ? interfaceTypeName : "");
}

}  // namespace zel
