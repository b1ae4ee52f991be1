// SPDX-License-Identifier: BSD-3-Clause
#include "zelscripting.h"

namespace zel {
namespace scripting {

// Holds a result that is settled once: the first Settle stores state, value and type together and
// wakes all waiters, and later ones change nothing.
void NativePromise::Settle(PromiseState state, const ValueMap& value, const TypeInfo& type) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ != PromiseState::kPending) return;
        state_ = state;
        value_ = value;
        type_ = type;
    }
    settled_.notify_all();
}

PromiseState NativePromise::GetState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

bool NativePromise::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true for a rejected promise too, and false on timeout; a zero timeout just polls.
    return settled_.wait_for(lock, timeout, [this] { return state_ != PromiseState::kPending; });
}

ValueMap NativePromise::GetValue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return value_;
}

TypeInfo NativePromise::GetValueType() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return type_;
}

}  // namespace scripting
}  // namespace zel
