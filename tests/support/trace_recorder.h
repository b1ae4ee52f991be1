// SPDX-License-Identifier: BSD-3-Clause
// Captures traces and contract reports for the duration of a test, then puts the previous sinks
// and an empty trace configuration back.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "zelcore.h"

namespace zeltest {

struct TracedMessage {
    int level;
    std::string category;
    std::string message;
};

class TraceRecorder {
public:
    TraceRecorder() {
        previous_ = zel::SetTraceSink([this](int level, const std::string& category, const std::string& message) {
            std::lock_guard<std::mutex> lock(mutex_);
            messages_.push_back({level, category, message});
        });
    }
    ~TraceRecorder() {
        zel::SetTraceSink(previous_);
        zel::ResetTraceConfiguration();
    }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<TracedMessage> Messages() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    // The messages of one category, joined in the order they came.
    std::string Text(const std::string& category) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const TracedMessage& traced : messages_)
            if (traced.category == category) text += traced.message;
        return text;
    }

private:
    mutable std::mutex mutex_;
    std::vector<TracedMessage> messages_;
    zel::TraceSink previous_;
};

}  // namespace zeltest
