// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

namespace zel {

// Keeps the use count in a shared link block and destroys the object when the last use is
// released.
RefCountedObjectWithWeakPtr::RefCountedObjectWithWeakPtr() : link_(std::make_shared<WeakLink>()) {}

RefCountedObjectWithWeakPtr::~RefCountedObjectWithWeakPtr() = default;

void RefCountedObjectWithWeakPtr::AddUseCount() const { link_->useCount.fetch_add(1, std::memory_order_relaxed); }

void RefCountedObjectWithWeakPtr::ReleaseUseCount() const {
    // fetch_sub returns the old count, so 1 means the last use; acq_rel makes other threads'
    // writes before their releases visible to the destroying thread.
    if (link_->useCount.fetch_sub(1, std::memory_order_acq_rel) == 1) DestroyObject();
}

long RefCountedObjectWithWeakPtr::GetUseCount() const { return link_->useCount.load(std::memory_order_acquire); }

void RefCountedObjectWithWeakPtr::DestroyObject() const { delete this; }

}  // namespace zel
