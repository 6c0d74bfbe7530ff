#pragma once

// The type library of tovik as C++: its identifier, its constants, and the
// identifiers of its sixteen classes with their default and event
// interfaces. Records, enumerations and interfaces of the classes live in
// headers of their own in this folder, included below.

#include "platform/Guid.h"

// MakeGuid runs during compilation because the constant is constexpr, which lets a static
// constexpr kIid be initialised from such a value. Being inline, each identifier is one object
// shared by the whole program, however many sources include it.
inline constexpr GUID LIBID_Tovik = platform::MakeGuid("{0E98E6AC-145D-4F47-A1F7-636CED61787B}");

// Unscoped on purpose of use: the values convert to int and serve directly as array bounds.
enum _TOVIKDEFINITION : int {
    // Part of the record layouts: DEVICE_STATUS is four arrays of 64 four-byte entries plus one
    // word, 4 * 64 * 4 + 4 = 1028 bytes, and STREAM_STATUS is 16 + 64 * 8 = 528. Another value
    // fails both size assertions. USER_INFO_DATA writes its 64 cameras as a literal and does not
    // follow this constant.
    TOVIK_MAX_CHANNEL = 64,
    TOVIK_MAX_SEQ_GROUP = 16,
    QAXIL_MAX_SUPPORT_VERSION = 743,
};
using TOVIKDEFINITION = _TOVIKDEFINITION;

// Classes, in type-library order.
inline constexpr CLSID CLSID_RemotePlaybackStream = platform::MakeGuid("{5CEB851A-4FFC-4439-9E35-A43E51F35655}");
inline constexpr CLSID CLSID_DownloadRecord = platform::MakeGuid("{719FBD68-2627-4747-9DBB-577E7BCCD989}");
inline constexpr CLSID CLSID_SingleChannelPlaybackView = platform::MakeGuid("{8BEA800F-1ADB-4764-8271-0A79E3DED18E}");
inline constexpr CLSID CLSID_QueryRecordList = platform::MakeGuid("{EFFB1734-8BB9-4ABB-B8F3-3FDD9A9CD522}");
inline constexpr CLSID CLSID_RemoteExport = platform::MakeGuid("{21422FCA-2131-40ED-B989-B416D0CAA8EB}");
// A leading C belongs to the class name only: this class pairs with IID_IMPCView2, as CRemoteQuery
// does with IRemoteQuery.
inline constexpr CLSID CLSID_CMPCView2 = platform::MakeGuid("{F46E4E14-7D23-4DBC-A5FE-6B3EE9689CCB}");
inline constexpr CLSID CLSID_CMultiChannelPlaybackView = platform::MakeGuid("{A4CEF74D-2544-4D4C-8B0B-BE81340B5F4A}");
inline constexpr CLSID CLSID_RemoteControl = platform::MakeGuid("{E4F81A85-E06A-469C-AF4F-1E9401D4E49E}");
inline constexpr CLSID CLSID_RemoteInfo = platform::MakeGuid("{4CEC87EA-4956-4913-A0D8-D771DEBCE951}");
inline constexpr CLSID CLSID_CRemoteQuery = platform::MakeGuid("{5282600F-EBAB-4037-826D-633BFB52DBAC}");
inline constexpr CLSID CLSID_CRemoteSequencer = platform::MakeGuid("{E88C56BC-0514-4591-842C-007503E3EA8E}");
inline constexpr CLSID CLSID_RemoteSetup = platform::MakeGuid("{F9AC92FC-169F-45FF-9D7E-55866CC95BF0}");
// Separate from RemoteSetup because the generation 4 object has a different interface, so the
// DVR's generation decides which class a client needs.
inline constexpr CLSID CLSID_RemoteSetup4 = platform::MakeGuid("{E6CF53C6-99C3-4CB8-9F67-F85DDBC852D9}");
inline constexpr CLSID CLSID_RemoteMonitorStream = platform::MakeGuid("{59206F39-7D74-4306-8EB2-DF928BCEB51B}");
inline constexpr CLSID CLSID_SingleChannelMonitorView = platform::MakeGuid("{0430426F-0986-4B92-8512-55F5C1C7A0D3}");
inline constexpr CLSID CLSID_CVoiceCall = platform::MakeGuid("{45F2F218-4A78-49FE-814C-BECE6907BCC9}");

// Default interfaces.
inline constexpr IID IID_IRemotePlaybackStream = platform::MakeGuid("{98A0B614-2112-4197-8461-BBAE9811DB56}");
inline constexpr IID IID_IDownloadRecord = platform::MakeGuid("{08022B88-17FF-420F-A76F-CE40BA8C7164}");
inline constexpr IID IID_ISingleChannelPlaybackView = platform::MakeGuid("{3FF497F0-11CD-49BA-8DD3-69E1EBC0CC7B}");
inline constexpr IID IID_IQueryRecordList = platform::MakeGuid("{AC2AEEC3-7C40-4511-B83A-53EF381142ED}");
inline constexpr IID IID_IRemoteExport = platform::MakeGuid("{98787AA0-9C7E-44A5-9A54-FF85CA07FB8B}");
inline constexpr IID IID_IMPCView2 = platform::MakeGuid("{062DAC29-8DB8-43EE-9C33-D39B53E9D64A}");
inline constexpr IID IID_IMultiChannelPlaybackView = platform::MakeGuid("{A98E036E-7BD5-46BD-BA67-5FB09312CE92}");
inline constexpr IID IID_IRemoteControl = platform::MakeGuid("{7632D202-5927-4380-878C-EA8583184262}");
inline constexpr IID IID_IRemoteInfo = platform::MakeGuid("{582FAB8C-C14D-41A4-9CFA-714C3075ED63}");
inline constexpr IID IID_IRemoteQuery = platform::MakeGuid("{825842E8-B065-4957-922C-173F1BA6AB47}");
inline constexpr IID IID_IRemoteSequencer = platform::MakeGuid("{079E9E3F-6B97-4BEA-8F94-707130FCFB93}");
inline constexpr IID IID_IRemoteSetup = platform::MakeGuid("{2E39DD0B-17E6-4DEC-98AB-4D7601D483E4}");
// Not interchangeable with IRemoteSetup: the first six methods agree, but the seventh is
// GetDeviceInfo here and GetDIDO there, so a pointer to one must not be called as the other.
inline constexpr IID IID_IRemoteSetup4 = platform::MakeGuid("{767815B0-3B5B-48E9-BB15-CF079ACCC4B2}");
inline constexpr IID IID_IRemoteMonitorStream = platform::MakeGuid("{8741BE64-006F-4504-B94E-886E7F737823}");
// The default interface of SingleChannelMonitorView. The names differ, but both stand fifteenth in
// their lists.
inline constexpr IID IID_IRemoteMonitorView = platform::MakeGuid("{DC8279FA-99E7-4E4E-9341-D9441444919C}");
inline constexpr IID IID_IVoiceCall = platform::MakeGuid("{F0A9F4F0-1FEA-42DC-B399-DF569F7B954F}");

// Event interfaces (every class but SingleChannelMonitorView has one).
inline constexpr IID DIID__IRemotePlaybackStreamEvents = platform::MakeGuid("{3AD5AF2D-E9BB-4675-805D-4CFE53ECB284}");
// The double underscore is DIID_ followed by an interface name that itself starts with an
// underscore.
inline constexpr IID DIID__IDownloadRecordEvents = platform::MakeGuid("{B497CA86-25BB-4145-9ECB-E37AB41FBACE}");
inline constexpr IID DIID__ISingleChannelPlaybackViewEvents = platform::MakeGuid("{119FDFB5-3263-45C6-9121-987D18D666FC}");
inline constexpr IID DIID__IQueryRecordListEvents = platform::MakeGuid("{398CF1C1-6A69-4088-9E80-8F574935B469}");
inline constexpr IID DIID__IRemoteExportEvents = platform::MakeGuid("{62A306CF-7200-4C4C-850E-F7DDCBF312CD}");
inline constexpr IID DIID__IMPCView2Events = platform::MakeGuid("{321D1C9B-DCBC-40EA-B295-5DD41770CCE9}");
inline constexpr IID DIID__IMultiChannelPlaybackViewEvents = platform::MakeGuid("{87FF673B-B8EF-4F89-97A4-6FBA84D6FB64}");
inline constexpr IID DIID__IRemoteControlEvents = platform::MakeGuid("{F12D0A37-1EDA-47BC-A063-A73380697EDB}");
inline constexpr IID DIID__IRemoteInfoEvents = platform::MakeGuid("{100798C1-AC38-4900-890B-F34F472C82F3}");
inline constexpr IID DIID__IRemoteQueryEvents = platform::MakeGuid("{D4044FCB-2890-41BD-BD15-B125BEE3CB97}");
inline constexpr IID DIID__IRemoteSequencerEvents = platform::MakeGuid("{A4D1F579-F7A5-4DF0-9950-2DBBB8BCE639}");
inline constexpr IID DIID__IRemoteSetupEvents = platform::MakeGuid("{3481CE42-390D-4D21-A339-99D87768016F}");
// Declares the same two methods as _IRemoteSetupEvents, so the identifier has to tell the two
// apart.
inline constexpr IID DIID__IRemoteSetup4Events = platform::MakeGuid("{F0D94DBF-B80D-4D30-AE87-50B2EE82A97B}");
inline constexpr IID DIID__IRemoteMonitorStreamEvents = platform::MakeGuid("{5BEDC228-CDFA-4D71-A7BB-0EB491CB1138}");
// Fifteenth here but sixteenth among the classes, since SingleChannelMonitorView has no entry; the
// lists cannot be matched by position past the fourteenth.
inline constexpr IID DIID__IVoiceCallEvents = platform::MakeGuid("{F57DEDB3-8551-44B4-8335-F51CF9A1EB94}");

// Records, enumerations and interfaces of the classes: one line per header,
// kept in alphabetical order. Add yours here.
// ---- begin area headers ----
#include "tovik/typelib/IMPCView2.h"
#include "tovik/typelib/IPlaybackViews.h"
#include "tovik/typelib/IRemoteMonitorStream.h"
#include "tovik/typelib/IRemoteMonitorView.h"
#include "tovik/typelib/LiveTypes.h"
#include "tovik/typelib/PlaybackTypes.h"
#include "tovik/typelib/RecordTypes.h"
#include "tovik/typelib/RemoteTypes.h"
#include "tovik/typelib/SetupTypes.h"
#include "tovik/typelib/StreamTypes.h"
#include "tovik/typelib/ViewTypes.h"
#include "tovik/typelib/VoiceTypes.h"
// ---- end area headers ----
