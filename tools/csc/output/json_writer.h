// SPDX-License-Identifier: BSD-3-Clause
// One JSON object, built member by member, for output that scripts read (RFC 8259).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class JSONObject {
public:
    JSONObject& Add(const std::string& key, const std::string& text);
    JSONObject& Add(const std::string& key, const char* text) { return Add(key, std::string(text)); }
    // A finite number; printed with enough digits to give a float back exactly.
    JSONObject& Add(const std::string& key, double number);
    JSONObject& Add(const std::string& key, std::size_t number);
    JSONObject& Add(const std::string& key, bool value);
    JSONObject& Add(const std::string& key, const JSONObject& object);
    JSONObject& Add(const std::string& key, const std::vector<JSONObject>& objects);
    JSONObject& Add(const std::string& key, const std::vector<std::string>& texts);

    std::string Text() const { return "{" + members_ + "}"; }

private:
    JSONObject& Member(const std::string& key, const std::string& value);
    std::string members_;
};
