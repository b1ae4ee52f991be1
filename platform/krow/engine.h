// SPDX-License-Identifier: BSD-3-Clause
// What the engine wrapper's sources share: the LittleCMS context and the handle types behind the
// opaque KROProfile and KROTransform.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <lcms2.h>

#include "krow.h"

struct KROProfile {
    cmsHPROFILE handle = nullptr;
    // The serialised profile: every handle carries it, so colour spaces and private copies can be
    // made without asking LittleCMS to serialise again.
    std::shared_ptr<const zel::RecycledMemory> bytes;
    std::string description;
    // LittleCMS profiles keep read state (tag cache, I/O position); one user at a time.
    std::mutex mutex;

    ~KROProfile();
};

namespace KROW {
namespace detail {

// The wrapper's own LittleCMS context: its error handler stays silent, so bad profiles never
// print or abort, whatever another user of LittleCMS in the process has installed globally.
cmsContext EngineContext();

// A profile's colour-space and PCS signatures as plain numbers. A header may hold any 32-bit value,
// which LittleCMS's enum types cannot represent, so a signature is never kept in one of them.
cmsUInt32Number ColorSpaceSignatureOf(cmsHPROFILE profile);
cmsUInt32Number PCSSignatureOf(cmsHPROFILE profile);

// Takes ownership of an opened profile and its bytes; empty when profile is null.
ProfileHandle MakeProfileHandle(cmsHPROFILE profile, std::shared_ptr<const zel::RecycledMemory> bytes);
// Opens the bytes as a profile; empty for bytes that are no profile.
ProfileHandle ProfileFromBytes(std::shared_ptr<const zel::RecycledMemory> bytes);
ProfileHandle ProfileFromBytes(const void* data, std::size_t size);
// Serialises a freshly built profile (which it closes) and opens the result as a handle.
ProfileHandle SerialiseAndOpen(cmsHPROFILE built);

struct MatrixShaperPlan;
// The plan a transform runs float pixels with in the intent; empty when LittleCMS's transform runs
// them (the profiles are not both matrix-shaper, or the plan disagreed with it on the probes).
const MatrixShaperPlan* MatrixShaperPlanOf(const TransformHandle& transform, std::uint32_t intent);

}  // namespace detail
}  // namespace KROW
