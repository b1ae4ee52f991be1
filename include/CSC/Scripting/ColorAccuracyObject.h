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

#include <vector>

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
