// The four curve tables, keyed by ITU-T H.273 transfer code (vendor codes from 1000 for camera
// logs), built once on first use.
#include "curves/TransferCurveTables.h"

#include <map>
#include <mutex>

namespace CSC {
namespace {

using CurveTable = std::map<std::int32_t, TransferCurve>;

struct CurveTables {
    CurveTable displayDecode;
    CurveTable displayEncode;
    CurveTable sceneDecode;
    CurveTable sceneEncode;
};

void Add(CurveTable& table, std::int32_t code, CurveId id) { table.emplace(code, TransferCurveForId(id)); }

void BuildTables(CurveTables& t) {
    // Power-law codes: BT.709, BT.470 M and B/G, BT.601, SMPTE 240M, xvYCC, BT.2020 10 and 12 bit.
    for (std::int32_t code : {1, 4, 5, 6, 7, 11, 14, 15}) {
        Add(t.displayDecode, code, CurveId::kPowerDecode);
        Add(t.displayEncode, code, CurveId::kPowerEncode);
        Add(t.sceneDecode, code, CurveId::kPowerDecode);
        Add(t.sceneEncode, code, CurveId::kPowerEncode);
    }
    for (CurveTable* table : {&t.displayDecode, &t.displayEncode, &t.sceneDecode, &t.sceneEncode})
        Add(*table, 8, CurveId::kIdentity);

    Add(t.displayDecode, 13, CurveId::kSrgbDecode);
    Add(t.displayEncode, 13, CurveId::kSrgbEncode);

    Add(t.displayDecode, 16, CurveId::kPqEotf);
    Add(t.displayEncode, 16, CurveId::kPqInverseEotf);
    Add(t.sceneDecode, 16, CurveId::kPqSceneDecode);
    Add(t.sceneEncode, 16, CurveId::kPqSceneEncode);

    Add(t.displayDecode, 17, CurveId::kSt428Decode);
    Add(t.displayEncode, 17, CurveId::kSt428Encode);

    Add(t.displayDecode, 18, CurveId::kHlgDisplayDecode);
    Add(t.displayEncode, 18, CurveId::kHlgDisplayEncode);
    Add(t.sceneDecode, 18, CurveId::kHlgInverseOetf);
    Add(t.sceneEncode, 18, CurveId::kHlgOetf);

    // Camera logs are scene-referred only.
    const struct {
        std::int32_t code;
        CurveId decode, encode;
    } logs[] = {
        {1000, CurveId::kSLog2Decode, CurveId::kSLog2Encode},
        {1001, CurveId::kSLog3Decode, CurveId::kSLog3Encode},
        {1010, CurveId::kVLogDecode, CurveId::kVLogEncode},
        {1020, CurveId::kCanonLog2Decode, CurveId::kCanonLog2Encode},
        {1021, CurveId::kCanonLog3Decode, CurveId::kCanonLog3Encode},
        {1022, CurveId::kCanonLogDecode, CurveId::kCanonLogEncode},
    };
    for (const auto& log : logs) {
        Add(t.sceneDecode, log.code, log.decode);
        Add(t.sceneEncode, log.code, log.encode);
    }
}

const CurveTables& Tables() {
    static std::once_flag once;
    static CurveTables tables;
    std::call_once(once, [] { BuildTables(tables); });
    return tables;
}

TransferCurve Lookup(const CurveTable& table, std::int32_t code) {
    const auto it = table.find(code);
    return it == table.end() ? TransferCurve() : it->second;
}

}  // namespace

void GetTransferCurves(const zel::TaggedColorSpace& tags, TransferCurve& decode, TransferCurve& encode) {
    const CurveTables& t = Tables();
    if (tags.referred == 1) {
        decode = Lookup(t.sceneDecode, tags.transfer);
        encode = Lookup(t.sceneEncode, tags.transfer);
    } else if (tags.referred == 0) {
        decode = Lookup(t.displayDecode, tags.transfer);
        encode = Lookup(t.displayEncode, tags.transfer);
    }
}

TransferCurve DisplayEncodingCurve(std::int32_t transfer) { return Lookup(Tables().displayEncode, transfer); }
TransferCurve SceneEncodingCurve(std::int32_t transfer) { return Lookup(Tables().sceneEncode, transfer); }

float TransferGamma(const zel::TaggedColorSpace& tags) {
    if (tags.referred == 1) return 2.0f;
    switch (tags.transfer) {
        case 4:
            return 2.2f;  // BT.470 System M
        case 5:
            return 2.8f;  // BT.470 System B, G
        case 17:
            return 2.6f;  // SMPTE ST 428-1
        default:
            return 2.4f;  // ITU-R BT.1886
    }
}

TransferCurve PqSceneToDisplayAdjustment() { return TransferCurveForId(CurveId::kPqOotf); }
TransferCurve HlgDisplayToSceneAdjustment() { return TransferCurveForId(CurveId::kHlgInverseOotf); }
TransferCurve PqDisplayToSceneAdjustment() { return TransferCurveForId(CurveId::kPqInverseOotf); }
TransferCurve HlgSceneToDisplayAdjustment() { return TransferCurveForId(CurveId::kHlgOotf); }

}  // namespace CSC
