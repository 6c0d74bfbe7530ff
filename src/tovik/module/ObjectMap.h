#pragma once

#include <span>

#include "platform/ClassFactory.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace tovik {

// How a class registers: controls get the control keys, objects the
// programmable-object key.
enum class ClassKind { Object, Control };

// One class of the library, as it is created and registered.
struct ObjectMapEntry {
    CLSID clsid;
    const char* className;
    const char* progId;                    // versioned
    const char* versionIndependentProgId;
    IID defaultIid;
    const IID* sourceIid;                  // null: the class fires no events
    const char* friendlyName;
    ClassKind kind;
    platform::CreatorFn create;
};

// The sixteen classes in type-library order.
std::span<const ObjectMapEntry> ObjectMap();
const ObjectMapEntry* FindObjectMapEntry(const CLSID& clsid);

// The creators of the classes. Each area defines the one of its class in its
// own source file and puts it into its row of the object map (ObjectMap.cpp)
// in place of the placeholder creator.
HRESULT CreateRemotePlaybackStream(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateDownloadRecord(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateSingleChannelPlaybackView(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateQueryRecordList(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateRemoteExport(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateCMPCView2(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateCMultiChannelPlaybackView(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateRemoteControl(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateRemoteInfo(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateCRemoteQuery(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateCRemoteSequencer(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateRemoteSetup(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateRemoteSetup4(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateRemoteMonitorStream(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateSingleChannelMonitorView(IUnknown* outer, const IID& iid, void** ppv);
HRESULT CreateCVoiceCall(IUnknown* outer, const IID& iid, void** ppv);

}  // namespace tovik
