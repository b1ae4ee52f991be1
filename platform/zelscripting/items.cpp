// SPDX-License-Identifier: BSD-3-Clause
#include "zelscripting.h"

#include <boost/function/function_base.hpp>

namespace zel {
namespace scripting {
namespace {

// Carries out calls and writes on script items, choosing the thread from the item's flags and the
// object's context. In an asynchronous context a flagged Call posts a task and hands back a
// promise, which the task later resolves or rejects. Otherwise a UI-thread item blocks the caller
// until the UI thread has run it or the wait times out, and other items run in place. Write has no
// promise route, so it is synchronous in either kind of context.
const std::shared_ptr<const PropertyType<std::shared_ptr<NativeObject>>>& PromiseType() {
    static const auto* type = new std::shared_ptr<const PropertyType<std::shared_ptr<NativeObject>>>(
        MakePropertyType<std::shared_ptr<NativeObject>>());
    return *type;
}

const std::shared_ptr<const PropertyType<UTF16String>>& TextType() {
    static const auto* type = new std::shared_ptr<const PropertyType<UTF16String>>(MakePropertyType<UTF16String>());
    return *type;
}

void RejectWithText(NativePromise& promise, const std::string& text) {
    ValueMap error;
    TextType()->Validate(string::UTF8to16(text), error);
    promise.Reject(error, TextType());
}

// Runs the invoker on the UI thread and waits. The call fills a map of its own, so one that ends
// after the caller stopped waiting writes nothing the caller still reads.
void CallOnUIThread(const ScriptItemDefinitionBase::BoundInvoker& invoker, const Arguments& arguments, ValueMap& result,
                    std::uint32_t timeoutMilliseconds) {
    const auto own = std::make_shared<ValueMap>();
    // Copied because a call that starts after the timeout can no longer rely on the caller's
    // reference.
    const Arguments held = arguments;
    // False covers both a refused call and a timeout, so after this exception the invoker may
    // still run. An exception thrown by the invoker itself passes through to the caller.
    if (!DirectVoidCallOnUIThread([invoker, held, own] { invoker(held, *own); }, timeoutMilliseconds))
        throw InternalErrorException("the call could not be completed on the UI thread");
    // Merges instead of replacing: a result holding x=1, y=2 and an own map holding y=3 give x=1,
    // y=3.
    for (const auto& entry : *own) result[entry.first] = entry.second;
}

}  // namespace

TypeInfo ScriptItemDefinitionBase::Call(const ScriptObjectPtr& object, const Arguments* arguments,
                                        ValueMap* result) const {
    if (!object || !arguments || !result) return valueType_;
    const BoundInvoker invoker = BindReader(object);
    if (!invoker) return valueType_;

    const ScriptContextPtr context = object->GetContext();
    // An object whose context is gone counts as synchronous.
    const bool asynchronousContext = context && (context->GetFlags() & kScriptContextFlag_Asynchronous) != 0;
    if (asynchronousContext && (flags_ & (kItemFlag_CPUBound | kItemFlag_UIThread)) != 0) {
        const auto promise = std::make_shared<NativePromise>(object->GetContextHdl());
        const TypeInfo type = valueType_;
        const Arguments held = *arguments;
        // The task holds the object (through the invoker), each argument and the promise.
        auto task = [invoker, held, promise, type] {
            ValueMap value;
            try {
                if (!invoker) throw boost::bad_function_call();
                invoker(held, value);
                promise->Resolve(value, type);
            } catch (const std::exception& error) {
                // The task runs apart from the caller, so the promise is the way a failure reaches
                // it.
                RejectWithText(*promise, error.what());
            } catch (...) {
                RejectWithText(*promise, "Error");
            }
        };
        // kItemFlag_CPUBound wins when both flags are set.
        const bool accepted =
            (flags_ & kItemFlag_CPUBound) != 0 ? CreateCPUBoundExecutor()->Post(task) : CallFunctionOnUIThread(task);
        if (!accepted) throw InternalErrorException("the asynchronous call was not accepted");
        PromiseType()->Validate(promise, *result);
        return PromiseType();
    }

    if ((flags_ & kItemFlag_UIThread) != 0) {
        CallOnUIThread(invoker, *arguments, *result, GetSynchronousTimeout());
        ReValidatePropertyValue(valueType_, *result);
        return valueType_;
    }

    invoker(*arguments, *result);
    return valueType_;
}

void ScriptItemDefinitionBase::Write(const ScriptObjectPtr& object, const Arguments* arguments,
                                     ValueMap* result) const {
    if (!object || !arguments || !result) return;
    const BoundInvoker writer = BindWriter(object);
    if (!writer) return;
    if ((flags_ & kItemFlag_UIThread) != 0) {
        CallOnUIThread(writer, *arguments, *result, GetSynchronousTimeout());
    } else {
        writer(*arguments, *result);
    }
}

}  // namespace scripting
}  // namespace zel
