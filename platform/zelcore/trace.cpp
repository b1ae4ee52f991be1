// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

#include <shared_mutex>
#include <unordered_map>

namespace zel {
namespace {

struct TraceState {
    std::shared_mutex configMutex;
    std::unordered_map<std::string, int> maxLevels;
    std::atomic<std::uint32_t> changeCount{0};

    std::mutex sinkMutex;
    // Shared so that a message in flight keeps its sink alive while another thread replaces it.
    std::shared_ptr<const TraceSink> sink;
};

// Never destroyed: trace sites may run during static destruction of other libraries.
TraceState& State() {
    static TraceState* state = new TraceState;
    return *state;
}

}  // namespace

// Filtering is the trace site's job (TraceEnabled); every message handed in here reaches the sink.
void Trace(int level, const char* category, const std::string& message) {
    TraceState& state = State();
    std::shared_ptr<const TraceSink> sink;
    {
        std::lock_guard<std::mutex> lock(state.sinkMutex);
        sink = state.sink;
    }
    if (sink && *sink) (*sink)(level, category ? std::string(category) : std::string(), message);
}

bool TraceEnabled(const char* category, int level, bool defaultEnabled) {
    TraceState& state = State();
    std::shared_lock<std::shared_mutex> lock(state.configMutex);
    const auto it = state.maxLevels.find(category ? category : "");
    if (it == state.maxLevels.end()) return defaultEnabled;
    return it->second >= 0 && level <= it->second;
}

std::uint32_t TraceChangeCount() { return State().changeCount.load(); }

void SetTraceLevel(const std::string& category, int maxLevel) {
    TraceState& state = State();
    {
        std::unique_lock<std::shared_mutex> lock(state.configMutex);
        state.maxLevels[category] = maxLevel < 0 ? -1 : maxLevel;
    }
    // Counted after the change is visible, so a site that sees the new count reads the new setting.
    state.changeCount.fetch_add(1);
}

void ResetTraceConfiguration() {
    TraceState& state = State();
    {
        std::unique_lock<std::shared_mutex> lock(state.configMutex);
        state.maxLevels.clear();
    }
    state.changeCount.fetch_add(1);
}

TraceSink SetTraceSink(TraceSink sink) {
    TraceState& state = State();
    auto next = std::make_shared<const TraceSink>(std::move(sink));
    std::shared_ptr<const TraceSink> previous;
    {
        std::lock_guard<std::mutex> lock(state.sinkMutex);
        previous = std::move(state.sink);
        state.sink = std::move(next);
    }
    return previous ? *previous : TraceSink();
}

}  // namespace zel
