// SPDX-License-Identifier: BSD-3-Clause
#include "engine.h"

#include <cstring>
#include <vector>

KROProfile::~KROProfile() {
    if (handle) cmsCloseProfile(handle);
}

namespace KROW {
namespace detail {
namespace {

void SilentErrorHandler(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

cmsContext EngineContext() {
    // Lives for the whole process: profiles and transforms held by other libraries' static
    // objects may be released after this library's own statics.
    static const cmsContext context = [] {
        cmsContext created = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(created, SilentErrorHandler);
        return created;
    }();
    return context;
}

cmsUInt32Number ColorSpaceSignatureOf(cmsHPROFILE profile) {
    return static_cast<cmsUInt32Number>(cmsGetColorSpace(profile));
}
cmsUInt32Number PCSSignatureOf(cmsHPROFILE profile) { return static_cast<cmsUInt32Number>(cmsGetPCS(profile)); }

ProfileHandle MakeProfileHandle(cmsHPROFILE profile, std::shared_ptr<const zel::RecycledMemory> bytes) {
    if (!profile) return {};
    auto owned = std::make_unique<KROProfile>();
    owned->handle = profile;
    owned->bytes = std::move(bytes);
    char text[512] = {};
    if (cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text) > 0)
        owned->description = text;
    // The handle points at the pointer inside a block that owns the profile (aliasing).
    struct Box {
        std::unique_ptr<KROProfile> profile;
        KROProfile* pointer;
    };
    auto box = std::make_shared<Box>();
    box->pointer = owned.get();
    box->profile = std::move(owned);
    return ProfileHandle(box, &box->pointer);
}

ProfileHandle ProfileFromBytes(std::shared_ptr<const zel::RecycledMemory> bytes) {
    if (!bytes || bytes->size() < 132 || bytes->size() > 0xFFFFFFFFu) return {};
    cmsHPROFILE profile =
        cmsOpenProfileFromMemTHR(EngineContext(), bytes->data(), static_cast<cmsUInt32Number>(bytes->size()));
    if (!profile) return {};
    // A header that parses is not enough: without a usable PCS no transform can ever be built.
    const cmsUInt32Number pcs = PCSSignatureOf(profile);
    if (pcs != cmsSigXYZData && pcs != cmsSigLabData) {
        cmsCloseProfile(profile);
        return {};
    }
    return MakeProfileHandle(profile, std::move(bytes));
}

ProfileHandle ProfileFromBytes(const void* data, std::size_t size) {
    if (!data || size == 0) return {};
    auto memory = zel::RecycledMemory::Create(size);
    if (!memory || memory->size() != size) return {};
    std::memcpy(memory->data(), data, size);
    return ProfileFromBytes(std::shared_ptr<const zel::RecycledMemory>(std::move(memory)));
}

ProfileHandle SerialiseAndOpen(cmsHPROFILE built) {
    if (!built) return {};
    cmsUInt32Number size = 0;
    std::shared_ptr<zel::RecycledMemory> memory;
    if (cmsSaveProfileToMem(built, nullptr, &size) && size > 0) {
        memory = zel::RecycledMemory::Create(size);
        if (memory && memory->size() == size && !cmsSaveProfileToMem(built, memory->data(), &size)) memory.reset();
    }
    cmsCloseProfile(built);
    if (!memory) return {};
    return ProfileFromBytes(std::shared_ptr<const zel::RecycledMemory>(std::move(memory)));
}

}  // namespace detail
}  // namespace KROW
