// SPDX-License-Identifier: BSD-3-Clause
// The script class "ColorAccuracy": colour accuracy of frames in the ITP representation of
// ITU-R BT.2124. Frames arrive as "VideoFrame" script objects; each is copied, with colour
// conversion, into a 32-bit float BT.2100 ICtCp working frame (HLG for scene-referred frames, PQ
// otherwise), whose samples are read at the test points.
//
// Script methods (test point i is (x list[i], y list[i]), y = 0 the top row of the picture; the
// white luminance in cd/m² builds the colour-management settings of the copy):
// - "getITPValuesForTestPoints"(frame, x list, y list, white luminance): I, T, P per test point.
//   A test point outside the frame ends the list before it; any other failure gives the empty
//   list.
// - "deltaITP"(frame A, frame B, x list, y list, white luminance): ΔE_ITP = 720 × |ΔITP| per test
//   point. The frames must have the same size and equivalent colour spaces, and agree on being
//   scene or display referred; every failure gives the empty list.
//
// While a call copies, the process-wide debug switch
// "Host.ColorConversion.UseOptimizedModelToModelConversion" is off (also for other conversions in
// the process); afterwards it holds what it held before the first of overlapping calls, or what
// another caller wrote to it meanwhile. Safe to call from several threads at once.
#pragma once

#include <functional>
#include <vector>

#include "mediaframework.h"
#include "zelscripting.h"

namespace CSC {
namespace Scripting {

class ColorAccuracyObject : public zel::scripting::ScriptObject {
public:
    ColorAccuracyObject();
    ~ColorAccuracyObject() override;

    // Registration with the scripting library (done when the library loads).
    static void DefineObject();
    static const char* GetClassname();  // "ColorAccuracy"
    static const char* GetDescription();

    // ΔE_ITP of every pixel of two frames, for C++ callers that measure whole frames: each value
    // is what "deltaITP" gives for a test point at that pixel, bit for bit, with the same checks
    // (sizes, equivalent colour spaces, scene or display referred alike, valid settings). The
    // frames are measured in bands of rows, top row first: a band of each frame is copied into a
    // working frame of the band's size (on the frames' own memory, so no copy of a whole frame and
    // no list of test points or values is ever made), and consume receives the band's values
    // before the next band is measured. bandRows 0 chooses bands of about 4096 pixels.
    // Returns 0; 0xA00F000E when the frames or settings do not fit; 0x80000000 when a band cannot
    // be copied or read (the bands handed over before it stay handed over).
    struct DeltaITPBand {
        unsigned int top = 0;  // the band's first picture row (0: the top row)
        unsigned int rows = 0;
        unsigned int width = 0;
        const float* values = nullptr;  // rows × width values, row by row from the top
    };
    static int MeasureDeltaITP(const zel::InterfaceRef<zel::IVideoFrame>& frameA,
                               const zel::InterfaceRef<zel::IVideoFrame>& frameB, unsigned int whiteLuminance,
                               const std::function<void(const DeltaITPBand&)>& consume, unsigned int bandRows = 0);

private:
    // "deltaITP"
    std::vector<float> GetDeltaITP(const zel::scripting::ScriptObjectPtr& frameA,
                                   const zel::scripting::ScriptObjectPtr& frameB, const std::vector<unsigned int>& x,
                                   const std::vector<unsigned int>& y, unsigned int whiteLuminance) const;
    // "getITPValuesForTestPoints"
    std::vector<float> GetITPValuesForTestPoints(const zel::scripting::ScriptObjectPtr& frame,
                                                 const std::vector<unsigned int>& x, const std::vector<unsigned int>& y,
                                                 unsigned int whiteLuminance) const;
};

}  // namespace Scripting
}  // namespace CSC
