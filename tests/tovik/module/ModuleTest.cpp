/*
 * Checks the COM side of the module: its table of classes, creation through class objects, the
 * unload rule, and what registration writes below HKEY_CLASSES_ROOT. Most expectations run over
 * ObjectMap(), so a class added there is covered at once, but the fixed counts have to follow it.
 * The registry tests compare whole snapshots, which makes a stray or leftover entry fail as surely
 * as a missing one. They share one registry root, and the checks of the unregistered state need it
 * free of the module's own keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/ComRuntime.h"
#include "platform/RegistryKey.h"
#include "tovik/module/CTovikModule.h"
#include "tovik/module/DllExports.h"
#include "tovik/module/ObjectMap.h"

using platform::ComPtr;
using platform::HKEY_CLASSES_ROOT;
using platform::RegistryKey;
using tovik::ObjectMap;

namespace {

std::string Str(const GUID& g) { return platform::GuidToString(g); }

// Every key and value below HKEY_CLASSES_ROOT, as "path" and "path=name:value".
std::set<std::string> ClassesRootSnapshot() {
    std::set<std::string> out;
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    std::function<void(const std::string&)> walk = [&](const std::string& path) {
        RegistryKey key;
        // A key that cannot be opened is left out together with its subtree.
        if (!key.Open(HKEY_CLASSES_ROOT, path)) return;
        // The starting key is recorded too, so a snapshot of an empty root still has one entry.
        out.insert(path);
        for (const auto& name : key.ValueNames()) {
            auto v = key.ReadValue(name);
            // Numbers are written in decimal. A value without a name gives "path=:value", the form
            // the expectations below look up.
            out.insert(path + "=" + name + ":" + (v->type == platform::SettingValue::Type::String
                                                      ? v->text
                                                      : std::to_string(v->number)));
        }
        for (const auto& sub : key.SubKeyNames()) walk(path.empty() ? sub : path + "\\" + sub);
    };
    walk("");
    return out;
}

// Gives nullopt when the key itself is missing, so comparing with a text also tests that the key
// exists.
std::optional<std::string> DefaultOf(const std::string& path) {
    RegistryKey key;
    if (!key.Open(HKEY_CLASSES_ROOT, path)) return std::nullopt;
    return key.ReadString("");
}

}  // namespace

TEST(TovikModule, TheObjectMapHoldsSixteenDistinctClasses) {
    ASSERT_EQ(ObjectMap().size(), 16u);
    // Class, default interface and event interface ids go into one set, so an id used twice fails
    // even when it serves two different roles. The two forms of ProgID share a set in the same
    // way.
    std::set<std::string> ids, progIds;
    int controls = 0, withEvents = 0;
    for (const auto& e : ObjectMap()) {
        SCOPED_TRACE(e.className);
        EXPECT_TRUE(ids.insert(Str(e.clsid)).second);
        EXPECT_TRUE(ids.insert(Str(e.defaultIid)).second);
        // A class without events has a null sourceIid; with 16 classes and 15 event interfaces
        // there is exactly one.
        if (e.sourceIid) {
            EXPECT_TRUE(ids.insert(Str(*e.sourceIid)).second);
            ++withEvents;
        }
        EXPECT_TRUE(progIds.insert(e.progId).second);
        EXPECT_TRUE(progIds.insert(e.versionIndependentProgId).second);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(std::string(e.progId).rfind("Tovik.", 0), 0u);
        controls += e.kind == tovik::ClassKind::Control;
    }
    EXPECT_EQ(controls, 7);
    EXPECT_EQ(withEvents, 15);
    // The first and last entries pin the ends of the table's order.
    EXPECT_EQ(std::string(ObjectMap()[0].className), "RemotePlaybackStream");
    EXPECT_EQ(std::string(ObjectMap()[15].className), "CVoiceCall");
}

TEST(TovikModule, EveryClassIsCreatedByClsidPlainOrAggregated) {
    for (const auto& e : ObjectMap()) {
        SCOPED_TRACE(e.className);
        ComPtr<IUnknown> unk;
        ASSERT_EQ(platform::CoCreateInstance(e.clsid, nullptr, IID_IUnknown, unk.put_void()), S_OK);
        ComPtr<IUnknown> byDefault;
        EXPECT_EQ(unk->QueryInterface(e.defaultIid, byDefault.put_void()), S_OK);
        EXPECT_TRUE(byDefault);
        void* none = nullptr;
        // An object must not answer for its own class factory.
        EXPECT_EQ(unk->QueryInterface(IClassFactory::kIid, &none), E_NOINTERFACE);
        if (e.sourceIid) {
            // The event interface is outgoing: a client's sink implements it and the object calls
            // it, so querying the object for it has to fail.
            EXPECT_EQ(unk->QueryInterface(*e.sourceIid, &none), E_NOINTERFACE);
        }

        // The plain object serves as the outer one. COM lets an aggregated object be created only
        // through IUnknown, so the same call with the default interface is refused.
        ComPtr<IUnknown> inner;
        EXPECT_EQ(platform::CoCreateInstance(e.clsid, unk.get(), IID_IUnknown, inner.put_void()), S_OK);
        EXPECT_EQ(platform::CoCreateInstance(e.clsid, unk.get(), e.defaultIid, inner.put_void()),
                  CLASS_E_NOAGGREGATION);
    }
}

TEST(TovikModule, UnknownClassesAreRefused) {
    const CLSID unknown = platform::MakeGuid("{00000000-1111-2222-3333-444444444444}");
    // Starts as a non-null value, so the null check below proves that the failed call cleared it.
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject(unknown, IClassFactory::kIid, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(platform::CoCreateInstance(unknown, nullptr, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    // The class is known here, so the missing output pointer alone causes the error.
    EXPECT_EQ(DllGetClassObject(CLSID_RemoteInfo, IClassFactory::kIid, nullptr), E_POINTER);
}

TEST(TovikModule, CannotUnloadWhileAnObjectLivesOrTheServerIsLocked) {
    // The starting state matters: an object leaked earlier in the same process would already show
    // here.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    ComPtr<IUnknown> obj;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_RemoteInfo, nullptr, IID_IUnknown, obj.put_void()), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    obj.reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(DllGetClassObject(CLSID_CVoiceCall, IClassFactory::kIid, factory.put_void()), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "a class factory alone keeps nothing";
    factory->LockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    factory->LockServer(false);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(TovikModule, RegistrationMakesEveryProgIdResolvable) {
    CLSID clsid;
    // Before registration the ProgID must not resolve; otherwise the successes below would prove
    // nothing.
    EXPECT_EQ(platform::CLSIDFromProgID("Tovik.RemoteInfo", &clsid), CO_E_CLASSSTRING);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    for (const auto& e : ObjectMap()) {
        for (const char* progId : {e.progId, e.versionIndependentProgId}) {
            SCOPED_TRACE(progId);
            ASSERT_EQ(platform::CLSIDFromProgID(progId, &clsid), S_OK);
            EXPECT_EQ(clsid, e.clsid);
            ComPtr<IUnknown> obj;
            // Creates by ProgID text instead of by CLSID, so the registry lookup is part of the
            // path.
            EXPECT_EQ(platform::CoCreateInstance(progId, nullptr, e.defaultIid, obj.put_void()), S_OK);
        }
    }
    EXPECT_EQ(DefaultOf("Tovik.RemoteSetup4\\CurVer"), "Tovik.RemoteSetup.4");
    ASSERT_EQ(platform::CLSIDFromProgID("Tovik.RemoteSetup4", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RemoteSetup4);
    // This ProgID does not resemble its class's name, so the pairing is pinned explicitly.
    ASSERT_EQ(platform::CLSIDFromProgID("Tovik.MonitorView", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_CMPCView2);
}

TEST(TovikModule, RegistrationWritesTheClassKeysOfObjectsAndControls) {
    ASSERT_EQ(DllRegisterServer(), S_OK);
    const std::string module = tovik::CTovikModule::ModulePath();
    // A relative path in InprocServer32 would depend on the working directory of whoever loads the
    // module.
    ASSERT_TRUE(std::filesystem::path(module).is_absolute());
    EXPECT_TRUE(std::filesystem::exists(module));
    EXPECT_EQ(std::filesystem::path(module).filename(), "libtovik.so");

    // The type library's id doubles as the AppID, which is why the entries below use one string
    // for both.
    const std::string appId = Str(LIBID_Tovik);
    const std::set<std::string> snapshot = ClassesRootSnapshot();
    auto has = [&](const std::string& entry) { return snapshot.count(entry) != 0; };
    EXPECT_TRUE(has("AppID\\" + appId + "=:Tovik"));
    EXPECT_TRUE(has("AppID\\TOVIK.DLL=AppID:" + appId));

    // Each text is appended to the class key. With "=" it tests a value, such as "\\Version=:1.0";
    // without it, as in "\\Programmable", just that the key exists.
    struct Expect {
        CLSID clsid;
        std::vector<std::string> entries;  // relative to CLSID\{clsid}
        std::vector<std::string> absent;
    } cases[] = {
        {CLSID_RemoteSetup4,
         {"=:RemoteSetup4 Object", "\\ProgID=:Tovik.RemoteSetup.4", "\\VersionIndependentProgID=:Tovik.RemoteSetup4",
          "\\InprocServer32=:" + module, "\\InprocServer32=ThreadingModel:apartment", "\\AppID=:" + appId,
          "\\TypeLib=:" + appId, "\\Programmable"},
         {"\\Control", "\\MiscStatus", "\\Version", "\\ToolboxBitmap32"}},
        {CLSID_RemoteControl,
         {"=:TRemoteControl Object", "\\ProgID=:Tovik.RemoteControl.1", "\\Control",
          "\\ToolboxBitmap32=:" + module + ", 1", "\\MiscStatus=:0", "\\MiscStatus\\1=:131473", "\\Version=:1.0"},
         {"\\Programmable"}},
    };
    for (const auto& c : cases) {
        const std::string key = "CLSID\\" + Str(c.clsid);
        SCOPED_TRACE(key);
        for (const auto& e : c.entries) EXPECT_TRUE(has(key + e)) << e;
        for (const auto& e : c.absent) EXPECT_FALSE(has(key + e)) << e;
    }
    EXPECT_TRUE(has("Tovik.RemoteSetup.4=:RemoteSetup4 Object"));
    EXPECT_TRUE(has("Tovik.RemoteSetup.4\\CLSID=:" + Str(CLSID_RemoteSetup4)));
    EXPECT_TRUE(has("Tovik.RemoteSetup4\\CLSID=:" + Str(CLSID_RemoteSetup4)));
    EXPECT_FALSE(has("Tovik.RemoteSetup.4\\CurVer")) << "only the version-independent ProgID names a current version";

    ASSERT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(ClassesRootSnapshot(), snapshot) << "registering again changes nothing";
}

TEST(TovikModule, UnregistrationRemovesEveryKeyItWroteAndNothingElse) {
    // Another server's class below the shared CLSID key: unregistration has to leave both the
    // class and that parent in place.
    RegistryKey foreign;
    ASSERT_TRUE(foreign.Create(HKEY_CLASSES_ROOT, "CLSID\\{12345678-1234-1234-1234-123456789ABC}\\InprocServer32"));
    ASSERT_TRUE(foreign.WriteString("", "/usr/lib/other.so"));
    const std::set<std::string> before = ClassesRootSnapshot();

    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Sixteen classes at more than ten entries each on average, so a registration that wrote next
    // to nothing cannot pass the comparison after it.
    EXPECT_GT(ClassesRootSnapshot().size(), before.size() + 16 * 10);
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(ClassesRootSnapshot(), before);

    // With nothing else below them, the shared parents go too.
    ASSERT_TRUE(RegistryKey::DeleteKey(HKEY_CLASSES_ROOT, "CLSID"));
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    // What remains is the entry for the root from which the walk starts.
    EXPECT_EQ(ClassesRootSnapshot(), std::set<std::string>{""});
    CLSID clsid;
    EXPECT_EQ(platform::CLSIDFromProgID("Tovik.RemoteSetup4", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(DllUnregisterServer(), S_OK) << "unregistering twice is harmless";
}
