/*
 * Holds the library's class table: a constant array whose rows join a CLSID to its registration
 * strings, default and event interfaces, kind and creator function. ObjectMap() hands out the
 * whole table for walking in order, and FindObjectMapEntry() picks one row by CLSID; both refer to
 * the same static array, so a caller owns nothing and frees nothing. The names in a row cannot be
 * derived from one another: CMPCView2 registers as Tovik.MonitorView.1, and RemoteSetup4 pairs
 * Tovik.RemoteSetup.4 with Tovik.RemoteSetup4. SingleChannelMonitorView has a null sourceIid, so
 * code that walks the rows must test that pointer before reading through it.
 */
#include "tovik/module/ObjectMap.h"

#include "tovik/module/PlaceholderObject.h"

namespace tovik {

namespace {

// One row per class, in type-library order. A class whose implementation is
// built replaces the placeholder creator in the last line of its row by its
// own creator (declared in ObjectMap.h).
const ObjectMapEntry kObjectMap[] = {
    {CLSID_RemotePlaybackStream, "RemotePlaybackStream", "Tovik.RemotePlaybackStream.1", "Tovik.RemotePlaybackStream",
     IID_IRemotePlaybackStream, &DIID__IRemotePlaybackStreamEvents, "RemotePlaybackStream Object", ClassKind::Object,
     &CreateRemotePlaybackStream},
    {CLSID_DownloadRecord, "DownloadRecord", "Tovik.DownloadRecord.1", "Tovik.DownloadRecord",
     IID_IDownloadRecord, &DIID__IDownloadRecordEvents, "DownloadRecord Object", ClassKind::Object,
     &CreateDownloadRecord},
    {CLSID_SingleChannelPlaybackView, "SingleChannelPlaybackView", "Tovik.SingleChannelPlaybackView.1", "Tovik.SingleChannelPlaybackView",
     IID_ISingleChannelPlaybackView, &DIID__ISingleChannelPlaybackViewEvents, "SingleChannelPlaybackView Object", ClassKind::Control,
     &CreateSingleChannelPlaybackView},
    {CLSID_QueryRecordList, "QueryRecordList", "Tovik.QueryRecordList.1", "Tovik.QueryRecordList",
     IID_IQueryRecordList, &DIID__IQueryRecordListEvents, "QueryRecordList Object", ClassKind::Object,
     &CreateQueryRecordList},
    {CLSID_RemoteExport, "RemoteExport", "Tovik.RemoteExport.1", "Tovik.RemoteExport",
     IID_IRemoteExport, &DIID__IRemoteExportEvents, "RemoteExport Object", ClassKind::Control,
     &CreateRemoteExport},
    {CLSID_CMPCView2, "CMPCView2", "Tovik.MonitorView.1", "Tovik.MonitorView",
     IID_IMPCView2, &DIID__IMPCView2Events, "CMPCView2 Object", ClassKind::Control,
     &CreateCMPCView2},
    {CLSID_CMultiChannelPlaybackView, "CMultiChannelPlaybackView", "Tovik.MultiChannelPlaybackView.1", "Tovik.MultiChannelPlaybackView",
     IID_IMultiChannelPlaybackView, &DIID__IMultiChannelPlaybackViewEvents, "CMultiChannelPlaybackView Object", ClassKind::Control,
     &CreateCMultiChannelPlaybackView},
    {CLSID_RemoteControl, "RemoteControl", "Tovik.RemoteControl.1", "Tovik.RemoteControl",
     IID_IRemoteControl, &DIID__IRemoteControlEvents, "TRemoteControl Object", ClassKind::Control,
     &CreateRemoteControl},
    {CLSID_RemoteInfo, "RemoteInfo", "Tovik.RemoteInfo.1", "Tovik.RemoteInfo",
     IID_IRemoteInfo, &DIID__IRemoteInfoEvents, "RemoteInfo Object", ClassKind::Control,
     &CreateRemoteInfo},
    {CLSID_CRemoteQuery, "CRemoteQuery", "Tovik.RemoteQuery.1", "Tovik.RemoteQuery",
     IID_IRemoteQuery, &DIID__IRemoteQueryEvents, "CRemoteQuery Object", ClassKind::Object,
     &CreateCRemoteQuery},
    {CLSID_CRemoteSequencer, "CRemoteSequencer", "Tovik.RemoteSequencer.1", "Tovik.RemoteSequencer",
     IID_IRemoteSequencer, &DIID__IRemoteSequencerEvents, "CRemoteSequencer Object", ClassKind::Object,
     &CreateCRemoteSequencer},
    {CLSID_RemoteSetup, "RemoteSetup", "Tovik.RemoteSetup.1", "Tovik.RemoteSetup",
     IID_IRemoteSetup, &DIID__IRemoteSetupEvents, "RemoteSetup Object", ClassKind::Object,
     &CreateRemoteSetup},
    {CLSID_RemoteSetup4, "RemoteSetup4", "Tovik.RemoteSetup.4", "Tovik.RemoteSetup4",
     IID_IRemoteSetup4, &DIID__IRemoteSetup4Events, "RemoteSetup4 Object", ClassKind::Object,
     &CreateRemoteSetup4},
    {CLSID_RemoteMonitorStream, "RemoteMonitorStream", "Tovik.RemoteMonitorStream.1", "Tovik.RemoteMonitorStream",
     IID_IRemoteMonitorStream, &DIID__IRemoteMonitorStreamEvents, "RemoteMonitorStream Object", ClassKind::Object,
     &CreateRemoteMonitorStream},
    {CLSID_SingleChannelMonitorView, "SingleChannelMonitorView", "Tovik.SingleChannelMonitorView.1", "Tovik.SingleChannelMonitorView",
     IID_IRemoteMonitorView, nullptr, "SingleChannelMonitorView Object", ClassKind::Control,
     &CreateSingleChannelMonitorView},
    {CLSID_CVoiceCall, "CVoiceCall", "Tovik.VoiceCall.1", "Tovik.VoiceCall",
     IID_IVoiceCall, &DIID__IVoiceCallEvents, "CVoiceCall Object", ClassKind::Object,
     &CreateCVoiceCall},
};

}  // namespace

// The span views the static array and copies nothing, so it stays valid while the library is
// loaded. Its length comes from the array's type: an added row is included without a count to
// update here.
std::span<const ObjectMapEntry> ObjectMap() { return kObjectMap; }

// Compares the CLSID with the rows from the top down and returns the address of the matching row
// in the static table, which the caller may keep while the library stays loaded.
const ObjectMapEntry* FindObjectMapEntry(const CLSID& clsid) {
    // Bound by reference so that &e is the address of the table row; with a copy the caller would
    // get a pointer to a dead local.
    for (const ObjectMapEntry& e : kObjectMap) {
        // The first match ends the search, so a second row with the same CLSID would never be
        // found here.
        if (e.clsid == clsid) return &e;
    }
    // No row has this CLSID; the caller has to test for null before using the result.
    return nullptr;
}

}  // namespace tovik
