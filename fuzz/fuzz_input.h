// SPDX-License-Identifier: BSD-3-Clause
// A fuzz target's input taken value by value: each Take reads the next bytes as a value, zeros once
// the input runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take() {
        T value{};
        const std::size_t n = size_ < sizeof value ? size_ : sizeof value;
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    int Small(int count) { return Take<std::uint8_t>() % count; }
    // Up to length bytes as text, fewer where the input ends.
    std::string Text(std::size_t length) {
        if (length > size_) length = size_;
        std::string text(reinterpret_cast<const char*>(data_), length);
        data_ += length;
        size_ -= length;
        return text;
    }
    // What is left, untaken.
    const std::uint8_t* rest() const { return data_; }
    std::size_t restSize() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};
