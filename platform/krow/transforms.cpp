// SPDX-License-Identifier: BSD-3-Clause
// Transforms between two profiles and their application to packed pixels in place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine.h"
#include "matrix_shaper_plan.h"

namespace {

// The LittleCMS layouts behind the packing codes. Alpha is an extra channel that LittleCMS skips,
// so in-place transforms leave it as it was.
struct Packing {
    KRO_PackingCode code;
    cmsUInt32Number format;
    int componentKind;
    int bytesPerPixel;
};
constexpr Packing kPackings[] = {
    {KROW::kPacking_bgra, TYPE_BGRA_8, KROW::kComponent8u, 4},
    {KROW::kPacking_prgb, TYPE_ARGB_8, KROW::kComponent8u, 4},
    {KROW::kPacking_XRGB, TYPE_ARGB_16, KROW::kComponent16u, 8},
    {KROW::kPacking_BGRA, TYPE_BGRA_FLT, KROW::kComponent32f, 16},
    {KROW::kPacking_fRGB, TYPE_ARGB_FLT, KROW::kComponent32f, 16},
};
constexpr int kPackingCount = sizeof kPackings / sizeof kPackings[0];
constexpr int kIntentCount = 4;

constexpr int PackingIndex(KRO_PackingCode code) {
    for (int i = 0; i < kPackingCount; ++i)
        if (kPackings[i].code == code) return i;
    return -1;
}

// 15u white is 32768; the engine's 16-bit white is 65535. Values above white saturate.
inline std::uint16_t From15u(std::uint16_t v) {
    return v >= 32768 ? 65535 : static_cast<std::uint16_t>((std::uint32_t(v) * 65535u + 16384u) >> 15);
}
inline std::uint16_t To15u(std::uint16_t v) {
    return static_cast<std::uint16_t>((std::uint32_t(v) * 32768u + 32767u) / 65535u);
}

}  // namespace

// The layout every caller can use, and the one matrix-shaper plans are checked in.
constexpr int kFloatBGRAPacking = PackingIndex(KROW::kPacking_BGRA);

// One LittleCMS transform per packing and intent, each built on first use, so a transform
// handle serves every layout its callers need. Float pixels between matrix-shaper profiles run a
// plan of LittleCMS's own pipeline instead, where it agrees with LittleCMS's transform.
struct KROTransform {
    KROW::ProfileHandle source;
    KROW::ProfileHandle destination;
    std::once_flag once[kPackingCount][kIntentCount];
    cmsHTRANSFORM transforms[kPackingCount][kIntentCount] = {};
    std::once_flag planOnce[kIntentCount];
    std::unique_ptr<KROW::detail::MatrixShaperPlan> plans[kIntentCount];

    cmsHTRANSFORM Get(int packing, int intent) {
        std::call_once(once[packing][intent], [&] { transforms[packing][intent] = Build(packing, intent); });
        return transforms[packing][intent];
    }

    const KROW::detail::MatrixShaperPlan* Plan(int intent) {
        std::call_once(planOnce[intent], [&] {
            cmsHTRANSFORM reference = Get(kFloatBGRAPacking, intent);
            if (!reference) return;
            std::unique_ptr<KROW::detail::MatrixShaperPlan> plan;
            {
                const ProfileLocks locks(**source, **destination);
                plan = KROW::detail::PlanMatrixShaperTransform((*source)->handle, (*destination)->handle,
                                                               static_cast<cmsUInt32Number>(intent));
            }
            if (plan && KROW::detail::PlanAgreesWithTransform(*plan, reference)) plans[intent] = std::move(plan);
        });
        return plans[intent].get();
    }

    // Both profiles held (once when they are the same one).
    struct ProfileLocks {
        std::unique_lock<std::mutex> source, destination;
        ProfileLocks(KROProfile& s, KROProfile& d)
            : source(s.mutex, std::defer_lock), destination(d.mutex, std::defer_lock) {
            if (&s == &d) {
                source.lock();
            } else {
                std::lock(source, destination);
            }
        }
    };

    cmsHTRANSFORM Build(int packing, int intent) {
        const ProfileLocks locks(**source, **destination);
        KROProfile& s = **source;
        KROProfile& d = **destination;
        const cmsUInt32Number format = kPackings[packing].format;
        // No cache: several threads may run one transform at once. Float data keeps the exact,
        // unclamped pipeline instead of an optimised one that could quantise.
        cmsUInt32Number flags = cmsFLAGS_NOCACHE;
        if (T_FLOAT(format)) flags |= cmsFLAGS_NOOPTIMIZE;
        return cmsCreateTransformTHR(KROW::detail::EngineContext(), s.handle, format, d.handle, format,
                                     static_cast<cmsUInt32Number>(intent), flags);
    }

    ~KROTransform() {
        for (auto& row : transforms)
            for (cmsHTRANSFORM t : row)
                if (t) cmsDeleteTransform(t);
    }
};

namespace KROW {

TransformHandle GetKROTransform(const ProfileHandle& source, const ProfileHandle& destination) {
    if (!source || !*source || !destination || !*destination) return {};
    auto owned = std::make_unique<KROTransform>();
    owned->source = source;
    owned->destination = destination;
    // The two profiles can be joined when the layout every caller can use (float B G R A) can be
    // built; its plan, if any, is made and checked now rather than on the first frame.
    const int intent = static_cast<int>(GetDefaultKROOptions(false).intent);
    if (!owned->Get(kFloatBGRAPacking, intent)) return {};
    owned->Plan(intent);
    struct Box {
        std::unique_ptr<KROTransform> transform;
        KROTransform* pointer;
    };
    auto box = std::make_shared<Box>();
    box->pointer = owned.get();
    box->transform = std::move(owned);
    return TransformHandle(box, &box->pointer);
}

int ApplyKROTransform(const TransformHandle& transform, void* pixels, int rowBytes, int componentKind, int width,
                      int height, KRO_PackingCode packing, const _t_KRO_Options* options) {
    const int index = PackingIndex(packing);
    if (index < 0) return kKROErrorUnsupportedPacking;
    if (!transform || !*transform || !pixels) return kKROErrorBadArgument;
    const Packing& layout = kPackings[index];
    if (componentKind != layout.componentKind || width < 0 || height < 0) return kKROErrorBadArgument;
    if (width == 0 || height == 0) return 0;
    const std::int64_t minimumRowBytes = std::int64_t(width) * layout.bytesPerPixel;
    const std::int64_t stride = rowBytes;
    if ((stride < 0 ? -stride : stride) < minimumRowBytes) return kKROErrorBadArgument;
    const int componentBytes = layout.bytesPerPixel / 4;
    if (reinterpret_cast<std::uintptr_t>(pixels) % componentBytes != 0 || stride % componentBytes != 0)
        return kKROErrorBadArgument;
    const std::uint32_t intent = options ? options->intent : GetDefaultKROOptions(false).intent;
    if (intent >= kIntentCount) return kKROErrorBadArgument;
    auto* base = static_cast<std::uint8_t*>(pixels);
    if (T_FLOAT(layout.format)) {
        if (const detail::MatrixShaperPlan* plan = (*transform)->Plan(static_cast<int>(intent))) {
            for (int y = 0; y < height; ++y)
                detail::RunMatrixShaperPlan(*plan, reinterpret_cast<float*>(base + std::ptrdiff_t(y) * stride), width,
                                            packing == kPacking_fRGB);
            return 0;
        }
    }
    cmsHTRANSFORM engine = (*transform)->Get(index, static_cast<int>(intent));
    if (!engine) return kKROErrorTransformFailed;

    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = base + std::ptrdiff_t(y) * stride;
        if (packing == kPacking_XRGB) {
            auto* samples = reinterpret_cast<std::uint16_t*>(row);
            for (int x = 0; x < width; ++x)
                for (int c = 1; c < 4; ++c) samples[4 * x + c] = From15u(samples[4 * x + c]);
            cmsDoTransform(engine, row, row, static_cast<cmsUInt32Number>(width));
            for (int x = 0; x < width; ++x)
                for (int c = 1; c < 4; ++c) samples[4 * x + c] = To15u(samples[4 * x + c]);
        } else {
            cmsDoTransform(engine, row, row, static_cast<cmsUInt32Number>(width));
        }
    }
    return 0;
}

namespace detail {

const MatrixShaperPlan* MatrixShaperPlanOf(const TransformHandle& transform, std::uint32_t intent) {
    if (!transform || !*transform || intent >= kIntentCount) return nullptr;
    return (*transform)->Plan(static_cast<int>(intent));
}

}  // namespace detail
}  // namespace KROW
