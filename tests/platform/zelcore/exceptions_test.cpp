// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include "zelcore.h"

namespace {

// Tests the exception types and InterfaceRef, a counted reference to one interface of an object.
// The reference holds an interface pointer, the object behind it and a shared control block; Query
// asks the object for another interface by Guid and passes the control block on. Each interface
// therefore supplies a Guid for the lookup and a type name, which a NullPtrException reports when
// an empty reference is dereferenced. FooBar sets a flag in its destructor, which shows the tests
// when the last owner has gone.
struct IFoo {
    static const zel::Guid kInterfaceId;
    static constexpr const char* kTypeName = "IFoo";
    virtual ~IFoo() = default;
    virtual int Foo() const = 0;
};
const zel::Guid IFoo::kInterfaceId = zel::GuidFromString("{11111111-2222-3333-4444-555555555555}");

struct IBar {
    static const zel::Guid kInterfaceId;
    static constexpr const char* kTypeName = "IBar";
    virtual ~IBar() = default;
    virtual int Bar() const = 0;
};
const zel::Guid IBar::kInterfaceId = zel::GuidFromString("{66666666-7777-8888-9999-AAAAAAAAAAAA}");

// No object implements this, so it needs only the Guid and the name that Query and the exception
// use.
struct IMissing {
    static const zel::Guid kInterfaceId;
    static constexpr const char* kTypeName = "IMissing";
};
const zel::Guid IMissing::kInterfaceId = zel::GuidFromString("{BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF}");

// Offers IFoo and IBar, not IMissing.
class FooBar : public zel::IObject, public IFoo, public IBar {
public:
    // The flag is written in the destructor, so it must outlive the last reference to the object.
    explicit FooBar(bool* destroyed) : destroyed_(destroyed) {}
    ~FooBar() override { *destroyed_ = true; }
    void* QueryInterface(const zel::Guid& id) override {
        // The cast to the exact base matters because the result travels as void*. The IFoo and
        // IBar parts lie at different addresses in the object, and a plain this would give the
        // caller the wrong one.
        if (id == IFoo::kInterfaceId) return static_cast<IFoo*>(this);
        if (id == IBar::kInterfaceId) return static_cast<IBar*>(this);
        return nullptr;
    }
    int Foo() const override { return 1; }
    int Bar() const override { return 2; }

private:
    bool* destroyed_;
};

zel::InterfaceRef<IFoo> MakeFoo(bool* destroyed) {
    auto object = std::make_shared<FooBar>(destroyed);
    // The local owner ends with this function; the control block passed as third argument keeps
    // the object alive from then on.
    return zel::InterfaceRef<IFoo>(static_cast<IFoo*>(object.get()), object.get(), object);
}

// Passes only if action throws a NullPtrException whose "type" entry names the interface that was
// dereferenced.
void ExpectNullPtrException(const std::function<void()>& action, const char* typeName) {
    try {
        action();
        ADD_FAILURE() << "no exception for " << typeName;
    } catch (const zel::NullPtrException& e) {
        EXPECT_STREQ(e.what(), "A nullptr was dereferenced.");
        EXPECT_EQ(e.GetMessage(), "A nullptr was dereferenced.");
        EXPECT_EQ(e.GetCode(), 0xF865001Eu);
        EXPECT_EQ(e.GetEntry("type"), typeName);
    }
}

TEST(Exceptions, ZelExceptionCarriesMessageCodeAndEntries) {
    zel::zel_exception e("libpng had an error.", 0xF865001E);
    EXPECT_STREQ(e.what(), "libpng had an error.");
    EXPECT_EQ(e.GetCode(), 0xF865001Eu);
    // Asking for an entry that was never set gives an empty text and does not throw.
    EXPECT_EQ(e.GetEntry("missing"), "");
    e.SetEntry("file", "a.png");
    EXPECT_EQ(e.GetEntry("file"), "a.png");

    // NullPtrException is a zel_exception and a std::runtime_error.
    try {
        throw zel::NullPtrException("IVideoFrame");
    } catch (const std::runtime_error& base) {
        EXPECT_STREQ(base.what(), "A nullptr was dereferenced.");
    }
    // A null type name is accepted and stored as an empty text.
    EXPECT_EQ(zel::NullPtrException(nullptr).GetEntry("type"), "");
}

TEST(InterfaceRef, EmptyWhenEitherPointerIsNull) {
    bool destroyed = false;
    auto object = std::make_shared<FooBar>(&destroyed);
    IFoo* foo = object.get();

    EXPECT_TRUE(zel::InterfaceRef<IFoo>().empty());
    EXPECT_TRUE(zel::InterfaceRef<IFoo>(nullptr, object.get(), object).empty());
    EXPECT_TRUE(zel::InterfaceRef<IFoo>(foo, nullptr, object).empty());
    EXPECT_FALSE(zel::InterfaceRef<IFoo>(foo, object.get(), object).empty());
    // An empty reference holds no control block, so it keeps nothing alive.
    EXPECT_EQ(zel::InterfaceRef<IFoo>(foo, nullptr, object).control(), nullptr);
    // A null owner gives an empty reference, not an exception.
    EXPECT_TRUE(zel::InterfaceRef<IFoo>::FromObject(std::shared_ptr<FooBar>()).empty());
}

TEST(InterfaceRef, DereferencingEmptyThrowsNullPtrException) {
    zel::InterfaceRef<IFoo> empty;
    ExpectNullPtrException([&] { empty->Foo(); }, "IFoo");
    ExpectNullPtrException([&] { (*empty).Foo(); }, "IFoo");
    // Query on an empty reference does not throw but returns another empty one. The arrow on that
    // result throws, which is why the type is IBar and not IFoo.
    ExpectNullPtrException([&] { empty.Query<IBar>()->Bar(); }, "IBar");
    EXPECT_EQ(empty.get(), nullptr);  // get() is the unchecked way
}

TEST(InterfaceRef, QueryFindsOfferedInterfacesOnly) {
    bool destroyed = false;
    zel::InterfaceRef<IFoo> foo = MakeFoo(&destroyed);
    ASSERT_FALSE(foo.empty());
    EXPECT_EQ(foo->Foo(), 1);

    zel::InterfaceRef<IBar> bar = foo.Query<IBar>();
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar->Bar(), 2);
    // The two interface pointers differ, yet both references lead to one object and share its
    // control block.
    EXPECT_TRUE(bar.SameObject(foo));
    EXPECT_EQ(bar.control(), foo.control());

    zel::InterfaceRef<IMissing> missing = foo.Query<IMissing>();
    EXPECT_TRUE(missing.empty());
    EXPECT_FALSE(static_cast<bool>(missing));
    ExpectNullPtrException([&] { *missing; }, "IMissing");
}

TEST(InterfaceRef, ControlBlockKeepsTheObjectAlive) {
    bool destroyed = false;
    zel::InterfaceRef<IBar> bar;
    {
        zel::InterfaceRef<IFoo> foo = MakeFoo(&destroyed);
        // bar takes its own share of the control block, so the object survives foo at the end of
        // this scope.
        bar = foo.Query<IBar>();
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(bar->Bar(), 2);

    zel::InterfaceRef<IBar> copy = bar;
    // Two references own the object now. Resetting one leaves it alive, and the second reset
    // destroys it.
    bar.Reset();
    EXPECT_TRUE(bar.empty());
    EXPECT_FALSE(destroyed);
    copy.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(InterfaceRef, FromObjectSharesOwnership) {
    bool destroyed = false;
    auto object = std::make_shared<FooBar>(&destroyed);
    auto ref = zel::InterfaceRef<IFoo>::FromObject(object);
    // From here ref is the only owner.
    object.reset();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(ref->Foo(), 1);
    // Query works here too, so FromObject must have recorded the object as well as the interface
    // pointer.
    EXPECT_EQ(ref.Query<IBar>()->Bar(), 2);
    ref.Reset();
    EXPECT_TRUE(destroyed);
}

}  // namespace
