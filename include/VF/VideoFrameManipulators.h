// SPDX-License-Identifier: BSD-3-Clause
// Frame operations: access, copies, fields and interlace, alpha, external buffers.
//
// Frames are stored bottom-up: memory line 0 is the bottom picture row, and rectangles count their
// rows from the top of the frame's bounds. Field 0 and field 1 are the memory lines a frame's
// FieldStartsOnSecondLine answers for (in frames of the frame library field 0 is lines 0, 2, 4 ...).
//
// Conventions of every operation here:
// - An empty frame reference where a frame is needed throws zel::NullPtrException for
//   IVideoFrame; so does a memory-access interface that an operation needs and a frame lacks,
//   unless the operation says it answers with a code.
// - A violated precondition (a read-only destination, a missing accessor that the operation then
//   throws on, fields of unequal height) is reported through zel::ContractDialog with the
//   condition text, the source file "Src\VideoFrameManipulators" and the qualified function name,
//   and the operation goes on.
// - Results: 0 on success, or one of the codes below (CSC::ConvertFrame and the frame library may
//   add their own through the copies).
// - A caller's rectangle, field index or buffer size that does not fit gives a code or leaves the
//   frame as it was; nothing is read or written outside a frame.
//
// Safe from any thread for distinct destination frames.
#pragma once

#include "mediaframework.h"

namespace VF {
namespace VideoFrameManipulators {

using Frame = zel::InterfaceRef<zel::IVideoFrame>;

// The renderer failed to copy or convert (or a frame for the copy could not be made).
constexpr int kResultRendererFailed = static_cast<int>(0xA00F0001u);
// The renderer does not handle the pixel format (its code -16).
constexpr int kResultRendererUnsupported = static_cast<int>(0xA00F0006u);
// A frame offers no memory access, or its rows do not lie inside the memory it reports.
constexpr int kResultNoMemoryAccess = static_cast<int>(0xA00F000Cu);

// ---------------------------------------------------------------------------------------------
// Frame access

// Makes destination refer to a frame with the source's pixels in an addressable format (an
// uncompressed, interleaved four-component format). A source already in one is shared, not
// copied. Otherwise the frame is a copy in the four-component format that holds the source
// without loss at the quality; below quality 5, a shallower requestedFormat is taken instead when
// it is addressable and the renderer handles it. Returns the copy's result (0 or more on
// success); on failure destination is left as it was.
int MakeAddressableVideoFrame(const Frame& source, Frame& destination, zel::PixelFormat requestedFormat,
                              zel::RenderQuality quality);

// The frame itself when it is writeable; an empty reference when it is read-only and cannot be
// written (INonWriteableVideoFrame) or cannot be duplicated; otherwise a writeable duplicate with
// its pixels.
Frame MakeWriteableVideoFrame(Frame frame, zel::RenderQuality quality);

// The frame's bytes per pixel: its 2-D accessor's answer, else computed from the pixel format
// (0 for packed, compressed and unknown formats). 0 for an empty frame.
int GetBytesPerPixelForFrame(const Frame& frame);

// The frame's row bytes: its 2-D accessor's answer, else the packed row of its format and width.
// 0 for an empty frame.
int GetRowBytesForFrame(const Frame& frame);

// ---------------------------------------------------------------------------------------------
// Frame and rectangle copy

// CopyFrameWithFields with the source's field type.
int CopyFrame(const Frame& source, Frame& destination, zel::RenderQuality quality,
              const zel::ColorManagementSettings& settings);

// Copies the source's pixels into the destination, converting pixel format and size with the
// renderer (filter by quality) and colour space with CSC::ConvertFrame where the two colour
// spaces are not equivalent. In that case destination is re-pointed to a new frame of its own
// size, pixel format and colour space that holds the converted pixels (and carries its field
// type, alpha type and extended attributes); read the result through destination after the call.
// fieldType -1 takes the source's field type. The destination takes the source's alpha type,
// extended attributes, name (with " (Copied)" appended when the debug switch "VF.MarkCopiedFrames"
// is "true") and, between frames of equal bounds, its optional rectangle.
// A hardware-resident source converts straight into a matching destination (same format, size,
// pixel aspect ratio, field type and colour space) and returns that conversion's result.
// Returns 0, kResultNoMemoryAccess, kResultRendererUnsupported, kResultRendererFailed, or the
// failure of the colour conversion (the destination then keeps its pixels).
int CopyFrameWithFields(const Frame& source, Frame& destination, zel::RenderQuality quality, zel::FieldType fieldType,
                        const zel::ColorManagementSettings& settings);

// Copies sourceRect of the source into destinationRect of the destination, each clipped to its
// frame's bounds, scaling between the two clipped sizes and converting colour space within the
// rectangle where the colour spaces differ. fieldSelector 0 or 1 takes one field of the source
// (the lines starting at memory line 1 or 0), any other value whole lines. An empty destination
// rectangle does nothing. Returns 0, kResultRendererUnsupported, kResultRendererFailed, or the
// failure of the colour conversion (the destination rectangle then keeps its pixels).
int CopyRect(const Frame& source, const zel::Rect& sourceRect, Frame& destination, const zel::Rect& destinationRect,
             zel::RenderQuality quality, int fieldSelector, const zel::ColorManagementSettings& settings);

// ---------------------------------------------------------------------------------------------
// Field and interlace operations

// Copies one field (0 or 1) of the source into the same field of the destination, scaled to the
// destination's width; the source is first made addressable at the quality. Returns 0,
// kResultRendererUnsupported, kResultRendererFailed or MakeAddressableVideoFrame's failure.
int CopyField(const Frame& source, const Frame& destination, int field, zel::RenderQuality quality);

// Shifts the source's picture down by one line into the destination, so that each field takes the
// other's lines; the top line is repeated.
void SwapFields(const Frame& source, Frame& destination);

// Copies one field of the source into the destination and rebuilds the other field there by
// averaging. Returns 0 or CopyField's failure.
int InterpFieldToFrame(const Frame& source, const Frame& destination, int field);

// Keeps the given field and replaces each line of the other by the average of its two
// neighbours (edge lines by a copy of their one neighbour), then marks the frame progressive.
// Frames whose bytes per pixel is 0 and frames of fewer than two lines are left as they are.
void DeinterlaceVideoFrame(const Frame& frame, int field);

// Filters the source vertically (1/4, 1/2, 1/4; the two edge lines 1/2, 1/2) into the
// destination, which must have the source's size and row layout. Frames whose bytes per pixel is
// 0, frames of fewer than two lines and destinations that cannot hold the source's lines are left
// as they are.
void VerticalConvolve(const Frame& source, const Frame& destination);

// Merges the second frame of a pulldown pair into the first: field 1 of the second replaces field
// 1 of the first. Frames in a DV format are merged by the renderer in their compressed form; this
// renderer has no DV codec, so they keep their data and the result is kResultRendererUnsupported.
// Otherwise returns as CopyField.
int MergePulldownFrames(const Frame& first, const Frame& second);

// ---------------------------------------------------------------------------------------------
// Alpha operations

// The smallest rectangle holding every pixel whose alpha is not zero (a NaN alpha counts, -0.0
// does not), in the frame's bounds coordinates; {0, 0, 0, 0} when there is none. Frames in a
// format other than the 8-bit, 15u and float B G R A and V U Y A ones, and frames without a 2-D
// accessor, give their full bounds.
void CalculateAlphaBounds(const Frame& frame, zel::Rect& bounds);

// alpha = maximum - alpha on every pixel, in place, when the frame has alpha.
void InvertAlpha(const Frame& frame);

// Makes every pixel opaque, in place, and sets the alpha type to 3, when the frame has alpha.
void OpaqueAlpha(const Frame& frame);

// ---------------------------------------------------------------------------------------------
// External buffers: pixels in the frame's own format at a caller's address, rowBytes from one
// line to the next, covering height x rowBytes bytes. The renderer scales between the buffer's
// and the frame's sizes. A buffer whose size is not positive or whose rows cannot hold a line
// leaves everything as it was; so do negative row bytes in these four forms (see ExternalBuffer
// for buffers whose rows run to lower addresses).

// Buffer into the frame; the three-argument form takes the frame's width and height.
void LoadExternal(const Frame& frame, const void* buffer, int rowBytes);
void LoadExternal(const Frame& frame, const void* buffer, int width, int height, int rowBytes);

// Frame into the buffer; the three-argument form takes the frame's width and height.
void StoreExternal(const Frame& frame, void* buffer, int rowBytes);
void StoreExternal(const Frame& frame, void* buffer, int width, int height, int rowBytes);

// A caller's buffer in full: the address of its first row, its size, and the bytes from one row to
// the next, negative for a buffer whose rows run to lower addresses (a bottom-up image given by
// its top row, as the renderer takes it), 0 for packed rows. With more than one row, each must
// hold a line of width pixels of the frame's format (|rowBytes| at least that, and not INT_MIN);
// otherwise, or for a size that is not positive, frame and buffer are left as they were.
struct ExternalBuffer {
    void* firstRow = nullptr;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
};
void LoadExternal(const Frame& frame, const ExternalBuffer& buffer);
void StoreExternal(const Frame& frame, const ExternalBuffer& buffer);

}  // namespace VideoFrameManipulators
}  // namespace VF
