// SPDX-License-Identifier: BSD-3-Clause
// Frames with known pixels for the frame-operation suites, read and written by picture position
// (frames are bottom-up: picture row y is memory line height - 1 - y), and recorders for the
// contract dialog and the debug database.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VF/VideoFrameManipulators.h"
#include "framelibrary.h"

namespace frame_test {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;
using Pixel8 = std::array<std::uint8_t, 4>;  // B G R A (or V U Y A) bytes
using PixelF = std::array<float, 4>;

inline zel::ColorSpace Named(const char* name) {
    const zel::ColorSpace colorSpace = zel::ZELColorSpaceFromSDKPredefinedColorSpace(name);
    EXPECT_FALSE(colorSpace.empty()) << name;
    return colorSpace;
}

inline const zel::ColorSpace& Rec709() {
    static const zel::ColorSpace colorSpace = Named("BT.709 RGB Full");
    return colorSpace;
}
inline const zel::ColorSpace& PQ() {
    static const zel::ColorSpace colorSpace = Named("BT.2100 PQ RGB Full");
    return colorSpace;
}

inline Frame MakeFrame(zel::PixelFormat format, int width, int height, const zel::ColorSpace& colorSpace = Rec709(),
                       const VF::FrameTraits& traits = VF::FrameTraits()) {
    Frame frame;
    EXPECT_EQ(VF::CreateVideoFrameWithTraits(frame, format, width, height, zel::PixelAspectRatio(), colorSpace, traits),
              0);
    return frame;
}

inline std::uint8_t* Base(const Frame& frame) {
    return static_cast<std::uint8_t*>(frame.Query<zel::IVideoFrameMemoryAccess>()->GetBaseAddress());
}
inline int RowBytes(const Frame& frame) { return frame.Query<zel::IVideoFrame2DPixelMemoryAccess>()->GetRowBytes(); }
inline std::uint8_t* Line(const Frame& frame, int memoryLine) { return Base(frame) + memoryLine * RowBytes(frame); }
inline int MemoryLineOfRow(const Frame& frame, int row) { return frame->GetBounds().height - 1 - row; }

template <class Pixel>
Pixel* At(const Frame& frame, int x, int row) {
    return reinterpret_cast<Pixel*>(Line(frame, MemoryLineOfRow(frame, row))) + x;
}
template <class Pixel>
Pixel Get(const Frame& frame, int x, int row) {
    Pixel pixel;
    std::memcpy(&pixel, At<Pixel>(frame, x, row), sizeof pixel);
    return pixel;
}
template <class Pixel>
void Set(const Frame& frame, int x, int row, const Pixel& pixel) {
    std::memcpy(At<Pixel>(frame, x, row), &pixel, sizeof pixel);
}

// A pixel that tells where it came from: B = column, G = row, R = tag, A = 255.
inline Pixel8 Marker(int x, int row, int tag) { return {std::uint8_t(x), std::uint8_t(row), std::uint8_t(tag), 255}; }
inline void FillWithMarkers(const Frame& frame, int tag) {
    const zel::Rect bounds = frame->GetBounds();
    for (int row = 0; row < bounds.height; ++row)
        for (int x = 0; x < bounds.width; ++x) Set(frame, x, row, Marker(x, row, tag));
}

// Every byte of the frame's memory, padding included.
inline std::vector<std::uint8_t> Bytes(const Frame& frame) {
    const auto memory = frame.Query<zel::IVideoFrameMemoryAccess>();
    const auto* base = static_cast<const std::uint8_t*>(memory->GetBaseAddress());
    return std::vector<std::uint8_t>(base, base + memory->GetDataSize());
}

// Collects what the contract dialog receives while it lives.
class ContractRecorder {
public:
    ContractRecorder() {
        previous_ = zel::SetContractSink([this](const zel::ContractReport& report) { reports.push_back(report); });
    }
    ~ContractRecorder() { zel::SetContractSink(previous_); }
    ContractRecorder(const ContractRecorder&) = delete;
    ContractRecorder& operator=(const ContractRecorder&) = delete;

    std::vector<std::string> Conditions() const {
        std::vector<std::string> conditions;
        for (const auto& report : reports) conditions.push_back(report.condition);
        return conditions;
    }

    std::vector<zel::ContractReport> reports;

private:
    zel::ContractSink previous_;
};

// Sets a debug-database entry for a scope and removes it afterwards.
class ScopedDebugEntry {
public:
    ScopedDebugEntry(std::string key, const std::string& value) : key_(std::move(key)) {
        zel::DebugDatabase::Instance().SetEntry(key_, value);
    }
    ~ScopedDebugEntry() { zel::DebugDatabase::Instance().RemoveEntry(key_); }
    ScopedDebugEntry(const ScopedDebugEntry&) = delete;
    ScopedDebugEntry& operator=(const ScopedDebugEntry&) = delete;

private:
    std::string key_;
};

// Traits of frames that lack what an operation needs.
inline VF::FrameTraits ReadOnly() {
    VF::FrameTraits traits;
    traits.readOnly = true;
    return traits;
}
inline VF::FrameTraits WithoutMemoryAccess() {
    VF::FrameTraits traits;
    traits.offersMemoryAccess = false;
    return traits;
}
inline VF::FrameTraits Without2DAccess() {
    VF::FrameTraits traits;
    traits.offers2DPixelMemoryAccess = false;
    return traits;
}

}  // namespace frame_test
