// SPDX-License-Identifier: BSD-3-Clause
#include "batch/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

// At most this often, so a fast batch does not spend its time redrawing.
constexpr std::chrono::milliseconds kRedrawInterval{100};
// Returns to the line's start and erases it, so a shorter text leaves no remains of a longer one.
constexpr char kClearLine[] = "\r\033[K";

}  // namespace

std::string ProgressLine(std::size_t done, std::size_t total, double seconds) {
    char line[128];
    int length = std::snprintf(line, sizeof line, "%zu/%zu files", done, total);
    // Without a finished item or elapsed time there is no rate to divide by. 12 of 50 after 3.5 s
    // gives 3.4 files/s, and the 38 left need 11.08 s, shown as 12.
    if (done > 0 && seconds > 0) {
        const double rate = double(done) / seconds;
        const double left = double(total - done) / rate;
        length += std::snprintf(line + length, sizeof line - std::size_t(length), ", %.1f files/s, %.0f s left", rate,
                                std::ceil(left));
    }
    return std::string(line, std::size_t(length));
}

Progress::Progress(std::size_t total, bool quiet)
    : total_(total), enabled_(total > 1 && !quiet && isatty(STDERR_FILENO)) {
    Draw();
}

double Progress::Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

void Progress::Advance() {
    ++done_;
    // The last item skips the interval so the final count appears; after Clear the line is redrawn
    // at the next item.
    if (!visible_ || done_ == total_ || Clock::now() - drawn_ >= kRedrawInterval) Draw();
}

void Progress::Draw() {
    if (!enabled_) return;
    std::fprintf(stderr, "%s%s", kClearLine, ProgressLine(done_, total_, Elapsed()).c_str());
    std::fflush(stderr);
    drawn_ = Clock::now();
    visible_ = true;
}

void Progress::Clear() {
    // Erases only a line that is there, so repeated calls, the destructor's included, write
    // nothing more.
    if (visible_) std::fputs(kClearLine, stderr);
    visible_ = false;
}
