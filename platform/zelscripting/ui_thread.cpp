// SPDX-License-Identifier: BSD-3-Clause
#include "zelscripting.h"

#include <deque>
#include <exception>

namespace zel {
namespace scripting {
namespace {

// Runs queued functions one at a time on a single UI thread, in the order they were queued.
// CallFunctionOnUIThread queues and returns, while DirectVoidCallOnUIThread also waits, with an
// optional time limit, and rethrows what the function threw. StartUIThread must come first, since
// without a running thread functions are refused. StopUIThread refuses new functions, lets those
// already queued finish and joins the thread, after which it can be started again.
struct UIThread {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<boost::function<void()>> queue;
    std::thread thread;
    std::atomic<std::thread::id> id{std::thread::id()};
    bool running = false;   // between a start and the end of its stop
    bool stopping = false;  // no more functions are taken
};

// Never destroyed: objects may be released, and so queued, from late static destructors.
UIThread& State() {
    static UIThread* state = new UIThread;
    return *state;
}

void RunUIThread(UIThread& ui) {
    ui.id.store(std::this_thread::get_id());
    for (;;) {
        // Declared outside the locked block, so the function runs and its captures are released
        // with the mutex free; either may queue more work, which needs that mutex.
        boost::function<void()> function;
        {
            std::unique_lock<std::mutex> lock(ui.mutex);
            ui.wake.wait(lock, [&] { return ui.stopping || !ui.queue.empty(); });
            if (ui.queue.empty()) break;  // stopping and drained
            function = std::move(ui.queue.front());
            ui.queue.pop_front();
        }
        // A queued function reports its own failures; one that throws must not end the thread.
        try {
            function();
        } catch (...) {
            Trace(1, "zelscripting", "UI thread: a queued function ended with an exception\r\n");
        }
    }
    ui.id.store(std::thread::id());
}

// The shared state of one waited-for call, so a call that outlives its caller's wait is safe.
struct DirectCall {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
};

}  // namespace

bool StartUIThread() {
    UIThread& ui = State();
    std::lock_guard<std::mutex> lock(ui.mutex);
    if (ui.running) return false;
    ui.stopping = false;
    ui.thread = std::thread(RunUIThread, std::ref(ui));
    ui.running = true;
    return true;
}

bool StopUIThread() {
    UIThread& ui = State();
    // The UI thread cannot join itself.
    if (IsUIThread()) return false;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(ui.mutex);
        if (!ui.running || ui.stopping) return false;
        ui.stopping = true;
        thread = std::move(ui.thread);
    }
    ui.wake.notify_all();
    // Joined without the lock, which the thread needs to drain its queue. running stays true until
    // afterwards, so a StartUIThread meanwhile returns false.
    thread.join();
    std::lock_guard<std::mutex> lock(ui.mutex);
    ui.running = false;
    return true;
}

bool IsUIThreadRunning() {
    UIThread& ui = State();
    std::lock_guard<std::mutex> lock(ui.mutex);
    return ui.running && !ui.stopping;
}

bool IsUIThread() {
    const std::thread::id id = State().id.load();
    return id != std::thread::id() && id == std::this_thread::get_id();
}

bool CallFunctionOnUIThread(boost::function<void()> function) {
    if (!function) return false;
    UIThread& ui = State();
    {
        std::lock_guard<std::mutex> lock(ui.mutex);
        if (!ui.running || ui.stopping) return false;
        ui.queue.push_back(std::move(function));
    }
    ui.wake.notify_one();
    return true;
}

bool DirectVoidCallOnUIThread(boost::function<void()> function, std::uint32_t timeoutMilliseconds) {
    if (!function) return false;
    // Queuing here would make this thread wait for itself, as it is the one that empties the
    // queue. The time limit does not apply on this path.
    if (IsUIThread()) {
        function();
        return true;
    }
    const auto call = std::make_shared<DirectCall>();
    const bool queued = CallFunctionOnUIThread([call, function] {
        std::exception_ptr error;
        try {
            function();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(call->mutex);
            call->error = error;
            call->finished = true;
        }
        call->done.notify_all();
    });
    if (!queued) return false;

    std::unique_lock<std::mutex> lock(call->mutex);
    const auto finished = [&] { return call->finished; };
    if (timeoutMilliseconds == kWaitForever) {
        call->done.wait(lock, finished);
    } else if (!call->done.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), finished)) {
        // A timeout does not cancel the function: with a limit of 50 ms and 80 ms of work the
        // caller gets false at about 50, and the function still runs to its end.
        return false;
    }
    if (call->error) std::rethrow_exception(call->error);
    return true;
}

}  // namespace scripting
}  // namespace zel
