// SPDX-License-Identifier: BSD-3-Clause
// Profiles from and to colour spaces, colorimetric comparison and the display's profile.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine.h"
#include "orlfile.h"

namespace KROW {
namespace {

std::mutex& MonitorMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& MonitorPath() {
    static std::string path;
    return path;
}

// Far above any display profile, even one with large tables.
constexpr std::uint64_t kMaxProfileFileBytes = std::uint64_t(64) << 20;

// Channels of the device colour spaces whose colours are compared (at most eight); 0 for any other
// signature.
cmsUInt32Number SampledChannels(cmsUInt32Number colorSpace) {
    switch (colorSpace) {
        case cmsSigGrayData:
        case cmsSigMCH1Data:
            return 1;
        case cmsSig2colorData:
        case cmsSigMCH2Data:
            return 2;
        case cmsSigRgbData:
        case cmsSigLabData:
        case cmsSigXYZData:
        case cmsSigYCbCrData:
        case cmsSigLuvData:
        case cmsSigYxyData:
        case cmsSigHsvData:
        case cmsSigHlsData:
        case cmsSigCmyData:
        case cmsSig3colorData:
        case cmsSigMCH3Data:
            return 3;
        case cmsSigCmykData:
        case cmsSig4colorData:
        case cmsSigMCH4Data:
            return 4;
        case cmsSig5colorData:
        case cmsSigMCH5Data:
            return 5;
        case cmsSig6colorData:
        case cmsSigMCH6Data:
            return 6;
        case cmsSig7colorData:
        case cmsSigMCH7Data:
            return 7;
        case cmsSig8colorData:
        case cmsSigMCH8Data:
            return 8;
        default:
            return 0;
    }
}

// PCS XYZ (D50) of a fixed grid of device colours under the intent; empty when the profile cannot
// be evaluated.
std::vector<double> SamplePCS(KROProfile& profile, cmsUInt32Number intent) {
    std::lock_guard<std::mutex> lock(profile.mutex);
    const cmsUInt32Number channels = SampledChannels(detail::ColorSpaceSignatureOf(profile.handle));
    if (channels == 0) return {};
    const int levels = channels == 1 ? 9 : channels == 3 ? 5 : 3;
    std::size_t count = 1;
    for (cmsUInt32Number c = 0; c < channels; ++c) count *= levels;

    std::vector<double> device(count * channels);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t rest = i;
        for (cmsUInt32Number c = 0; c < channels; ++c) {
            device[i * channels + c] = double(rest % levels) / (levels - 1);
            rest /= levels;
        }
    }
    cmsHPROFILE xyz = cmsCreateXYZProfileTHR(detail::EngineContext());
    if (!xyz) return {};
    const cmsUInt32Number inputFormat = FLOAT_SH(1) | CHANNELS_SH(channels) | BYTES_SH(0);
    cmsHTRANSFORM transform = cmsCreateTransformTHR(detail::EngineContext(), profile.handle, inputFormat, xyz,
                                                    TYPE_XYZ_DBL, intent, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    cmsCloseProfile(xyz);
    if (!transform) return {};
    std::vector<double> pcs(count * 3);
    cmsDoTransform(transform, device.data(), pcs.data(), static_cast<cmsUInt32Number>(count));
    cmsDeleteTransform(transform);
    return pcs;
}

// Whether the profile holds tables chosen by rendering intent (A2B, B2A, D2B, B2D), which are the
// only way the intent changes what a profile does.
bool HasTablesPerIntent(KROProfile& profile) {
    static const cmsTagSignature kTables[] = {
        cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigDToB0Tag,
        cmsSigDToB1Tag, cmsSigDToB2Tag, cmsSigDToB3Tag, cmsSigBToD0Tag, cmsSigBToD1Tag, cmsSigBToD2Tag, cmsSigBToD3Tag};
    std::lock_guard<std::mutex> lock(profile.mutex);
    for (cmsTagSignature tag : kTables)
        if (cmsIsTag(profile.handle, tag)) return true;
    return false;
}

bool SamePCS(KROProfile& a, KROProfile& b, cmsUInt32Number intent) {
    {
        std::scoped_lock lock(a.mutex, b.mutex);
        if (detail::ColorSpaceSignatureOf(a.handle) != detail::ColorSpaceSignatureOf(b.handle)) return false;
    }
    const std::vector<double> sa = SamplePCS(a, intent);
    const std::vector<double> sb = SamplePCS(b, intent);
    if (sa.empty() || sa.size() != sb.size()) return false;
    // Tight enough to tell sRGB from P3 or from a gamma 2.4 display by far; loose enough for the
    // 16-bit tables and s15.16 colorants of the same colour space written by different tools.
    constexpr double kTolerance = 1.5e-3;
    for (std::size_t i = 0; i < sa.size(); ++i) {
        if (!std::isfinite(sa[i]) || !std::isfinite(sb[i])) return false;
        if (std::fabs(sa[i] - sb[i]) > kTolerance * std::fmax(1.0, std::fabs(sa[i]))) return false;
    }
    return true;
}

bool SameBytes(const KROProfile& a, const KROProfile& b) {
    return &a == &b || (a.bytes->size() == b.bytes->size() &&
                        std::equal(a.bytes->data(), a.bytes->data() + a.bytes->size(), b.bytes->data()));
}

}  // namespace

ProfileHandle GetKROProfileFromColorSpace(const zel::ColorSpace& colorSpace) {
    if (!colorSpace.IsICC()) return {};
    return detail::ProfileFromBytes(colorSpace.iccProfile);
}

std::shared_ptr<zel::ColorSpace> KROProfileToColorSpace(const ProfileHandle& profile) {
    if (!profile || !*profile || !(*profile)->bytes) return {};
    const KROProfile& p = **profile;
    auto colorSpace = std::make_shared<zel::ColorSpace>();
    colorSpace->kind = zel::kColorSpaceKind_ICC;
    colorSpace->identifier = p.description.empty() ? std::string("ICC Profile") : p.description;
    colorSpace->iccProfile = p.bytes;  // immutable, so it is shared rather than copied
    return colorSpace;
}

bool KROProfilesMatch(const ProfileHandle& a, const ProfileHandle& b) {
    if (!a || !*a || !b || !*b) return false;
    if (SameBytes(**a, **b)) return true;
    return SamePCS(**a, **b, INTENT_RELATIVE_COLORIMETRIC);
}

bool KROProfilesMatch(const ProfileHandle& a, const ProfileHandle& b, std::uint32_t intent) {
    if (!a || !*a || !b || !*b || intent > INTENT_ABSOLUTE_COLORIMETRIC) return false;
    if (SameBytes(**a, **b)) return true;
    const bool byIntent = HasTablesPerIntent(**a) || HasTablesPerIntent(**b);
    return SamePCS(**a, **b, byIntent ? intent : cmsUInt32Number(INTENT_RELATIVE_COLORIMETRIC));
}

_t_KRO_Options GetDefaultKROOptions(bool) { return _t_KRO_Options{}; }

void SetMainMonitorProfilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(MonitorMutex());
    MonitorPath() = path;
}

ProfileHandle CreateMainMonitorKROProfile() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(MonitorMutex());
        path = MonitorPath();
    }
    if (path.empty()) return {};
    // A device or a pipe named by the setting would otherwise block, or be read until memory runs out.
    std::vector<std::uint8_t> bytes;
    if (ORL::ReadRegularFile(path, kMaxProfileFileBytes, bytes) != 0 || bytes.empty()) return {};
    return detail::ProfileFromBytes(bytes.data(), bytes.size());
}

}  // namespace KROW
