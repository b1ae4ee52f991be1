// SPDX-License-Identifier: BSD-3-Clause
// A batch's progress on one line of stderr, rewritten in place: items done of the total, the rate
// and the time left. Only on a terminal, where it is seen and not logged, and not with --quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class Progress {
public:
    Progress(std::size_t total, bool quiet);
    ~Progress() { Clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Shown() const { return enabled_; }
    // One more item finished.
    void Advance();
    // Before anything else is written to stderr.
    void Clear();
    // Seconds since the batch started.
    double Elapsed() const;

private:
    void Draw();

    using Clock = std::chrono::steady_clock;
    std::size_t total_;
    std::size_t done_ = 0;
    bool enabled_;
    bool visible_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};
};

// "12/50 files, 3.4 files/s, 9 s left": the line Progress draws, from its counts.
std::string ProgressLine(std::size_t done, std::size_t total, double seconds);
