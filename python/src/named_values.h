// SPDX-License-Identifier: BSD-3-Clause
// Tables of names and the values they stand for: the words an argument takes, the names the
// module gives values.
#pragma once

#include <cstddef>
#include <string>

namespace csc_python {

template <typename Value>
struct NamedValue {
    const char* name;
    Value value;
};

// "a, b, c": the names of a table, for messages.
template <typename Value, std::size_t N>
std::string NamesOf(const NamedValue<Value> (&table)[N]) {
    std::string names;
    for (const NamedValue<Value>& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

// The name of a value in the table, or otherwise when it has none.
template <typename Value, std::size_t N>
const char* NameOfValue(const NamedValue<Value> (&table)[N], Value value, const char* otherwise) {
    for (const NamedValue<Value>& entry : table)
        if (entry.value == value) return entry.name;
    return otherwise;
}

// The value a name stands for in the table; throws an ArgumentError failure listing the names for
// any other ("argument is one of a, b, not 'c'").
[[noreturn]] void ThrowNotOneOf(const char* argument, const std::string& names, const std::string& name);
template <typename Value, std::size_t N>
Value ValueOfName(const NamedValue<Value> (&table)[N], const std::string& name, const char* argument) {
    for (const NamedValue<Value>& entry : table)
        if (name == entry.name) return entry.value;
    ThrowNotOneOf(argument, NamesOf(table), name);
}

}  // namespace csc_python
