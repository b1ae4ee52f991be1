// SPDX-License-Identifier: BSD-3-Clause
#include "zelcore.h"

namespace zel {
namespace {

// Passes each violated precondition to a replaceable sink, or to Trace while none is set. The sink
// sits behind a shared pointer, so a report takes a reference under the mutex and makes the call
// after letting go.
struct ContractState {
    std::mutex mutex;
    std::shared_ptr<const ContractSink> sink;  // empty: the default, a trace
};

ContractState& State() {
    static ContractState* state = new ContractState;
    return *state;
}

void TraceReport(const ContractReport& report) {
    Trace(1, "Contract",
          report.sourceFile + "(" + std::to_string(report.line) + "): " + report.function + ": " + report.condition);
}

}  // namespace

void ContractDialog(const char* condition, const char* sourceFile, const char* function, int line) {
    ContractReport report;
    // Null arguments become empty text, because a std::string must not be built from a null
    // pointer.
    report.condition = condition ? condition : "";
    report.sourceFile = sourceFile ? sourceFile : "";
    report.function = function ? function : "";
    report.line = line;

    std::shared_ptr<const ContractSink> sink;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        sink = State().sink;
    }
    // The mutex is free here, so a sink may call SetContractSink or ContractDialog itself; the
    // local reference keeps it alive if it is replaced meanwhile.
    if (sink && *sink)
        (*sink)(report);
    else
        TraceReport(report);
}

// An empty sink stands for the default; handing back an empty previous sink restores it.
ContractSink SetContractSink(ContractSink sink) {
    std::shared_ptr<const ContractSink> next;
    if (sink) next = std::make_shared<const ContractSink>(std::move(sink));
    std::shared_ptr<const ContractSink> previous;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        previous = std::move(State().sink);
        State().sink = std::move(next);
    }
    return previous ? *previous : ContractSink();
}

}  // namespace zel
