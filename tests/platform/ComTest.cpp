/*
 * Exercises the COM layer with small test objects: FooObject offers two interfaces and fires
 * events, Sink receives them, and Outer aggregates a FooObject. Objects are made directly through
 * CreateComInstance and MakeComObject, or by class id through a registered server function and its
 * class factory. Most lifetime checks rest on two numbers, an object's reference count and the
 * shared module counter, which has to return to zero once everything is released. The remaining
 * tests cover GUID text, per-thread error information and the conversion of DATE values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ClassFactory.h"
#include "platform/ComBase.h"
#include "platform/ComDate.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/ErrorInfo.h"
#include "platform/RegistryKey.h"

using platform::ComPtr;

namespace {

struct IFoo : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{11111111-0000-0000-0000-000000000001}");
    virtual int Foo() = 0;
};
struct IBar : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{11111111-0000-0000-0000-000000000002}");
    virtual int Bar() = 0;
};
struct ITicks : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{11111111-0000-0000-0000-000000000003}");
    virtual HRESULT OnTick(int n) = 0;
};
constexpr CLSID kClsidFoo = platform::MakeGuid("{22222222-0000-0000-0000-000000000001}");

// Shared by all tests here. FooObject and the class factory are given this counter while Outer and
// Sink are not, so it counts live FooObjects and server locks. A test that leaked one would upset
// the counts of later tests.
platform::ModuleCounter g_module;

class FooObject : public platform::ComObject<FooObject, IFoo, IBar, platform::ConnectionPointContainerImpl> {
public:
    // The argument becomes the result of FinalConstruct, which lets a test make creation fail
    // after the constructor has run.
    explicit FooObject(HRESULT finalResult = S_OK) : ComObject(&g_module), finalResult_(finalResult) {
        // Only the address is kept, so the connection point must stay where it is for as long as
        // the object lives.
        ticks_ = &AddConnectionPoint(ITicks::kIid);
    }
    HRESULT FinalConstruct() override { return finalResult_; }
    int Foo() override { return 1; }
    int Bar() override { return 2; }

    // An event-firing method: its result never depends on the sinks.
    HRESULT Tick(int n) {
        ticks_->Fire<ITicks>([n](ITicks* s) { return s->OnTick(n); });
        return S_OK;
    }

private:
    HRESULT finalResult_;
    platform::ConnectionPoint* ticks_;
};

// Each test sets onTick to give the sink its behaviour; without one the event is simply accepted.
class Sink : public platform::ComObject<Sink, ITicks> {
public:
    std::function<HRESULT(int)> onTick;
    HRESULT OnTick(int n) override { return onTick ? onTick(n) : S_OK; }
};

// An object that aggregates a FooObject and exposes IFoo as its own.
class Outer : public platform::ComObject<Outer, IBar> {
public:
    // Passes its own controlling unknown to the inner object, whose interfaces then delegate to
    // it. Aggregation requires asking for IID_IUnknown, and the pointer kept in inner_ is the
    // inner object's own unknown, which does not delegate. If the inner creation fails, so does
    // that of the Outer.
    HRESULT FinalConstruct() override {
        return platform::CreateComInstance<FooObject>(ControllingUnknown(), IID_IUnknown, inner_.put_void());
    }
    int Bar() override { return 20; }
    ComPtr<IUnknown> inner_;

protected:
    // Lends out the inner object's IFoo without a reference of its own. The pointer stays valid
    // after the Release because inner_ still holds the inner object.
    IUnknown* FindExtraInterface(const IID& iid) override {
        IUnknown* p = nullptr;
        if (iid == IFoo::kIid && SUCCEEDED(inner_->QueryInterface(iid, reinterpret_cast<void**>(&p)))) {
            p->Release();  // the caller's reference is taken by InternalQueryInterface
            return p;
        }
        return nullptr;
    }
};

HRESULT CreateFoo(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<FooObject>(outer, iid, ppv);
}

HRESULT TestGetClassObject(const CLSID& clsid, const IID& iid, void** ppv) {
    // Static, so that factory pointers handed to callers outlive this call.
    static platform::ClassFactory factory(&CreateFoo, &g_module);
    if (!(clsid == kClsidFoo)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, ppv);
}

// Release returns the count that is left, so the pair yields the current count and leaves it
// unchanged. For an aggregated interface this is the count of the outer object.
ULONG RefCount(IUnknown* p) {
    p->AddRef();
    return p->Release();
}

}  // namespace

TEST(Guid, ParsesAndPrintsTheRegistryForm) {
    constexpr GUID g = platform::MakeGuid("{5CEB851A-4FFC-4439-9E35-A43E51F35655}");
    // A compile-time check, which also proves that MakeGuid works in constant expressions. The
    // last two text groups fill Data4 in order, from 0x9E to 0x55.
    static_assert(g.Data1 == 0x5CEB851A && g.Data2 == 0x4FFC && g.Data3 == 0x4439 && g.Data4[0] == 0x9E &&
                  g.Data4[7] == 0x55);
    EXPECT_EQ(platform::GuidToString(g), "{5CEB851A-4FFC-4439-9E35-A43E51F35655}");
    EXPECT_EQ(platform::ParseGuid("{5ceb851a-4ffc-4439-9e35-a43e51f35655}"), g);

    // Besides the empty text, each entry has one flaw: no braces, a digit too few, a digit too
    // many, a wrong separator, a letter that is no hex digit, or the wrong brackets.
    for (const char* bad : {"", "5CEB851A-4FFC-4439-9E35-A43E51F35655", "{5CEB851A-4FFC-4439-9E35-A43E51F3565}",
                            "{5CEB851A-4FFC-4439-9E35-A43E51F356550}", "{5CEB851A_4FFC-4439-9E35-A43E51F35655}",
                            "{5CEB851G-4FFC-4439-9E35-A43E51F35655}", "(5CEB851A-4FFC-4439-9E35-A43E51F35655)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::ParseGuid(bad));
    }
    GUID a = platform::NewGuid(), b = platform::NewGuid();
    EXPECT_NE(a, b);
    // Index 15 is the first digit of the third group: one brace, eight digits, a dash, four digits
    // and a dash come before it.
    EXPECT_EQ(platform::GuidToString(a)[15], '4') << "version 4";
    EXPECT_EQ(platform::ParseGuid(platform::GuidToString(a)), a);
}

TEST(ComObject, CountsReferencesAndAnswersForItsInterfaces) {
    {
        // The inner scope releases every pointer before the module count is checked at the end.
        ComPtr<IFoo> foo;
        ASSERT_EQ(platform::CreateComInstance<FooObject>(nullptr, IFoo::kIid, foo.put_void()), S_OK);
        EXPECT_EQ(g_module.Count(), 1);
        EXPECT_EQ(foo->Foo(), 1);
        EXPECT_EQ(RefCount(foo.get()), 1u);

        ComPtr<IBar> bar;
        ASSERT_EQ(foo.As(&bar), S_OK);
        EXPECT_EQ(bar->Bar(), 2);
        EXPECT_EQ(RefCount(foo.get()), 2u);

        // One identity, whichever interface is asked.
        ComPtr<IUnknown> u1, u2;
        ASSERT_EQ(foo.As(&u1), S_OK);
        ASSERT_EQ(bar.As(&u2), S_OK);
        // COM compares objects by their IUnknown pointer, so it must be the same from every
        // interface.
        EXPECT_EQ(u1, u2);

        ComPtr<ITicks> none;
        // FooObject only sends ITicks events and does not implement the interface, so the query
        // must fail.
        EXPECT_EQ(foo.As(&none), E_NOINTERFACE);
        EXPECT_FALSE(none);
        EXPECT_EQ(foo->QueryInterface(IFoo::kIid, nullptr), E_POINTER);

        ComPtr<IFoo> copy = foo, moved = std::move(copy);
        EXPECT_FALSE(copy);
        // The five holders are foo, bar, u1, u2 and moved. The move took over the reference of
        // copy instead of adding one.
        EXPECT_EQ(RefCount(foo.get()), 5u);
    }
    EXPECT_EQ(g_module.Count(), 0) << "the last release destroyed the object";
}

TEST(ComObject, AFailingFinalConstructionHandsOutNothing) {
    // Starts as a non-null dummy so that the test can tell whether a failed creation really clears
    // the output pointer.
    IFoo* foo = reinterpret_cast<IFoo*>(0x1);
    // The extra argument is passed on to the FooObject constructor, comes back from FinalConstruct
    // and becomes the result of the creation.
    EXPECT_EQ(platform::CreateComInstance<FooObject>(nullptr, IFoo::kIid, reinterpret_cast<void**>(&foo), E_ACCESSDENIED),
              E_ACCESSDENIED);
    EXPECT_EQ(foo, nullptr);
    EXPECT_EQ(platform::CreateComInstance<FooObject>(nullptr, ITicks::kIid, reinterpret_cast<void**>(&foo)), E_NOINTERFACE);
    EXPECT_EQ(foo, nullptr);
    // Both failed attempts must also have destroyed the object they had begun.
    EXPECT_EQ(g_module.Count(), 0);
    EXPECT_EQ(platform::CreateComInstance<FooObject>(nullptr, IFoo::kIid, nullptr), E_POINTER);
}

TEST(ComObject, AnAggregatedObjectDelegatesToItsOuterUnknown) {
    ComPtr<Outer> outer = platform::MakeComObject<Outer>();
    ASSERT_TRUE(outer);
    EXPECT_EQ(g_module.Count(), 1) << "the inner FooObject";

    ComPtr<IFoo> foo;
    ASSERT_EQ(outer.As(&foo), S_OK);
    EXPECT_EQ(foo->Foo(), 1);
    // Asked through the inner object, IBar is the outer one's.
    ComPtr<IBar> bar;
    // The query on foo is delegated to the outer object, which answers with its own IBar: 20, not
    // the inner object's 2.
    ASSERT_EQ(foo.As(&bar), S_OK);
    EXPECT_EQ(bar->Bar(), 20);
    ComPtr<IUnknown> id1, id2;
    foo.As(&id1);
    outer.As(&id2);
    EXPECT_EQ(id1, id2) << "the aggregate has the outer identity";
    // Counted are outer, foo, bar, id1 and id2. The pointer in inner_ is missing from the sum
    // because it counts on the inner object.
    EXPECT_EQ(RefCount(outer.get()), 5u) << "references through the inner interface count on the outer";

    // Only IUnknown may be asked for when aggregating.
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(platform::CreateComInstance<FooObject>(outer.get(), IFoo::kIid, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);

    // Any one of these pointers keeps the outer object alive, and with it the inner one, so the
    // counter can reach zero only after the last reset.
    foo.reset();
    bar.reset();
    id1.reset();
    id2.reset();
    outer.reset();
    EXPECT_EQ(g_module.Count(), 0);
}

TEST(ComRuntime, CreatesThroughRegisteredServersAndResolvesProgIds) {
    ComPtr<IFoo> foo;
    EXPECT_EQ(platform::CoCreateInstance(kClsidFoo, nullptr, IFoo::kIid, foo.put_void()), REGDB_E_CLASSNOTREG);
    platform::RegisterInprocServer(&TestGetClassObject);
    // Registering the same function again must not disturb the creations that follow.
    platform::RegisterInprocServer(&TestGetClassObject);
    ASSERT_EQ(platform::CoCreateInstance(kClsidFoo, nullptr, IFoo::kIid, foo.put_void()), S_OK);
    EXPECT_EQ(foo->Foo(), 1);
    // The server function answers CLASS_E_CLASSNOTAVAILABLE for this id, which the runtime reports
    // as a class that is not registered.
    EXPECT_EQ(platform::CoCreateInstance(platform::MakeGuid("{22222222-0000-0000-0000-0000000000FF}"), nullptr,
                                         IFoo::kIid, foo.put_void()),
              REGDB_E_CLASSNOTREG);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(platform::CoGetClassObject(kClsidFoo, IID_IClassFactory, factory.put_void()), S_OK);
    // The failed creation above has already emptied foo, so the count of 1 comes from the lock
    // alone.
    factory->LockServer(true);
    EXPECT_EQ(g_module.Count(), 1);
    factory->LockServer(false);
    EXPECT_EQ(g_module.Count(), 0);

    // ProgIDs: the version-independent one names the current version.
    auto write = [](const std::string& path, const std::string& value) {
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::HKEY_CLASSES_ROOT, path));
        // The empty value name addresses the key's default value, where ProgID entries keep their
        // data.
        ASSERT_TRUE(key.WriteString("", value));
    };
    write("Test.Foo.2\\CLSID", platform::GuidToString(kClsidFoo));
    // Deliberately the wrong class id: only a lookup that prefers CurVer to the key's own CLSID
    // gets from "Test.Foo" to kClsidFoo.
    write("Test.Foo\\CLSID", "{22222222-0000-0000-0000-0000000000FF}");
    write("Test.Foo\\CurVer", "Test.Foo.2");
    // Names itself as its current version, so the lookup must give up instead of following it
    // forever.
    write("Test.Loop\\CurVer", "Test.Loop");
    write("Test.Dangling\\CurVer", "Test.Missing");
    // The current version named above does not exist, so the lookup has to fall back to this class
    // id.
    write("Test.Dangling\\CLSID", platform::GuidToString(kClsidFoo));
    write("Test.Bad\\CLSID", "not a guid");

    CLSID clsid;
    EXPECT_EQ(platform::CLSIDFromProgID("Test.Foo", &clsid), S_OK);
    EXPECT_EQ(clsid, kClsidFoo);
    EXPECT_EQ(platform::CLSIDFromProgID("test.foo.2", &clsid), S_OK) << "names ignore case";
    EXPECT_EQ(platform::CLSIDFromProgID("Test.Dangling", &clsid), S_OK);
    EXPECT_EQ(clsid, kClsidFoo);
    // The last entry is an existing registry path but no ProgID; names with a backslash must not
    // reach into subkeys.
    for (const char* bad : {"Test.Loop", "Test.Bad", "Test.None", "", "Test.Foo\\CurVer"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(platform::CLSIDFromProgID(bad, &clsid), CO_E_CLASSSTRING);
        // On the first round clsid still holds kClsidFoo, so this shows that a failed lookup
        // clears the output.
        EXPECT_EQ(clsid, GUID_NULL);
    }
    ASSERT_EQ(platform::CoCreateInstance("Test.Foo", nullptr, IFoo::kIid, foo.put_void()), S_OK);
    EXPECT_EQ(platform::CoCreateInstance("Test.None", nullptr, IFoo::kIid, foo.put_void()), CO_E_CLASSSTRING);
    // The registration belongs to the whole process and would otherwise remain for later tests.
    platform::UnregisterInprocServer(&TestGetClassObject);
}

TEST(ConnectionPoint, EverySinkIsCalledInOrderWhateverTheOthersDo) {
    ComPtr<FooObject> source = platform::MakeComObject<FooObject>();
    std::vector<std::string> calls;
    std::vector<ComPtr<Sink>> sinks;
    // Filled by AdviseSink further down. The handlers capture the vector by reference and so see
    // the real cookie when an event fires.
    std::vector<DWORD> cookies(4);
    for (int i = 0; i < 4; ++i) sinks.push_back(platform::MakeComObject<Sink>());
    sinks[0]->onTick = [&](int n) -> HRESULT {
        calls.push_back("0:" + std::to_string(n));
        // Must not escape from Tick or keep the following sinks from being called.
        throw std::runtime_error("sink 0 fails");
    };
    sinks[1]->onTick = [&](int n) -> HRESULT {
        calls.push_back("1:" + std::to_string(n));
        return E_FAIL;
    };
    sinks[2]->onTick = [&](int n) -> HRESULT {
        calls.push_back("2:" + std::to_string(n));
        // Leaving during the event does not disturb this round.
        EXPECT_EQ(platform::UnadviseSink(source->ControllingUnknown(), ITicks::kIid, cookies[2]), S_OK);
        // Not derived from std::exception, so firing has to catch everything and not just standard
        // exceptions.
        throw 42;
    };
    sinks[3]->onTick = [&](int n) -> HRESULT {
        calls.push_back("3:" + std::to_string(n));
        return S_OK;
    };
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(platform::AdviseSink(source->ControllingUnknown(), ITicks::kIid, sinks[i].get(), &cookies[i]), S_OK);
    }
    EXPECT_EQ(source->Tick(1), S_OK);
    EXPECT_EQ(source->Tick(2), S_OK);
    // The first round reaches all four sinks, even though sink 2 leaves during it; the second
    // reaches the other three, which makes seven calls in order.
    EXPECT_EQ(calls, (std::vector<std::string>{"0:1", "1:1", "2:1", "3:1", "0:2", "1:2", "3:2"}));

    // The cookie was used up when sink 2 left during the first round.
    EXPECT_EQ(platform::UnadviseSink(source->ControllingUnknown(), ITicks::kIid, cookies[2]), CONNECT_E_NOCONNECTION);
    DWORD cookie = 0;
    ComPtr<FooObject> notASink = platform::MakeComObject<FooObject>();
    // Two different refusals: here the connection point exists but the object lacks ITicks, while
    // the next call asks for a connection point the source does not have.
    EXPECT_EQ(platform::AdviseSink(source->ControllingUnknown(), ITicks::kIid, notASink->ControllingUnknown(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(platform::AdviseSink(source->ControllingUnknown(), IFoo::kIid, sinks[3].get(), &cookie), CONNECT_E_NOCONNECTION);

    // The object lets its sinks go when it is destroyed.
    ULONG before = RefCount(sinks[3].get());
    source.reset();
    EXPECT_EQ(RefCount(sinks[3].get()), before - 1);
}

TEST(ErrorInfo, IsKeptPerThreadAndTakenOnce) {
    platform::SetErrorInfo(platform::ErrorInfo{kClsidFoo, "Test.Foo", "went wrong", {}, 0});
    // Starts out filled, so that finding it empty proves the other thread really received nothing.
    std::optional<platform::ErrorInfo> elsewhere = platform::ErrorInfo{};
    std::thread([&] { elsewhere = platform::GetErrorInfo(); }).join();
    EXPECT_FALSE(elsewhere);
    auto info = platform::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->guid, kClsidFoo);
    EXPECT_EQ(info->description, "went wrong");
    // The first read on this thread took the information away.
    EXPECT_FALSE(platform::GetErrorInfo());
}

// The whole part of a DATE counts days from 30 December 1899, and the fraction is the time of day,
// which runs forward even for negative dates. So -1.25 is one day back, 29 December, plus a
// quarter of a day: 06:00. The last two rows are the ends of the range, the years 9999 and 100.
TEST(ComDate, ConvertsBetweenDaysAndCalendarFields) {
    struct Case {
        DATE date;
        platform::DateParts parts;
    } cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0, 0}},
        {1.5, {1899, 12, 31, 12, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}},
        {25569.0, {1970, 1, 1, 0, 0, 0, 0}},
        {36526.75, {2000, 1, 1, 18, 0, 0, 0}},
        {39507.5, {2008, 2, 29, 12, 0, 0, 0}},
        {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
        {-657434.0, {100, 1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(platform::DateToParts(c.date), c.parts);
        auto back = platform::PartsToDate(c.parts);
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(*back, c.date);
    }
    // The time is 47655.25 seconds into the day, or 13:14:15.250. Such a fraction has no exact
    // double, so the result must be rounded to the nearest millisecond; cutting it off could give
    // 249.
    auto parts = platform::DateToParts(45000.0 + (13 * 3600 + 14 * 60 + 15.25) / 86400.0);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->hour * 10000 + parts->minute * 100 + parts->second, 131415);
    EXPECT_EQ(parts->millisecond, 250);

    // No 29 February in 2001, no 31 April, no month 13, no hour 24, and two years just outside 100
    // to 9999. Fields left out are zero.
    for (platform::DateParts bad : {platform::DateParts{2001, 2, 29}, platform::DateParts{2000, 4, 31},
                                    platform::DateParts{2000, 13, 1}, platform::DateParts{2000, 1, 1, 24},
                                    platform::DateParts{99, 12, 31}, platform::DateParts{10000, 1, 1}}) {
        EXPECT_FALSE(platform::PartsToDate(bad));
    }
    EXPECT_FALSE(platform::DateToParts(3e6));
    // NaN makes every ordering comparison false, so a range check must be written to reject it.
    EXPECT_FALSE(platform::DateToParts(std::nan("")));

    using namespace std::chrono;
    auto t = system_clock::time_point(milliseconds(1'700'000'000'123));
    DATE d = platform::DateFromTimePoint(t);
    // Equality is exact here, so the trip through a double of days must not lose a millisecond.
    EXPECT_EQ(platform::TimePointFromDate(d), t);
    // Day 25569 is 1 January 1970, where the system clock's count starts.
    EXPECT_EQ(platform::TimePointFromDate(25569.0), system_clock::time_point{});
}
