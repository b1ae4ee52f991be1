// SPDX-License-Identifier: BSD-3-Clause
// Reading ITU-R BT.2124 ITP values of a frame at test points: the frame is copied, with colour
// conversion, into a BT.2100 ICtCp working frame of 32-bit float V U Y A pixels (Y = I, U = Ct,
// V = Cp) and the samples are read where the test points lie.
#pragma once

#include <vector>

#include "VF/VideoFrameManipulators.h"

namespace CSC {
namespace Scripting {

// Whether a frame is measured as scene referred (HLG working frame) rather than display referred
// (PQ): ICC colour spaces never are; model colour spaces by their reference, "either" taking the
// scene-preferred debug switch "CSC.IsScenePreferredConversion".
bool IsSceneReferredMeasurement(const zel::ColorSpace& colorSpace);
// The same for two frames measured together: one that may be either takes the other's reference,
// two that may be either take the switch. Returns 0, or 0xA00F000E when the two disagree.
int IsSceneReferredMeasurement(const zel::ColorSpace& first, const zel::ColorSpace& second, bool& sceneReferred);

// The colour-management settings of a measurement: from its white luminance in cd/m².
zel::ColorManagementSettings MeasurementSettings(unsigned int whiteLuminance);

// Whether two frames can be measured against each other: both there, valid settings, one size,
// equivalent colour spaces (match flags 15), scene or display referred alike. Returns 0 with
// sceneReferred set, or 0xA00F000E.
int CheckFramePair(const VF::VideoFrameManipulators::Frame& a, const VF::VideoFrameManipulators::Frame& b,
                   const zel::ColorManagementSettings& settings, bool& sceneReferred);

// The working colour space: BT.2020 primaries, ICtCp, HLG when scene referred, else PQ.
zel::ColorSpace ITPWorkingColorSpace(bool sceneReferred);

// Appends I, T, P of each test point (x[i], y[i]; the lists are of equal length) to itp.
// Returns 0; 0xA00F000E at the first test point outside the frame (the points before it are
// appended); 0x80000000 when the working frame cannot be made, copied or read.
int SampleITP(const VF::VideoFrameManipulators::Frame& frame, const std::vector<unsigned int>& x,
              const std::vector<unsigned int>& y, const zel::ColorManagementSettings& settings, bool sceneReferred,
              std::vector<float>& itp);

// I, T, P of every pixel of picture rows [top, top + rows) of the frame (0 the top row), row by
// row from the top, three values a pixel into itp (3 × width × rows floats): what SampleITP gives
// for a test point at that pixel. The rows are copied as a frame of their own on the frame's
// memory (FrameBand), into a working frame of their size; all rows of the frame are the frame
// itself. Returns 0, or 0x80000000 as SampleITP and when the rows cannot be viewed.
int SampleITPRows(const VF::VideoFrameManipulators::Frame& frame, int top, int rows,
                  const zel::ColorManagementSettings& settings, bool sceneReferred, float* itp);

// ΔE_ITP of two I, T, P triples (ITU-R BT.2124), in the arithmetic "deltaITP" defines: single
// precision differences, each squared in double and stored in single precision, summed as
// (ΔT² + ΔI²) + ΔP², the square root and the factor 720 in single precision.
float DeltaITP(const float* itpA, const float* itpB);

}  // namespace Scripting
}  // namespace CSC
