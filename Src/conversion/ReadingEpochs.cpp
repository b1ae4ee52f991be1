// SPDX-License-Identifier: BSD-3-Clause
#include "conversion/ReadingEpochs.h"

#include <atomic>

namespace CSC {
namespace epochs {
namespace {

// A thread's announcement: 0 while it does not read, else the epoch its reading started in.
// Records are never freed (a thread that ends gives its record to the next thread), so late
// static destructors can still read.
struct alignas(64) Record {
    std::atomic<std::uint64_t> active{0};
    std::atomic<bool> taken{false};
    Record* next = nullptr;
    int depth = 0;  // only its thread touches it
};

std::atomic<std::uint64_t> gEpoch{1};
std::atomic<Record*> gRecords{nullptr};

Record* TakeRecord() {
    for (Record* r = gRecords.load(std::memory_order_acquire); r; r = r->next) {
        bool expected = false;
        if (r->taken.compare_exchange_strong(expected, true, std::memory_order_acquire)) return r;
    }
    Record* record = new Record;
    record->taken.store(true, std::memory_order_relaxed);
    Record* head = gRecords.load(std::memory_order_relaxed);
    do record->next = head;
    while (!gRecords.compare_exchange_weak(head, record, std::memory_order_release, std::memory_order_relaxed));
    return record;
}

struct ThreadRecord {
    Record* record = TakeRecord();
    ~ThreadRecord() {
        record->active.store(0, std::memory_order_release);
        record->taken.store(false, std::memory_order_release);
    }
};

Record& ThisThread() {
    thread_local ThreadRecord owner;
    return *owner.record;
}

}  // namespace

Reading::Reading() {
    Record& record = ThisThread();
    if (record.depth++ > 0) return;
    // The epoch is announced, then read again: a writer that moved it on in between may already
    // have looked at this record, so the announcement must name an epoch it cannot have missed.
    std::uint64_t epoch = gEpoch.load();
    for (;;) {
        record.active.store(epoch);
        const std::uint64_t again = gEpoch.load();
        if (again == epoch) break;
        epoch = again;
    }
}

Reading::~Reading() {
    Record& record = ThisThread();
    if (--record.depth == 0) record.active.store(0, std::memory_order_release);
}

std::uint64_t Retire() { return gEpoch.fetch_add(1) + 1; }

bool SafeToFree(std::uint64_t epoch) {
    for (Record* r = gRecords.load(std::memory_order_acquire); r; r = r->next) {
        const std::uint64_t active = r->active.load();
        if (active != 0 && active < epoch) return false;
    }
    return true;
}

}  // namespace epochs
}  // namespace CSC
