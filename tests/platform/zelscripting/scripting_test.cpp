// SPDX-License-Identifier: BSD-3-Clause
// The scripting layer as a host drives it: definitions built on first lookup, instances made in a
// context, items called in their three forms, values checked at the boundary.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "zelscripting.h"

namespace {

using namespace zel;
using namespace zel::scripting;

// The thread bits are or-ed on at each item below, because the arguments of MakeItemFlags cannot
// set the UI-thread bit; the last row of the flag table further down shows this.
constexpr std::uint32_t kMethod = MakeItemFlags(ItemKind::kMethod, true, 0x400000, 0);
constexpr std::uint32_t kProperty = MakeItemFlags(ItemKind::kProperty, false, 0x80000, 0);

// Written by Add and by the stored property's reader and writer. Tests compare it with their own
// thread id to learn where a call ran, so it must be read before another recorded call overwrites
// it.
std::atomic<std::thread::id> gLastCallThread;
// Counts every Other constructed, including those tests make directly with new, so a test should
// compare differences and not totals.
std::atomic<int> gComponentsMade{0};

// A class whose items cover the three call forms.
class Probe : public ScriptObject {
public:
    Probe() : ScriptObject(GetClassname()) {}
    static const char* GetClassname() { return "Probe"; }
    static const char* GetDescription() { return "Probe exercises the call forms"; }

    static void DefineObject() {
        const auto number = MakePropertyType<unsigned int>();
        const auto parameter = MakeParameterType<unsigned int>();
        DefineItem(MakeMemberItem<Probe>(kMethod, "add", number, &Probe::Add, "", parameter, parameter));
        // The same Add stands behind three items that differ in name and flags, so a different
        // thread or answer comes from the call form and not from the method.
        DefineItem(MakeMemberItem<Probe>(kMethod | kItemFlag_UIThread, "addOnUI", number, &Probe::Add, "", parameter,
                                         parameter));
        DefineItem(MakeMemberItem<Probe>(kMethod | kItemFlag_CPUBound, "addAsync", number, &Probe::Add, "", parameter,
                                         parameter));
        DefineItem(MakeMemberItem<Probe>(kMethod | kItemFlag_CPUBound, "fail", number, &Probe::Fail, "", parameter));
        DefineItem(
            MakeMemberItem<Probe>(kMethod | kItemFlag_UIThread, "failOnUI", number, &Probe::Fail, "", parameter));
        DefineItem(
            MakeMemberItem<Probe>(kMethod | kItemFlag_UIThread, "sleepOnUI", number, &Probe::Sleep, "", parameter));
        // The class name given to the parameter type makes an object of another class fail
        // validation before Same runs.
        DefineItem(MakeMemberItem<Probe>(kMethod, "same", MakePropertyType<bool>(), &Probe::Same, "",
                                         MakeParameterType<ScriptObjectPtr>("Probe")));
        DefineItem(MakeMemberItem<Probe>(kMethod, "makeOther", MakePropertyType<ScriptObjectPtr>("Probe"),
                                         &Probe::MakeOther, ""));
        // A property with a writer, direct and on the UI thread.
        for (const std::uint32_t extra : {0u, kItemFlag_UIThread}) {
            // These invokers are written by hand, so they do their own conversion: the reader has
            // Validate put the stored number into the result map, where the tests find it under
            // kValueKey.
            ScriptItemDefinition<Probe>::Invoker reader = [](Probe& probe, const Arguments&, ValueMap& result) {
                gLastCallThread = std::this_thread::get_id();
                MakePropertyType<unsigned int>()->Validate(probe.stored_.load(), result);
            };
            ScriptItemDefinition<Probe>::Invoker writer = [](Probe& probe, const Arguments& arguments, ValueMap&) {
                gLastCallThread = std::this_thread::get_id();
                // Takes argument 0 as an unsigned int. Validate throws before the assignment when
                // the argument is unfit, so the old value stays.
                probe.stored_ = MakeParameterType<unsigned int>()->Validate(0, arguments);
            };
            DefineItem(boost::intrusive_ptr<ScriptItemDefinition<Probe>>(new ScriptItemDefinition<Probe>(
                kProperty | extra, extra ? "storedOnUI" : "stored", number, {}, "", reader, writer)));
        }
    }

private:
    unsigned int Add(unsigned int a, unsigned int b) const {
        gLastCallThread = std::this_thread::get_id();
        return a + b;
    }
    // Zero throws a standard exception with a message; any other number throws an int, which
    // carries no text. The promise test needs both, to see which reason a rejection gives.
    unsigned int Fail(unsigned int how) const {
        if (how == 0) throw std::runtime_error("boom");
        throw 42;
    }
    // Keeps the UI thread busy for longer than a caller is willing to wait, as the timeout test
    // needs.
    unsigned int Sleep(unsigned int milliseconds) const {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return milliseconds;
    }
    // Compares identity, not content, so a null argument gives false.
    bool Same(const ScriptObjectPtr& other) const { return other.get() == this; }
    // Uses the object's own context handle, so the new Probe lands in the same context as the one
    // that was called.
    ScriptObjectPtr MakeOther() const {
        return CreateScriptObject(GetContextHdl(), "Probe", ScriptObjectInitializer());
    }

    // Atomic because the two property items reach it from different threads, the caller's and the
    // UI thread.
    std::atomic<unsigned int> stored_{0};
};

// Another class, for calls on an object of the wrong class and for component groups.
class Other : public ScriptObject {
public:
    Other() : ScriptObject(GetClassname()) { ++gComponentsMade; }
    static const char* GetClassname() { return "Other"; }
    static const char* GetDescription() { return ""; }
    static void DefineObject() {}
};

// Items before the failure stay, the rest of the definition is lost.
class Failing : public ScriptObject {
public:
    Failing() : ScriptObject(GetClassname()) {}
    static const char* GetClassname() { return "Failing"; }
    static const char* GetDescription() { return ""; }
    static void DefineObject() {
        DefineItem(MakeMemberItem<Failing>(kProperty, "before", MakePropertyType<bool>(), &Failing::Get, ""));
        throw std::runtime_error("definition failed");
    }
    bool Get() const { return true; }
};

// Ends on the UI thread when one runs.
std::atomic<std::thread::id> gUIBoundDestroyedOn;
// Not registered as a class; the test that uses it makes it with new.
class UIBound : public ScriptObject {
public:
    UIBound() : ScriptObject("UIBound") {}
    ~UIBound() override { gUIBoundDestroyedOn = std::this_thread::get_id(); }
    bool DestructOnMainThread() const override { return true; }
};

// These registrars live as long as the program, so Probe's definition, and any setting changed on
// its items, is shared by all the tests.
const ScriptObjectDefinitionRegistrar kProbeRegistration(MakeScriptObjectDefinitionInitiator<Probe>());
const ScriptObjectDefinitionRegistrar kFailingRegistration(MakeScriptObjectDefinitionInitiator<Failing>());

// A component group of Probe, registered before any lookup builds Probe's definition.
const bool kComponentGroupRegistered = [] {
    const ScriptObjectDefinitionPtr component(new ScriptObjectDefinition<Other>("Other", ""));
    // The group is keyed by the readable C++ type name of Probe, not by its script name.
    ScriptDefinitions::GetInstance().AddScriptComponentGroupDefinition(ReadableTypeName(typeid(Probe)), component);
    return true;
}();

// The type must match exactly, since any_cast throws on a stored int when asked for unsigned int.
// A missing key throws as well, from at.
template <class T>
T Value(const ValueMap& map) {
    return boost::any_cast<T>(*map.at(kValueKey));
}

class ScriptingTest : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early, so the next test starts without a UI
    // thread. Several tests first check what happens when none is running.
    void TearDown() override { StopUIThread(); }

    ScriptObjectPtr Make(const ScriptContextPtr& context) {
        return CreateScriptObject(context, "Probe", ScriptObjectInitializer());
    }
    ScriptItemDefinitionPtr Item(const std::string& name) {
        const ScriptObjectDefinitionPtr definition = ScriptDefinitions::GetInstance().GetObjectDefinition("Probe");
        // Gives an empty pointer when the class is not found; the tests use the item straight
        // away.
        return definition ? definition->FindItem(name) : ScriptItemDefinitionPtr();
    }

    // Both contexts are made anew for each test, since the fixture is constructed once per test.
    // Which of the two an object is made in decides whether its thread-bound items wait or answer
    // with a promise.
    ScriptContextPtr direct_ = ScriptContext::Create(0);
    ScriptContextPtr asynchronous_ = ScriptContext::Create(kScriptContextFlag_Asynchronous);
};

TEST(ReferenceCounting, WeakReferenceLocksOnlyWhileTheObjectLives) {
    ScriptContextPtr context = ScriptContext::Create(0);
    // A handle adds nothing to the use count: it stays 1 here and rises to 2 only while the locked
    // pointer below is in scope.
    const ScriptContextHdl handle(context);
    EXPECT_EQ(context->GetUseCount(), 1);
    {
        const ScriptContextPtr locked = handle.Lock();
        EXPECT_EQ(locked.get(), context.get());
        EXPECT_EQ(context->GetUseCount(), 2);
    }
    context.reset();
    EXPECT_TRUE(handle.Expired());
    EXPECT_FALSE(handle.Lock());
}

TEST(ItemFlags, ComposeTheFlagWordFromItsThreeArguments) {
    struct Case {
        ItemKind kind;
        bool b;
        std::uint32_t f, g, expected;
    };
    // In these rows a method contributes 0x4, a property 0x1, and true adds 0x40. The first row is
    // thus 0x400000 + 0x44 = 0x400044, and the third is 0xFFFFFFFF cut to 0x580000, plus 0x4.
    const Case cases[] = {
        {ItemKind::kMethod, true, 0x400000, 0, 0x400044},     {ItemKind::kProperty, false, 0x80000, 0, 0x80001},
        {ItemKind::kMethod, false, 0xFFFFFFFF, 0, 0x580004},   // F keeps 0x580000 only
        {ItemKind::kProperty, false, 0, 0xFFFFFFFF, 0x60001},  // G keeps 0x60000 only
        {ItemKind::kMethod, true, 0x200000, 0x200000, 0x44},   // neither reaches the UI-thread bit
    };
    for (const Case& c : cases) EXPECT_EQ(MakeItemFlags(c.kind, c.b, c.f, c.g), c.expected);
}

TEST_F(ScriptingTest, DefinitionIsBuiltOnFirstLookupWithItemsInOrderAndComponentGroups) {
    const ScriptObjectDefinitionPtr definition = ScriptDefinitions::GetInstance().GetObjectDefinition("Probe");
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->GetName(), "Probe");
    EXPECT_EQ(definition->GetDescription(), "Probe exercises the call forms");
    EXPECT_EQ(definition->GetClassType(), typeid(Probe));
    std::vector<std::string> names;
    for (const auto& item : definition->GetItems()) names.push_back(item->GetName());
    // The order is that of the DefineItem calls in Probe::DefineObject, so adding or moving an
    // item there means changing this list.
    EXPECT_EQ(names, (std::vector<std::string>{"add", "addOnUI", "addAsync", "fail", "failOnUI", "sleepOnUI", "same",
                                               "makeOther", "stored", "storedOnUI"}));
    ASSERT_EQ(definition->ComponentsEnd() - definition->ComponentsBegin(), 1);
    EXPECT_EQ((*definition->ComponentsBegin())->GetName(), "Other");

    // Taken as a baseline because other tests raise the same counter.
    const int before = gComponentsMade;
    const ScriptObjectPtr probe = Make(direct_);
    EXPECT_EQ(gComponentsMade, before + 1);
    ASSERT_EQ(probe->GetComponents().size(), 1u);
    EXPECT_STREQ(probe->GetComponents()[0]->GetClassName(), "Other");
    EXPECT_EQ(probe->GetDefinition(), definition);
    EXPECT_EQ(probe->GetContext(), direct_);
}

TEST_F(ScriptingTest, DefinitionThatThrowsKeepsTheItemsAddedBefore) {
    const ScriptObjectDefinitionPtr definition = ScriptDefinitions::GetInstance().GetObjectDefinition("Failing");
    ASSERT_TRUE(definition);
    // DefineObject threw after its first item, yet the lookup still yields a definition that holds
    // this item.
    ASSERT_EQ(definition->GetItems().size(), 1u);
    EXPECT_EQ(definition->GetItems()[0]->GetName(), "before");
}

TEST_F(ScriptingTest, RegistrarThatEndsTakesItsDefinitionsAlong) {
    {
        const ScriptObjectDefinitionRegistrar registration(MakeScriptObjectDefinitionInitiator<Other>());
        EXPECT_TRUE(ScriptDefinitions::GetInstance().GetObjectDefinition("Other"));
    }
    // Other is still a component of Probe's group at this point, but that does not make it
    // available by name.
    EXPECT_FALSE(ScriptDefinitions::GetInstance().GetObjectDefinition("Other"));
}

TEST_F(ScriptingTest, InstancesNeedALiveContextAndARegisteredClass) {
    ScriptContextPtr context = ScriptContext::Create(0);
    const ScriptContextHdl handle(context);
    int initialised = 0;
    // The initialiser adds 1 only for a non-null object, so a total of 1 shows both that it ran
    // once and that it was given the instance.
    const ScriptObjectPtr probe =
        CreateScriptObject(handle, "Probe", [&](const ScriptObjectPtr& object) { initialised += object ? 1 : 0; });
    EXPECT_TRUE(probe);
    EXPECT_EQ(initialised, 1);
    // An unknown class, like an expired context below, gives an empty pointer and not an
    // exception.
    EXPECT_FALSE(CreateScriptObject(handle, "NoSuchClass", ScriptObjectInitializer()));
    context.reset();
    EXPECT_FALSE(CreateScriptObject(handle, "Probe", ScriptObjectInitializer()));
    EXPECT_FALSE(ScriptDefinitions::GetInstance().GetObjectDefinition("Probe")->CreateInstance(nullptr, false));
    // The object outlives its context; it only loses the way back to it.
    EXPECT_FALSE(probe->GetContext());
}

TEST_F(ScriptingTest, ObjectFlagsAndFactoryInstances) {
    // Built without the registry, so flags set on it cannot leak into other tests.
    const ScriptObjectDefinitionPtr definition(new ScriptObjectDefinition<Other>("Other", ""));
    definition->SetObjectFlags(0x400);
    const ScriptObjectPtr plain = definition->CreateInstance(direct_, false);
    EXPECT_TRUE(plain->IsEventTarget());
    EXPECT_FALSE(plain->IsFactoryObject());
    EXPECT_FALSE(plain->HasAdapter());
    const ScriptObjectPtr factory = definition->CreateInstance(direct_, true);
    EXPECT_TRUE(factory->IsFactoryObject());
    EXPECT_TRUE(factory->HasAdapter());  // a pending factory object asks for its adapter at once
    EXPECT_FALSE(factory->IsPending());
}

TEST_F(ScriptingTest, DirectCallRunsOnTheCallingThread) {
    const ScriptObjectPtr probe = Make(asynchronous_);  // no thread bit: direct even here
    const Arguments arguments{MakeValue(2u), MakeValue(3u)};
    ValueMap result;
    const TypeInfo type = Item("add")->Call(probe, &arguments, &result);
    EXPECT_EQ(Value<unsigned int>(result), 5u);
    EXPECT_EQ(gLastCallThread.load(), std::this_thread::get_id());
    // Call returns the item's declared value type, the same type object GetValueType gives; the
    // value itself travels in the result map.
    EXPECT_EQ(type, Item("add")->GetValueType());
}

TEST_F(ScriptingTest, CallsThatCannotRunDoNothing) {
    const ScriptObjectPtr probe = Make(direct_);
    const ScriptObjectPtr other(new Other());
    const Arguments arguments{MakeValue(2u), MakeValue(3u)};
    ValueMap result;
    const ScriptItemDefinitionPtr add = Item("add");
    // Each of the four calls lacks something: the object, the arguments, the result map or an
    // object of the right class. All return the declared type without throwing, so a caller has to
    // look at the result map to know whether anything ran.
    EXPECT_EQ(add->Call(nullptr, &arguments, &result), add->GetValueType());
    EXPECT_EQ(add->Call(probe, nullptr, &result), add->GetValueType());
    EXPECT_EQ(add->Call(probe, &arguments, nullptr), add->GetValueType());
    // A target of the wrong class is skipped quietly, whereas an argument of the wrong class
    // throws, as the next test shows.
    EXPECT_EQ(add->Call(other, &arguments, &result), add->GetValueType());
    EXPECT_TRUE(result.empty());
}

TEST_F(ScriptingTest, ArgumentsAndResultsAreCheckedAtTheBoundary) {
    const ScriptObjectPtr probe = Make(direct_);
    const ScriptObjectPtr other(new Other());
    ValueMap result;
    struct Case {
        const char* item;
        Arguments arguments;
    };
    const Case bad[] = {
        {"add", {MakeValue(2u)}},                // missing
        {"add", {MakeValue(2u), ValuePtr()}},    // empty slot
        {"add", {MakeValue(2), MakeValue(3u)}},  // int is not unsigned int
        {"same", {MakeValue(other)}},            // object of another class
    };
    // These are direct calls, so validation errors reach the caller as exceptions. In an
    // asynchronous context a bad argument rejects the promise instead.
    for (const Case& c : bad)
        EXPECT_THROW(Item(c.item)->Call(probe, &c.arguments, &result), ScriptValueException) << c.item;

    const Arguments self{MakeValue(probe)};
    Item("same")->Call(probe, &self, &result);
    EXPECT_TRUE(Value<bool>(result));
    // A null object passes the class check, so Same does run and answers false.
    const Arguments none{MakeValue(ScriptObjectPtr())};
    Item("same")->Call(probe, &none, &result);
    EXPECT_FALSE(Value<bool>(result));

    // Values going out are checked like those coming in: the wrong class is refused, and so is a
    // map with no value in it.
    EXPECT_THROW(MakePropertyType<ScriptObjectPtr>("Probe")->Validate(other, result), ScriptValueException);
    EXPECT_THROW(ReValidatePropertyValue(MakePropertyType<bool>(), ValueMap()), ScriptValueException);
}

TEST_F(ScriptingTest, MethodReturningAnObjectMakesItInTheSameContext) {
    const ScriptObjectPtr probe = Make(direct_);
    // An empty list, not a null pointer: with null arguments the call would do nothing and leave
    // no result to read.
    const Arguments none;
    ValueMap result;
    Item("makeOther")->Call(probe, &none, &result);
    const auto made = Value<ScriptObjectPtr>(result);
    ASSERT_TRUE(made);
    EXPECT_NE(made, probe);
    EXPECT_EQ(made->GetContext(), direct_);
}

TEST_F(ScriptingTest, UIThreadCallRunsThereAndWaits) {
    const ScriptObjectPtr probe = Make(direct_);
    const Arguments arguments{MakeValue(4u), MakeValue(5u)};
    ValueMap result;
    // Must come before StartUIThread, as it checks that the call fails at once when there is no
    // thread to run on.
    EXPECT_THROW(Item("addOnUI")->Call(probe, &arguments, &result), InternalErrorException);  // no UI thread yet

    ASSERT_TRUE(StartUIThread());
    Item("addOnUI")->Call(probe, &arguments, &result);
    EXPECT_EQ(Value<unsigned int>(result), 9u);
    EXPECT_NE(gLastCallThread.load(), std::this_thread::get_id());

    const Arguments fail{MakeValue(0u)};
    // Thrown on the UI thread and rethrown to the waiting caller with its type kept.
    EXPECT_THROW(Item("failOnUI")->Call(probe, &fail, &result), std::runtime_error);

    const ScriptItemDefinitionPtr sleep = Item("sleepOnUI");
    // The caller waits 10 ms while the method sleeps for 300, so the wait is sure to give up
    // first.
    sleep->SetSynchronousTimeout(10);
    const Arguments longer{MakeValue(300u)};
    // A fresh map, because result still holds 9 from the earlier call and could not show that
    // nothing was written.
    ValueMap late;
    EXPECT_THROW(sleep->Call(probe, &longer, &late), InternalErrorException);
    EXPECT_TRUE(late.empty());
    // The item belongs to the shared definition, so the short timeout would otherwise carry over
    // into other tests.
    sleep->SetSynchronousTimeout(kDefaultSynchronousTimeoutMilliseconds);
}

TEST_F(ScriptingTest, AsynchronousCallAnswersWithAPromise) {
    ASSERT_TRUE(StartUIThread());
    const ScriptObjectPtr probe = Make(asynchronous_);
    struct Case {
        const char* item;
        Arguments arguments;
        PromiseState state;
        boost::any expected;
    };
    // The stored type of the expected value also picks the check below: an unsigned int means a
    // result, a UTF-16 string means a reason. The second "fail" row throws an int, which has no
    // message, so the reason is plain "Error". The last row fails validation before Fail runs.
    const Case cases[] = {
        {"addAsync", {MakeValue(1u), MakeValue(2u)}, PromiseState::kResolved, 3u},
        {"addOnUI", {MakeValue(3u), MakeValue(4u)}, PromiseState::kResolved, 7u},
        {"fail", {MakeValue(0u)}, PromiseState::kRejected, UTF16String(u"boom")},
        {"fail", {MakeValue(1u)}, PromiseState::kRejected, UTF16String(u"Error")},
        {"fail", {MakeValue(true)}, PromiseState::kRejected, UTF16String(u"argument 0 is not unsigned int")},
    };
    for (const Case& c : cases) {
        ValueMap result;
        const TypeInfo type = Item(c.item)->Call(probe, &c.arguments, &result);
        // The returned type describes the promise, not the unsigned int the item declares.
        EXPECT_EQ(type->NativeType(), typeid(std::shared_ptr<NativeObject>)) << c.item;
        const auto promise = std::dynamic_pointer_cast<NativePromise>(Value<std::shared_ptr<NativeObject>>(result));
        ASSERT_TRUE(promise) << c.item;
        // Has to come before the value and the thread id are read, since both are set by the task
        // on another thread.
        ASSERT_TRUE(promise->Wait(std::chrono::seconds(10))) << c.item;
        EXPECT_EQ(promise->GetState(), c.state) << c.item;
        EXPECT_EQ(promise->GetContextHdl().Lock(), asynchronous_);
        const ValueMap value = promise->GetValue();
        if (c.expected.type() == typeid(unsigned int)) {
            EXPECT_EQ(Value<unsigned int>(value), boost::any_cast<unsigned int>(c.expected)) << c.item;
            EXPECT_NE(gLastCallThread.load(), std::this_thread::get_id()) << c.item;
        } else {
            EXPECT_EQ(Value<UTF16String>(value), boost::any_cast<UTF16String>(c.expected)) << c.item;
        }
    }
}

TEST_F(ScriptingTest, PropertyWritesRunTheWriterInItsForm) {
    ASSERT_TRUE(StartUIThread());
    const ScriptObjectPtr probe = Make(direct_);
    for (const char* name : {"stored", "storedOnUI"}) {
        const Arguments value{MakeValue(17u)};
        ValueMap result;
        Item(name)->Write(probe, &value, &result);
        const bool onUI = std::string(name) == "storedOnUI";
        // Checked before the read below, because the reader records its own thread over the
        // writer's. The comparison must be true for "stored" and false for "storedOnUI".
        EXPECT_EQ(gLastCallThread.load() == std::this_thread::get_id(), !onUI) << name;
        const Arguments none;
        Item(name)->Call(probe, &none, &result);
        EXPECT_EQ(Value<unsigned int>(result), 17u) << name;
    }
    // Items without a writer ignore writes.
    const Arguments value{MakeValue(1u), MakeValue(1u)};
    ValueMap result;
    Item("add")->Write(probe, &value, &result);
    EXPECT_TRUE(result.empty());
}

TEST_F(ScriptingTest, UIThreadRunsQueuedFunctionsInOrderAndNestedCallsInline) {
    // Without a UI thread the function is refused, not kept for later.
    EXPECT_FALSE(CallFunctionOnUIThread([] {}));
    ASSERT_TRUE(StartUIThread());
    EXPECT_FALSE(StartUIThread());
    std::vector<int> order;
    // The counter is captured by value because the loop has moved on by the time the function
    // runs.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(CallFunctionOnUIThread([&order, i] { order.push_back(i); }));
    bool nested = false;
    // Waiting for this call also waits for the five queued before it, so order can then be read
    // here without a lock. Inside, a nested call succeeds with a timeout of 0 because it runs
    // inline, and the UI thread refuses to stop itself.
    ASSERT_TRUE(DirectVoidCallOnUIThread(
        [&] { nested = IsUIThread() && DirectVoidCallOnUIThread([] {}, 0) && !StopUIThread(); }, kWaitForever));
    EXPECT_TRUE(nested);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(StopUIThread());
    EXPECT_FALSE(IsUIThreadRunning());
    EXPECT_FALSE(DirectVoidCallOnUIThread([] {}, kWaitForever));
}

TEST_F(ScriptingTest, ObjectsThatMustEndOnTheUIThreadDoSo) {
    ASSERT_TRUE(StartUIThread());
    ScriptObjectPtr object(new UIBound());
    object.reset();
    ASSERT_TRUE(StopUIThread());  // runs what was queued
    EXPECT_NE(gUIBoundDestroyedOn.load(), std::this_thread::get_id());
    // A default id would mean the destructor had not run, and it would pass the check above, so
    // both checks are needed.
    EXPECT_NE(gUIBoundDestroyedOn.load(), std::thread::id());
    // Without a UI thread they end where the last reference goes.
    object.reset(new UIBound());
    object.reset();
    EXPECT_EQ(gUIBoundDestroyedOn.load(), std::this_thread::get_id());
}

TEST(NativePromiseTest, SettlesOnce) {
    // An empty context handle is enough: settling and waiting do not need a live context.
    NativePromise promise{ScriptContextHdl()};
    EXPECT_EQ(promise.GetState(), PromiseState::kPending);
    // A wait on a pending promise returns false when its time is up and leaves it pending.
    EXPECT_FALSE(promise.Wait(std::chrono::milliseconds(1)));
    ValueMap first;
    MakePropertyType<unsigned int>()->Validate(1u, first);
    promise.Resolve(first, MakePropertyType<unsigned int>());
    ValueMap second;
    MakePropertyType<unsigned int>()->Validate(2u, second);
    // The promise is already resolved, so this has no effect: the state stays kResolved and the
    // value stays 1.
    promise.Reject(second, MakePropertyType<unsigned int>());
    EXPECT_EQ(promise.GetState(), PromiseState::kResolved);
    EXPECT_EQ(Value<unsigned int>(promise.GetValue()), 1u);
}

}  // namespace
