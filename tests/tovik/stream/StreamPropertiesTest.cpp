// The stream object without a device: its defaults, what its property puts
// accept, and the members that refuse bad cameras and arguments.
#include "StreamTestSupport.h"

#include "platform/ComRuntime.h"
#include "tovik/module/DllExports.h"

using platform::ComPtr;
using namespace stream_test;

namespace {

// Makes a fresh object by class id, so no test sees properties another one has set. A failed
// creation is recorded but does not stop the caller.
ComPtr<IRemoteMonitorStream> Create() {
    ComPtr<IRemoteMonitorStream> stream;
    EXPECT_EQ(platform::CoCreateInstance(CLSID_RemoteMonitorStream, nullptr, IID_IRemoteMonitorStream, stream.put_void()),
              S_OK);
    return stream;
}

// Reads a property through a pointer to its getter, and T follows from the getter's output
// parameter. The value starts at zero, and a getter that fails marks the test as failed without
// ending it.
template <typename T>
T Get(HRESULT (IRemoteMonitorStream::*getter)(T*), IRemoteMonitorStream* s) {
    T value{};
    EXPECT_EQ((s->*getter)(&value), S_OK);
    return value;
}

}  // namespace

TEST(StreamProperties, StartWithTheirDefaults) {
    // The object is created by ProgID below, which needs the registration to be in place.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ComPtr<IRemoteMonitorStream> s;
    ASSERT_EQ(platform::CoCreateInstance("Tovik.RemoteMonitorStream", nullptr, IID_IRemoteMonitorStream, s.put_void()),
              S_OK);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_Host, s.get()), "");
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_VideoQuality, s.get()), 1);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_VideoStreamMode, s.get()), STREAM_MODE_BANDWIDTH);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_NetworkBandwidth, s.get()), B_768K);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_DvrPollingDuration, s.get()), 10);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_EnableDecoder, s.get()), 1);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_AutoRetry, s.get()), 0);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_RetryInterval, s.get()), 2000);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_RetryTimes, s.get()), 10);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_LogLanguage, s.get()), MULTI_LANGUAGE_ENG);
    // What describes the device reads as zero until a device has been reached, and reading it is
    // no error.
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_ServerTime, s.get()), 0ul);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_CameraCount, s.get()), 0);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_QaxilVersion, s.get()), 0ul);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_StreamState, s.get()), STREAM_STATE_STOP);

    // Every camera starts stopped and without analytics records.
    CAMERA_STREAM_STATE state = CAMERA_STREAM_STATE_RUNNING;
    // 63 is the last camera accepted. The state was preset to RUNNING, so the STOP checked next
    // must have been written by the call.
    EXPECT_EQ(s->CameraStreamStateGet(63, &state), S_OK);
    EXPECT_EQ(state, CAMERA_STREAM_STATE_STOP);
    // The records start zeroed, which would read as camera 0. The -1 expected below is therefore
    // written by the calls, as the mark of a record that holds nothing.
    LINE_CROSSING_INFO line{};
    MISSING_OBJECT_INFO missing{};
    UNATTENDED_OBJECT_INFO unattended{};
    FLOW_COUNTING_INFO flow{};
    ASSERT_EQ(s->CameraLineCrossingInfoGet(0, &line), S_OK);
    ASSERT_EQ(s->CameraMissingObjInfoGet(0, &missing), S_OK);
    ASSERT_EQ(s->CameraUnattendedObjInfoGet(0, &unattended), S_OK);
    ASSERT_EQ(s->CameraFlowCountingInfoGet(0, &flow), S_OK);
    EXPECT_EQ(line.Camera, -1);
    EXPECT_EQ(missing.Camera, -1);
    EXPECT_EQ(unattended.Camera, -1);
    EXPECT_EQ(flow.Camera, -1);
    DEVICE_STATUS status;
    ASSERT_EQ(s->DeviceStatusGet(&status), S_OK);
    EXPECT_EQ(status.CameraStatus[0], CAMERA_STATUS_DISABLE);
}

TEST(StreamProperties, PutsKeepOnlyWhatTheyAccept) {
    ComPtr<IRemoteMonitorStream> s = Create();
    // One row is a put, its expected result, and the value the property must hold afterwards. Both
    // calls are stored as functions so that nothing runs while the table is built.
    struct Case {
        const char* name;
        std::function<HRESULT()> put;
        HRESULT result;
        std::function<long()> read;
        long stored;
    };
    // Builds a reader for one property. Converting to long lets enumerations and numbers share one
    // column, and the captured pointer gives each reader its own reference to the object.
    auto get = [&](auto getter) { return [s, getter] { return long(Get(getter, s.get())); }; };
    const auto quality = get(&IRemoteMonitorStream::get_VideoQuality);
    const auto decoder = get(&IRemoteMonitorStream::get_EnableDecoder);
    const auto interval = get(&IRemoteMonitorStream::get_RetryInterval);
    const auto bandwidth = get(&IRemoteMonitorStream::get_NetworkBandwidth);
    const auto mode = get(&IRemoteMonitorStream::get_VideoStreamMode);
    const auto polling = get(&IRemoteMonitorStream::get_DvrPollingDuration);
    // The rows share one object and depend on their order, since a refused put must leave what an
    // earlier row stored: quality 1002 is kept as 2, and 1003 and -1 then leave that 2. The
    // decoder values follow the C++ remainder by two, so 3 gives 1, -3 gives -1 and 4 gives 0. A
    // retry interval outside 1000 to 86400000 reports S_OK but is not stored, whereas the other
    // properties answer E_FAIL to what they refuse.
    const Case cases[] = {
        {"quality 1002 keeps its remainder", [&] { return s->put_VideoQuality(1002); }, S_OK, quality, 2},
        {"quality 1003", [&] { return s->put_VideoQuality(1003); }, E_FAIL, quality, 2},
        {"quality -1", [&] { return s->put_VideoQuality(-1); }, E_FAIL, quality, 2},
        {"decoder 3", [&] { return s->put_EnableDecoder(3); }, S_OK, decoder, 1},
        {"decoder -3 keeps the sign", [&] { return s->put_EnableDecoder(-3); }, S_OK, decoder, -1},
        {"decoder 4", [&] { return s->put_EnableDecoder(4); }, S_OK, decoder, 0},
        {"interval 500 is ignored", [&] { return s->put_RetryInterval(500); }, S_OK, interval, 2000},
        {"interval 1000", [&] { return s->put_RetryInterval(1000); }, S_OK, interval, 1000},
        {"interval 86400001", [&] { return s->put_RetryInterval(86'400'001); }, S_OK, interval, 1000},
        {"interval 86400000", [&] { return s->put_RetryInterval(86'400'000); }, S_OK, interval, 86'400'000},
        {"bandwidth 12", [&] { return s->put_NetworkBandwidth(B_15000K); }, S_OK, bandwidth, 12},
        {"bandwidth 13", [&] { return s->put_NetworkBandwidth(BandwidthEnumeration(13)); }, E_FAIL, bandwidth, 12},
        {"bandwidth -1", [&] { return s->put_NetworkBandwidth(BandwidthEnumeration(-1)); }, E_FAIL, bandwidth, 12},
        {"mode 1", [&] { return s->put_VideoStreamMode(STREAM_MODE_FULLSPEED); }, S_OK, mode, 1},
        {"mode 2", [&] { return s->put_VideoStreamMode(MONITOR_STREAM_MODE(2)); }, E_FAIL, mode, 1},
        {"polling 9", [&] { return s->put_DvrPollingDuration(9); }, E_FAIL, polling, 10},
        {"polling 7200", [&] { return s->put_DvrPollingDuration(7200); }, S_OK, polling, 7200},
        {"polling 7201", [&] { return s->put_DvrPollingDuration(7201); }, E_FAIL, polling, 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The put has to run before the read, because the stored value is judged after each row.
        EXPECT_EQ(c.put(), c.result);
        EXPECT_EQ(c.read(), c.stored);
    }

    // Free values are kept as given; the host is made by ConnectTo only.
    EXPECT_EQ(s->put_RetryTimes(-1), S_OK);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_RetryTimes, s.get()), -1);
    EXPECT_EQ(s->put_AutoRetry(7), S_OK);
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_AutoRetry, s.get()), 7);
    EXPECT_EQ(s->put_LogLanguage(42), S_OK);
    // 42 comes back as given: the language is not checked against the known ones when it is put.
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_LogLanguage, s.get()), 42);
    EXPECT_EQ(s->put_ServerTime(5), S_OK);
    // The put reports success and changes nothing, so the time still reads as zero.
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_ServerTime, s.get()), 0ul);
    EXPECT_EQ(s->put_Host("dvr:80"), E_FAIL);
    EXPECT_EQ(s->ConnectTo("dvr.example", "8080", "admin", "secret"), S_OK);
    // ConnectTo joins its host and port arguments with a colon, and this text is what the property
    // returns.
    EXPECT_EQ(Get(&IRemoteMonitorStream::get_Host, s.get()), "dvr.example:8080");
}

TEST(StreamProperties, MembersRefuseCamerasOutsideTheRangeAndBadArguments) {
    ComPtr<IRemoteMonitorStream> s = Create();
    // The calls are deferred so that each runs under its own trace, in table order. The order
    // matters for the rows that share the image record.
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT result;
    };
    // Shared by several rows. The failed gets leave it empty, which is what the row releasing an
    // empty record needs.
    DEVICE_IMAGE image;
    // Preset to RUNNING so that the check after the loop can tell that the refused call for camera
    // 64 still wrote a state.
    CAMERA_STREAM_STATE state = CAMERA_STREAM_STATE_RUNNING;
    LINE_CROSSING_INFO line{};
    MISSING_OBJECT_INFO missing{};
    UNATTENDED_OBJECT_INFO unattended{};
    FLOW_COUNTING_INFO flow{};
    // Cameras run from 0 to 63, but the refusal differs by member: SetMonitorCH answers E_FAIL and
    // DeviceImageGet E_INVALIDARG. Arguments are judged before the session: CameraLeft with speed
    // 0 gives E_INVALIDARG, while the valid speed 5 gets as far as the absent session and gives
    // E_FAIL. A null output is E_POINTER in the status getters, yet E_INVALIDARG in DeviceImageGet
    // and DeviceImageRelease.
    const Case cases[] = {
        {"SetMonitorCH 64", [&] { return s->SetMonitorCH(64, 1, CAMERA_RESOLUTION_QVGA); }, E_FAIL},
        {"SetMonitorCH -1", [&] { return s->SetMonitorCH(-1, 1, CAMERA_RESOLUTION_QVGA); }, E_FAIL},
        {"SetMonitorCH before the flow is ready", [&] { return s->SetMonitorCH(5, 1, CAMERA_RESOLUTION_D1); }, S_OK},
        {"DeviceImageGet 64", [&] { return s->DeviceImageGet(64, &image); }, E_INVALIDARG},
        {"DeviceImageGet without a record", [&] { return s->DeviceImageGet(0, nullptr); }, E_INVALIDARG},
        {"DeviceImageGet before the first picture", [&] { return s->DeviceImageGet(0, &image); }, E_FAIL},
        {"DeviceImageRelease null", [&] { return s->DeviceImageRelease(nullptr); }, E_INVALIDARG},
        {"DeviceImageRelease of an empty record", [&] { return s->DeviceImageRelease(&image); }, S_OK},
        {"SetPostProcessLevel 64", [&] { return s->SetPostProcessLevel(64, 3); }, E_INVALIDARG},
        {"SetPostProcessLevel 63", [&] { return s->SetPostProcessLevel(63, 30); }, S_OK},
        {"CameraDeinterlace 64", [&] { return s->put_CameraDeinterlace(64, CAMERA_DEINTERLACE_EVEN_ONLY); }, E_FAIL},
        {"CameraDeinterlace type 2", [&] { return s->put_CameraDeinterlace(0, CAMERA_DEINTERLACE_TYPE(2)); }, E_FAIL},
        {"CameraDeinterlace type 1", [&] { return s->put_CameraDeinterlace(0, CAMERA_DEINTERLACE_EVEN_ONLY); }, S_OK},
        {"CameraStreamStateGet 64", [&] { return s->CameraStreamStateGet(64, &state); }, E_FAIL},
        {"CameraLineCrossingInfoGet 64", [&] { return s->CameraLineCrossingInfoGet(64, &line); }, E_FAIL},
        {"CameraMissingObjInfoGet -1", [&] { return s->CameraMissingObjInfoGet(-1, &missing); }, E_FAIL},
        {"CameraUnattendedObjInfoGet 64", [&] { return s->CameraUnattendedObjInfoGet(64, &unattended); }, E_FAIL},
        {"CameraFlowCountingInfoGet 64", [&] { return s->CameraFlowCountingInfoGet(64, &flow); }, E_FAIL},
        {"CameraLeft speed 0", [&] { return s->CameraLeft(0, 0); }, E_INVALIDARG},
        {"CameraZoomOut speed 11", [&] { return s->CameraZoomOut(0, 11); }, E_INVALIDARG},
        {"CameraPreset before the preset count is known", [&] { return s->CameraPreset(0, 1); }, E_INVALIDARG},
        {"DOWarn with a negative duration", [&] { return s->DOWarn(1, -1); }, E_INVALIDARG},
        // A valid command with no session to carry it out.
        {"CameraLeft without a session", [&] { return s->CameraLeft(0, 5); }, E_FAIL},
        {"DOInfo without a session", [&] { return s->DOInfo(1, 0); }, E_FAIL},
        {"DeviceStatusGet null", [&] { return s->DeviceStatusGet(nullptr); }, E_POINTER},
        {"StreamStatusGet null", [&] { return s->StreamStatusGet(nullptr); }, E_POINTER},
        {"CameraPTZStatus null", [&] { return s->CameraPTZStatus(0, nullptr); }, E_POINTER},
        {"EthernetMac null", [&] { return s->get_EthernetMac(nullptr); }, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
    }
    EXPECT_EQ(state, CAMERA_STREAM_STATE_STOP) << "a camera outside the range reads as stopped";

    // The VB6 form of DeviceImageGet reports a missing picture by leaving
    // its outputs alone.
    long height = -1, width = -1, events = -1, record = -1;
    QImage picture;
    // Returns S_OK where DeviceImageGet answers E_FAIL for the same camera, so a caller has to
    // look at the outputs to learn whether there was a picture.
    EXPECT_EQ(s->VB6DeviceImageGet(0, &height, &width, &picture, &events, &record), S_OK);
    EXPECT_EQ(height, -1);
    EXPECT_TRUE(picture.isNull());
}

TEST(StreamProperties, AQueriedDeviceThatCannotBeReachedLeavesZerosOrNothing) {
    ComPtr<IRemoteMonitorStream> s = Create();
    dvrsim::DvrServer gone{dvrsim::DeviceState{}};
    // The server is started only to obtain a real port number. The port is read before the stop,
    // after which nothing of this test listens there.
    ASSERT_TRUE(gone.Start());
    const int port = gone.Port();
    gone.Stop();
    // Succeeds although the device is gone, so the failure to reach it shows up only in the
    // queries below.
    ASSERT_EQ(s->ConnectTo("127.0.0.1", std::to_string(port), "admin", "admin"), S_OK);
    // The 5 is a marker that tells an output set to zero from one that was not written.
    long enabled = 5, presets = 5, autopan = 5, outputs = 5;
    // The three camera queries set their output to zero when the device does not answer, and still
    // return S_OK. A caller cannot tell from them whether the camera lacks the feature or the
    // device was silent.
    EXPECT_EQ(s->CameraPTZStatus(0, &enabled), S_OK);
    EXPECT_EQ(s->CameraMaxPresetPoint(0, &presets), S_OK);
    EXPECT_EQ(s->CameraAutoPanIsSupp(0, &autopan), S_OK);
    EXPECT_EQ(s->get_DOCount(&outputs), S_OK);
    std::string mac = "untouched";
    EXPECT_EQ(s->get_EthernetMac(&mac), S_OK);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(presets, 0);
    EXPECT_EQ(autopan, 0);
    // The output count and the MAC address behave differently from the camera queries: on failure
    // they keep what the caller had put there, so a caller should set a default first.
    EXPECT_EQ(outputs, 5);
    EXPECT_EQ(mac, "untouched");
}
