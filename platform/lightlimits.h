// SPDX-License-Identifier: BSD-3-Clause
// The limit of linear light inside a conversion and the edges of the curves' domains that follow
// from it. The model converters' curves and the renderer's rows, which stand in for them, take
// values beyond an edge to the edge, so that both paths give the same results there.
#pragma once

namespace zel {

// Linear light stays within plus or minus 2^32 (cd/m² on the display-referred PQ and HLG
// sides): far above any light a frame means, and far below overflow. The matrices between two
// curves multiply by less than 10^6, so nothing computed on the way comes near the largest float.
constexpr float kLightLimit = 4294967296.0f;

// The last float codes whose light is within the limit.
// The gamma laws at gamma 2.8, the largest of the tables, so the edge holds for every gamma used.
constexpr float kGammaLawCodeLimit = 2756.40381f;
// SMPTE ST 2084, in cd/m².
constexpr float kPQCodeLimit = 1.81878471f;
// ARIB STD-B67 decoded for display (through the OOTF), on grey.
constexpr float kHLGDisplayCodeLimit = 3.28038049f;

}  // namespace zel
