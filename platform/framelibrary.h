// SPDX-License-Identifier: BSD-3-Clause
// Frame library: in-memory video frames.
#pragma once

#include <cstdint>
#include <mutex>

#include "mediaframework.h"
#include "zelscripting.h"

namespace VF {

// Makes a writeable, zero-filled, 16-byte-aligned frame offering both memory-access interfaces
// and field access, stored bottom-up (memory line 0 is the bottom picture row). Returns 0, or a
// negative code for sizes that are not positive, byte counts that overflow or cannot be had,
// and formats whose rows cannot be sized. A frame in a DV format holds one compressed DV frame
// (DVFrameBytes) and offers the memory accessor only. The two flags are reserved and always false.
int CreateVideoFrame(zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, int width, int height,
                     zel::PixelAspectRatio pixelAspectRatio, const zel::ColorSpace& colorSpace, bool reserved1,
                     bool reserved2);

// CreateVideoFrame for a creator that writes every pixel before anyone reads one (a renderer copy
// into it, a decoder): the same frame, but its pixels are not cleared first and may hold those of
// an earlier frame until they are written. Row padding is cleared.
int CreateVideoFrameForOverwrite(zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, int width,
                                 int height, zel::PixelAspectRatio pixelAspectRatio, const zel::ColorSpace& colorSpace);

// The pixel memory of frames of kPooledFrameBytes and more is kept when the frame goes, up to a
// limit of bytes (1 GiB unless set), oldest given up first, and handed to the next frame of the
// same byte count: memory that large comes from the system and would otherwise be mapped, faulted
// in page by page and cleared for every frame. Thread-safe.
constexpr std::uint64_t kPooledFrameBytes = std::uint64_t(1) << 20;
// Sets the limit (0 keeps nothing) and frees what lies beyond it; returns the previous limit.
std::uint64_t SetFrameMemoryPoolLimit(std::uint64_t bytes);
std::uint64_t GetFrameMemoryPoolLimit();
// The bytes kept now.
std::uint64_t GetPooledFrameMemoryBytes();
// Frees everything kept (the limit stays); also done before a frame's memory cannot be had.
void ReleasePooledFrameMemory();

constexpr int kFrameErrorBadSize = -1;
constexpr int kFrameErrorOutOfMemory = -2;
constexpr int kFrameErrorUnsupportedFormat = -3;
// ConvertIntoCPUFrame: the destination is empty, read-only, not addressable, or differs in
// format or size.
constexpr int kFrameErrorMismatch = -4;

// Frames of the kinds other callers hand in: without an interface, read-only, hardware-resident.
// Test suites and tools use them to reach paths that CreateVideoFrame's frames never take.
struct FrameTraits {
    bool offersMemoryAccess = true;
    bool offers2DPixelMemoryAccess = true;
    bool readOnly = false;
    bool nonWriteable = false;      // answers INonWriteableVideoFrame
    bool selfDuplicating = false;   // answers ISelfDuplicatingVideoFrame
    bool hardwareResident = false;  // answers IHardwareResidentCPUFrameConversion
    bool nullBaseAddress = false;   // GetBaseAddress answers nullptr
    bool hasAlpha = true;
    int rowPaddingBytes = 0;  // extra bytes at the end of each row
};

int CreateVideoFrameWithTraits(zel::InterfaceRef<zel::IVideoFrame>& frame, zel::PixelFormat format, int width,
                               int height, zel::PixelAspectRatio pixelAspectRatio, const zel::ColorSpace& colorSpace,
                               const FrameTraits& traits);

// The script class "VideoFrame": a frame handed to scripts, with its size as read-only
// properties "width" and "height".
class VideoFrameObject : public zel::scripting::ScriptObject {
public:
    VideoFrameObject();
    explicit VideoFrameObject(const zel::InterfaceRef<zel::IVideoFrame>& frame);
    ~VideoFrameObject() override;

    static void DefineObject();
    static const char* GetClassname();
    static const char* GetDescription();

    // Empty until a frame is set.
    zel::InterfaceRef<zel::IVideoFrame> GetVideoFrame() const;
    void SetVideoFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame);

    unsigned int GetWidth() const;  // 0 without a frame
    unsigned int GetHeight() const;

private:
    mutable std::mutex mutex_;
    zel::InterfaceRef<zel::IVideoFrame> frame_;
};

}  // namespace VF
