// SPDX-License-Identifier: BSD-3-Clause
// Reference counts, weak references, definitions and call forms under many threads; meaningful
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/run_threads.h"
#include "zelscripting.h"

namespace {

using namespace zel;
using namespace zel::scripting;

constexpr int kThreads = 8;

// Atomic because the last reference can go on the test thread or on a worker, so the destructor
// may run on either.
std::atomic<int> gDestroyed{0};

class Counted : public ScriptObject {
public:
    Counted() : ScriptObject(GetClassname()) {}
    ~Counted() override { ++gDestroyed; }
    static const char* GetClassname() { return "Counted"; }
    static const char* GetDescription() { return ""; }
    static void DefineObject() {
        // In an asynchronous context this item answers with a promise, which the third test below
        // relies on.
        DefineItem(MakeMemberItem<Counted>(MakeItemFlags(ItemKind::kMethod, true, 0x100000, 0), "twice",
                                           MakePropertyType<unsigned int>(), &Counted::Twice, "",
                                           MakeParameterType<unsigned int>()));
    }
    unsigned int Twice(unsigned int value) const { return 2 * value; }
};

TEST(ScriptingConcurrency, WeakReferencesRaceTheLastRelease) {
    gDestroyed = 0;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        ScriptObjectPtr object(new Counted());
        const WeakPtr<ScriptObject> weak(object);
        // Holds the workers at the start, so that their locks overlap the release instead of
        // running before it.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < 50; ++i) {
                    // A lock that succeeds owns a reference until the end of this pass, so the
                    // class name is read from a live object. Once the count has reached zero the
                    // lock comes back empty, which is not a failure here.
                    const ScriptObjectPtr locked = weak.Lock();
                    if (locked) {
                        EXPECT_STREQ(locked->GetClassName(), "Counted");
                    }
                }
            });
        }
        go = true;
        object.reset();
        // The workers use this round's locals by reference, so they must be joined before the
        // round ends. After the join no locked reference is left, and the weak one has to be
        // expired.
        for (auto& thread : threads) thread.join();
        EXPECT_FALSE(weak.Lock());
    }
    // Two hundred rounds with one object each must give 200 destructor runs. A leak would lower
    // the total and a double destruction would raise it.
    EXPECT_EQ(gDestroyed.load(), kRounds);
}

TEST(ScriptingConcurrency, FirstLookupsOnManyThreadsSeeOneDefinition) {
    // Nothing looks the class up before the threads start, so the build on first lookup is itself
    // what they contend for.
    const ScriptObjectDefinitionRegistrar registration(MakeScriptObjectDefinitionInitiator<Counted>());
    std::vector<ScriptObjectDefinition<Counted>*> seen(kThreads);
    RunThreads(kThreads, [&](int t) {
        const ScriptObjectDefinitionPtr definition = ScriptDefinitions::GetInstance().GetObjectDefinition("Counted");
        // Each thread writes its own slot, so the vector needs no lock. The raw pointers are
        // compared while the registration is still in scope.
        seen[t] = dynamic_cast<ScriptObjectDefinition<Counted>*>(definition.get());
    });
    for (auto* definition : seen) {
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition, seen[0]);
    }
}

TEST(ScriptingConcurrency, AsynchronousAndUIThreadCallsFromManyThreads) {
    const ScriptObjectDefinitionRegistrar registration(MakeScriptObjectDefinitionInitiator<Counted>());
    ASSERT_TRUE(StartUIThread());
    const ScriptContextPtr context = ScriptContext::Create(kScriptContextFlag_Asynchronous);
    const ScriptItemDefinitionPtr twice =
        ScriptDefinitions::GetInstance().GetObjectDefinition("Counted")->FindItem("twice");
    RunThreads(kThreads, [&](int t) {
        for (unsigned int i = 0; i < 50; ++i) {
            const ScriptObjectPtr object = CreateScriptObject(context, "Counted", ScriptObjectInitializer());
            const Arguments arguments{MakeValue(i)};
            ValueMap result;
            twice->Call(object, &arguments, &result);
            const auto promise = std::dynamic_pointer_cast<NativePromise>(
                boost::any_cast<std::shared_ptr<NativeObject>>(*result.at(kValueKey)));
            // A failed assertion leaves the lambda for this thread, not the whole test.
            ASSERT_TRUE(promise);
            // Half of the objects are let go before their task has run.
            if ((i + t) % 2 == 0) continue;
            ASSERT_TRUE(promise->Wait(std::chrono::seconds(10)));
            EXPECT_EQ(boost::any_cast<unsigned int>(*promise->GetValue().at(kValueKey)), 2 * i);
            ASSERT_TRUE(DirectVoidCallOnUIThread([] {}, kWaitForever));
        }
    });
    // The threads have been joined by now, so no new calls can arrive while the UI thread stops.
    EXPECT_TRUE(StopUIThread());
}

}  // namespace
