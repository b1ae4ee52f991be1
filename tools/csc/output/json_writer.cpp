// SPDX-License-Identifier: BSD-3-Clause
#include "output/json_writer.h"

#include <cstdio>

#include "zelcore.h"

namespace {

// A JSON string of UTF-8 text; ill-formed sequences (a file name can hold any bytes) become U+FFFD.
std::string Quoted(const std::string& text) {
    // The round trip through UTF-16 is what replaces ill-formed bytes, so the loop below sees only
    // well-formed UTF-8 and can work byte by byte.
    const std::string utf8 = zel::string::UTF16toStdString(zel::string::UTF8to16(text));
    std::string quoted = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            // Bytes of 0x80 and above pass through unescaped, as JSON allows raw UTF-8 in strings.
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

// The value must already be JSON text, since only the key is quoted here. Keys are not checked for
// duplicates.
JSONObject& JSONObject::Member(const std::string& key, const std::string& value) {
    if (!members_.empty()) members_ += ", ";
    members_ += Quoted(key) + ": " + value;
    return *this;
}

JSONObject& JSONObject::Add(const std::string& key, const std::string& text) { return Member(key, Quoted(text)); }

JSONObject& JSONObject::Add(const std::string& key, double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", number);
    return Member(key, text);
}

JSONObject& JSONObject::Add(const std::string& key, std::size_t number) { return Member(key, std::to_string(number)); }

// A string literal would convert to bool before std::string, so the const char* overload in the
// class has to stay.
JSONObject& JSONObject::Add(const std::string& key, bool value) { return Member(key, value ? "true" : "false"); }

JSONObject& JSONObject::Add(const std::string& key, const JSONObject& object) { return Member(key, object.Text()); }

JSONObject& JSONObject::Add(const std::string& key, const std::vector<std::string>& texts) {
    std::string list = "[";
    // The separator goes before each element but the first, so an empty list gives "[]".
    for (std::size_t i = 0; i < texts.size(); ++i) list += (i ? ", " : "") + Quoted(texts[i]);
    return Member(key, list + "]");
}

JSONObject& JSONObject::Add(const std::string& key, const std::vector<JSONObject>& objects) {
    std::string list = "[";
    for (std::size_t i = 0; i < objects.size(); ++i) list += (i ? ", " : "") + objects[i].Text();
    return Member(key, list + "]");
}
