// SPDX-License-Identifier: BSD-3-Clause
// The four curve tables, keyed by ITU-T H.273 transfer code (vendor codes from 1000 for camera
// logs), built once on first use.
#include "curves/TransferCurveTables.h"

#include <map>
#include <mutex>

namespace CSC {
namespace {

namespace T = zel::Transfer;

using CurveTable = std::map<std::int32_t, TransferCurve>;

// Sides are not filled alike: sRGB and ST 428 have display entries only, the camera logs scene
// entries only. A code missing from a table is a normal result, not an error.
struct CurveTables {
    CurveTable displayDecode;
    CurveTable displayEncode;
    CurveTable sceneDecode;
    CurveTable sceneEncode;
};

// emplace keeps the first entry, so adding a code twice to one table silently drops the second
// curve.
void Add(CurveTable& table, std::int32_t code, CurveId id) { table.emplace(code, TransferCurveForId(id)); }

void BuildTables(CurveTables& t) {
    // The power-law codes.
    for (std::int32_t code :
         {T::kBT709, T::kGamma22, T::kGamma28, T::kBT601, T::kSMPTE240M, T::kXvYCC, T::kBT2020_10, T::kBT2020_12}) {
        // These codes share one formula and differ in the exponent alone, which TransferGamma
        // picks from the tags.
        Add(t.displayDecode, code, CurveId::kPowerDecode);
        Add(t.displayEncode, code, CurveId::kPowerEncode);
        Add(t.sceneDecode, code, CurveId::kPowerDecode);
        Add(t.sceneEncode, code, CurveId::kPowerEncode);
    }
    for (CurveTable* table : {&t.displayDecode, &t.displayEncode, &t.sceneDecode, &t.sceneEncode})
        Add(*table, T::kLinear, CurveId::kIdentity);

    Add(t.displayDecode, T::kSRGB, CurveId::kSrgbDecode);
    Add(t.displayEncode, T::kSRGB, CurveId::kSrgbEncode);

    Add(t.displayDecode, T::kPQ, CurveId::kPqEotf);
    Add(t.displayEncode, T::kPQ, CurveId::kPqInverseEotf);
    // For PQ the display pair is the plain EOTF and its inverse. The scene pair adds the OOTF:
    // decoding runs the EOTF and then the inverse OOTF, encoding the OOTF and then the inverse
    // EOTF.
    Add(t.sceneDecode, T::kPQ, CurveId::kPqSceneDecode);
    Add(t.sceneEncode, T::kPQ, CurveId::kPqSceneEncode);

    Add(t.displayDecode, T::kST428, CurveId::kSt428Decode);
    Add(t.displayEncode, T::kST428, CurveId::kSt428Encode);

    // HLG is the other way round: the scene pair is the plain OETF and its inverse, and the
    // display pair adds the OOTF, which weighs all three channels together.
    Add(t.displayDecode, T::kHLG, CurveId::kHlgDisplayDecode);
    Add(t.displayEncode, T::kHLG, CurveId::kHlgDisplayEncode);
    Add(t.sceneDecode, T::kHLG, CurveId::kHlgInverseOetf);
    Add(t.sceneEncode, T::kHLG, CurveId::kHlgOetf);

    // Camera logs are scene-referred only.
    const struct {
        std::int32_t code;
        CurveId decode, encode;
    } logs[] = {
        {T::kSLog2, CurveId::kSLog2Decode, CurveId::kSLog2Encode},
        {T::kSLog3, CurveId::kSLog3Decode, CurveId::kSLog3Encode},
        {T::kVLog, CurveId::kVLogDecode, CurveId::kVLogEncode},
        {T::kCanonLog2, CurveId::kCanonLog2Decode, CurveId::kCanonLog2Encode},
        {T::kCanonLog3, CurveId::kCanonLog3Decode, CurveId::kCanonLog3Encode},
        {T::kCanonLog, CurveId::kCanonLogDecode, CurveId::kCanonLogEncode},
    };
    for (const auto& log : logs) {
        Add(t.sceneDecode, log.code, log.decode);
        Add(t.sceneEncode, log.code, log.encode);
    }
}

// call_once makes threads that arrive during the build wait for full tables. Nothing writes to
// them afterwards, so the returned reference can be read without a lock.
const CurveTables& Tables() {
    static std::once_flag once;
    static CurveTables tables;
    std::call_once(once, [] { BuildTables(tables); });
    return tables;
}

// An unknown code gives a default-constructed, empty curve, which the caller has to test for.
TransferCurve Lookup(const CurveTable& table, std::int32_t code) {
    const auto it = table.find(code);
    return it == table.end() ? TransferCurve() : it->second;
}

}  // namespace

// Both curves come from the same side, so that encode undoes decode. Scene-referred sRGB yields
// two empty curves, since only the display tables hold that code.
void GetTransferCurves(const zel::TaggedColorSpace& tags, TransferCurve& decode, TransferCurve& encode) {
    const CurveTables& t = Tables();
    if (tags.referred == zel::Referred::kScene) {
        decode = Lookup(t.sceneDecode, tags.transfer);
        encode = Lookup(t.sceneEncode, tags.transfer);
    } else if (tags.referred == zel::Referred::kDisplay) {
        decode = Lookup(t.displayDecode, tags.transfer);
        encode = Lookup(t.displayEncode, tags.transfer);
    }
}

// The caller chooses the side here, as no tags are passed: kSLog3 is empty from the display
// function and found by the scene one.
TransferCurve DisplayEncodingCurve(std::int32_t transfer) { return Lookup(Tables().displayEncode, transfer); }
TransferCurve SceneEncodingCurve(std::int32_t transfer) { return Lookup(Tables().sceneEncode, transfer); }

float TransferGamma(const zel::TaggedColorSpace& tags) {
    // Tested before the code, so scene-referred kGamma22 gives 2.0, not 2.2. Tags that are neither
    // scene nor display go on to the switch.
    if (tags.referred == zel::Referred::kScene) return 2.0f;
    switch (tags.transfer) {
        case T::kGamma22:
            return 2.2f;  // BT.470 System M
        case T::kGamma28:
            return 2.8f;  // BT.470 System B, G
        case T::kST428:
            return 2.6f;  // SMPTE ST 428-1
        default:
            return 2.4f;  // ITU-R BT.1886
    }
}

// The PQ OOTF takes scene light 1.0 to about 10000 cd/m².
TransferCurve PqSceneToDisplayAdjustment() { return TransferCurveForId(CurveId::kPqOotf); }
// The HLG curves need B, G and R together, because their factor depends on luminance: 1000 cd/m²
// on all three becomes scene light 1.0.
TransferCurve HlgDisplayToSceneAdjustment() { return TransferCurveForId(CurveId::kHlgInverseOotf); }
TransferCurve PqDisplayToSceneAdjustment() { return TransferCurveForId(CurveId::kPqInverseOotf); }
TransferCurve HlgSceneToDisplayAdjustment() { return TransferCurveForId(CurveId::kHlgOotf); }

}  // namespace CSC
