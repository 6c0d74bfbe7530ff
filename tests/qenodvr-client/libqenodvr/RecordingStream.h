/*
 * Lets device-layer tests run without a real DVR. Calls coming in through the stream interface
 * either leave a text in `calls` or answer from public fields that the test fills beforehand; a
 * few do both. Events go the other way: each Fire method wraps one sink call in a lambda and
 * passes it to the connection point made in the constructor. Only Play and Stop change `state`, so
 * a test writes further states itself before firing the event that announces them. FactoryFor lets
 * the device and the test share one such object.
 */
#pragma once

// A live stream object that records what is asked of it and fires the
// events a test tells it to, for the device layer's tests.

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ConnectionPoint.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "tovik/typelib/StreamTypes.h"
#include "tovik/typelib/TovikTypeLib.h"
#include "tovik/typelib/ViewTypes.h"

namespace device_test {

// Not each call leaves a text. get_ServerTime, DeviceStatusGet, StreamStatusGet, get_CameraCount,
// get_QaxilVersion and the analytics getters answer silently, and so do the members that return
// E_NOTIMPL. An absent text therefore proves nothing for those.
class RecordingStream final : public platform::ComObject<RecordingStream, IRemoteMonitorStream, IStreamPictureSize,
                                                         platform::ConnectionPointContainerImpl> {
public:
    // The connection point exists as soon as the object does, so a sink can connect before the
    // first call. The pointer is borrowed from the container base and must not be deleted here.
    RecordingStream() { events_ = &AddConnectionPoint(DIID__IRemoteMonitorStreamEvents); }

    // What was asked, one text per call, such as "put_RetryTimes(9)".
    std::vector<std::string> calls;
    // What get_StreamState reports. Play leaves it at connecting and Stop at stopped; nothing here
    // moves it on to a connected state.
    STREAM_STATE state = STREAM_STATE_STOP;
    long doCount = 4;
    // A failing code makes get_DOCount return it and leave the caller's variable as it was.
    HRESULT doCountResult = S_OK;
    long cameraCount = 16;
    DEVICE_STATUS status{};
    unsigned long serverTime = 0;
    unsigned long apiVersion = 0;
    STREAM_STATUS streamStatus{};
    // The analytics figures; a getter fails until its record is set.
    std::optional<LINE_CROSSING_INFO> lineCrossing;
    // These records need no particular Camera value, because the getter overwrites it with the
    // camera asked for.
    std::optional<MISSING_OBJECT_INFO> missingObjects;
    std::optional<UNATTENDED_OBJECT_INFO> unattendedObjects;
    std::optional<FLOW_COUNTING_INFO> flowCounting;
    // DeviceImageGet lends a picture of this size (none: it fails).
    int imageWidth = 0;
    // Both sides must be above zero. With 320 by 0 DeviceImageGet still fails.
    int imageHeight = 0;
    // Opaque mid grey: ff for alpha, then 80 each for red, green and blue.
    QRgb imageColour = 0xff808080;
    // Runs inside Stop, as the events of an ending session would.
    std::function<void()> duringStop;

    // Compares the whole text, arguments included, so "put_RetryTimes" alone does not match
    // "put_RetryTimes(9)".
    bool Called(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }
    // Counts by the start of the text. "put_Retry" counts both put_RetryInterval and
    // put_RetryTimes; ending the prefix with "(" limits it to one method.
    std::size_t CountOf(const std::string& prefix) const {
        std::size_t n = 0;
        // Searching backwards from position 0 can match only at the very start, and the comparison
        // adds 1 or 0.
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    // The lambda refers to this method's parameters, so the sinks have to be called before it
    // returns. The other Fire methods with parameters depend on the same thing; queueing the call
    // would leave dangling references.
    void FireError(long code, long param) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnError(code, param); });
    }
    void FireStatusInfo(long code, long param) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnStatusInfo(code, param); });
    }
    void FireDeviceStatusChanged() {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnDeviceStatusChanged(); });
    }
    void FireReceivedImage(long camera) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnReceivedImage(camera); });
    }
    void FireEventLog(long source, long type, const std::string& text) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnReceivedEventLog(source, type, text); });
    }
    void FireLineCrossing(long camera) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnCameraLineCrossing(camera); });
    }
    void FireMissingObject(long camera) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnCameraMissingObject(camera); });
    }
    void FireUnattendedObject(long camera) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnCameraUnattendedObject(camera); });
    }
    void FireFlowCounting(long camera) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnCameraFlowCounting(camera); });
    }
    void FireDOStatusInfo(long status, long command, long number) {
        Fire([&](_IRemoteMonitorStreamEvents* s) { return s->OnDOStatusInfo(status, command, number); });
    }
    // Shows whether a device has connected its sink or let go of it again.
    std::size_t SinkCount() const { return events_->Sinks().size(); }

    HRESULT Stop() override {
        calls.push_back("Stop()");
        // Runs while `state` still holds its old value, so a handler that asks for the state
        // during Stop sees the session as not yet stopped. The next line then overwrites whatever
        // the callback may have put there.
        if (duringStop) duringStop();
        state = STREAM_STATE_STOP;
        return S_OK;
    }
    HRESULT Play() override {
        calls.push_back("Play()");
        // Success here means only that connecting has begun, so a caller cannot take S_OK for a
        // live session.
        state = STREAM_STATE_CONNECTING;
        return S_OK;
    }
    // Arguments are joined by commas without spaces, as in "SetCameraPictureSize(2,640,480)".
    // Expected texts in tests must match that exactly.
    HRESULT SetCameraPictureSize(long Camera, long Width, long Height) override {
        return Record("SetCameraPictureSize(" + std::to_string(Camera) + "," + std::to_string(Width) + "," +
                      std::to_string(Height) + ")");
    }
    // The resolution appears as its number, not as an enumerator name.
    HRESULT SetMonitorCH(long ch, long active, CAMERA_RESOLUTION Resolution) override {
        return Record("SetMonitorCH(" + std::to_string(ch) + "," + std::to_string(active) + "," +
                      std::to_string(Resolution) + ")");
    }
    HRESULT get_Host(std::string*) override { return E_NOTIMPL; }
    // Fails and leaves no text, unlike the setters that record their value. The host reaches this
    // object through ConnectTo.
    HRESULT put_Host(const std::string&) override { return E_FAIL; }
    HRESULT get_VideoQuality(long*) override { return E_NOTIMPL; }
    HRESULT put_VideoQuality(long v) override { return RecordValue("put_VideoQuality", v); }
    HRESULT get_VideoStreamMode(MONITOR_STREAM_MODE*) override { return E_NOTIMPL; }
    HRESULT put_VideoStreamMode(MONITOR_STREAM_MODE v) override { return RecordValue("put_VideoStreamMode", v); }
    HRESULT get_NetworkBandwidth(BandwidthEnumeration*) override { return E_NOTIMPL; }
    HRESULT put_NetworkBandwidth(BandwidthEnumeration v) override { return RecordValue("put_NetworkBandwidth", v); }
    // All four values go into one text in the order host, port, user, password. Nothing is
    // escaped, so a comma inside a value looks like a separator.
    HRESULT ConnectTo(const std::string& Host, const std::string& Port, const std::string& UserName,
                      const std::string& Password) override {
        return Record("ConnectTo(" + Host + "," + Port + "," + UserName + "," + Password + ")");
    }
    HRESULT get_ServerTime(unsigned long* pVal) override {
        *pVal = serverTime;
        return S_OK;
    }
    // Accepted but not stored: get_ServerTime goes on answering from `serverTime`.
    HRESULT put_ServerTime(unsigned long) override { return S_OK; }
    HRESULT get_EnableDecoder(long*) override { return E_NOTIMPL; }
    HRESULT put_EnableDecoder(long v) override { return RecordValue("put_EnableDecoder", v); }
    HRESULT SetPostProcessLevel(long Camera, long level) override {
        return Record("SetPostProcessLevel(" + std::to_string(Camera) + "," + std::to_string(level) + ")");
    }
    HRESULT get_AutoRetry(long*) override { return E_NOTIMPL; }
    HRESULT put_AutoRetry(long v) override { return RecordValue("put_AutoRetry", v); }
    HRESULT get_RetryInterval(long*) override { return E_NOTIMPL; }
    HRESULT put_RetryInterval(long v) override { return RecordValue("put_RetryInterval", v); }
    HRESULT get_RetryTimes(long*) override { return E_NOTIMPL; }
    HRESULT put_RetryTimes(long v) override { return RecordValue("put_RetryTimes", v); }
    HRESULT get_LogLanguage(long*) override { return E_NOTIMPL; }
    HRESULT put_LogLanguage(long v) override { return RecordValue("put_LogLanguage", v); }
    HRESULT DeviceImageGet(long Cam, DEVICE_IMAGE* out) override {
        // A failed request is recorded too, and `out` is left untouched.
        if (imageWidth <= 0 || imageHeight <= 0) return RecordValue("DeviceImageGet", Cam, E_FAIL);
        out->Camera = static_cast<int32_t>(Cam);
        out->Width = imageWidth;
        out->Height = imageHeight;
        // Each success builds a new picture, so painting on one does not change the next.
        out->Image = QImage(imageWidth, imageHeight, QImage::Format_RGB32);
        out->Image.fill(imageColour);
        return RecordValue("DeviceImageGet", Cam);
    }
    // Frees nothing and does not touch the record. Its text lets a test compare pictures lent with
    // pictures given back, bearing in mind that failed DeviceImageGet calls are counted as well.
    HRESULT DeviceImageRelease(DEVICE_IMAGE*) override { return Record("DeviceImageRelease()"); }
    HRESULT DeviceStatusGet(DEVICE_STATUS* DeviceStatus) override {
        *DeviceStatus = status;
        return S_OK;
    }
    HRESULT StreamStatusGet(STREAM_STATUS* out) override {
        *out = streamStatus;
        return S_OK;
    }
    HRESULT get_CameraCount(long* pVal) override {
        *pVal = cameraCount;
        return S_OK;
    }
    HRESULT get_StreamState(STREAM_STATE* pVal) override {
        // This getter is recorded, so state polls appear between the other texts when a test
        // compares `calls` as a whole.
        calls.push_back("get_StreamState()");
        *pVal = state;
        return S_OK;
    }
    HRESULT get_Product(std::string*) override { return E_NOTIMPL; }
    HRESULT get_ProductVersion(std::string*) override { return E_NOTIMPL; }
    HRESULT get_QaxilVersion(unsigned long* pVal) override {
        *pVal = apiVersion;
        return S_OK;
    }
    HRESULT get_EthernetMac(std::string*) override { return E_NOTIMPL; }
    HRESULT VB6StreamStatusGet(long*, long*) override { return E_NOTIMPL; }
    HRESULT VB6DeviceImageGet(long, long*, long*, QImage*, long*, long*) override { return E_NOTIMPL; }
    HRESULT CameraStreamStateGet(long, CAMERA_STREAM_STATE*) override { return E_NOTIMPL; }
    HRESULT CameraLineCrossingInfoGet(long camera, LINE_CROSSING_INFO* out) override {
        return Figure(lineCrossing, camera, out);
    }
    HRESULT CameraMissingObjInfoGet(long camera, MISSING_OBJECT_INFO* out) override {
        return Figure(missingObjects, camera, out);
    }
    HRESULT CameraUnattendedObjInfoGet(long camera, UNATTENDED_OBJECT_INFO* out) override {
        return Figure(unattendedObjects, camera, out);
    }
    HRESULT CameraFlowCountingInfoGet(long camera, FLOW_COUNTING_INFO* out) override {
        return Figure(flowCounting, camera, out);
    }
    HRESULT put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE type) override {
        return Record("put_CameraDeinterlace(" + std::to_string(Camera) + "," + std::to_string(type) + ")");
    }
    HRESULT get_DvrPollingDuration(long*) override { return E_NOTIMPL; }
    HRESULT put_DvrPollingDuration(long v) override { return RecordValue("put_DvrPollingDuration", v); }
    HRESULT CameraPTZStatus(long, long*) override { return E_NOTIMPL; }
    HRESULT CameraLeft(long, long) override { return E_NOTIMPL; }
    HRESULT CameraRight(long, long) override { return E_NOTIMPL; }
    HRESULT CameraUp(long, long) override { return E_NOTIMPL; }
    HRESULT CameraDown(long, long) override { return E_NOTIMPL; }
    HRESULT CameraFocusNear(long, long) override { return E_NOTIMPL; }
    HRESULT CameraFocusFar(long, long) override { return E_NOTIMPL; }
    HRESULT CameraAutoFocus(long, long) override { return E_NOTIMPL; }
    HRESULT CameraZoomIn(long, long) override { return E_NOTIMPL; }
    HRESULT CameraZoomOut(long, long) override { return E_NOTIMPL; }
    HRESULT CameraAutoPanStart(long, long) override { return E_NOTIMPL; }
    HRESULT CameraAutoPanStop(long, long) override { return E_NOTIMPL; }
    HRESULT CameraPreset(long, long) override { return E_NOTIMPL; }
    HRESULT CameraMaxPresetPoint(long, long*) override { return E_NOTIMPL; }
    HRESULT CameraAutoPanIsSupp(long, long*) override { return E_NOTIMPL; }
    // Of the three DO calls with a duration, this is the one that succeeds and is recorded; DOWarn
    // and DOError return E_NOTIMPL.
    HRESULT DOInfo(long Do, long Duration_Sec) override {
        return Record("DOInfo(" + std::to_string(Do) + "," + std::to_string(Duration_Sec) + ")");
    }
    HRESULT DOWarn(long, long) override { return E_NOTIMPL; }
    HRESULT DOError(long, long) override { return E_NOTIMPL; }
    HRESULT get_DOCount(long* pVal) override {
        calls.push_back("get_DOCount()");
        if (SUCCEEDED(doCountResult)) *pVal = doCount;
        return doCountResult;
    }

private:
    // Shared by the four analytics getters. Without a record it returns E_NOTIMPL and does not
    // write to `out`.
    template <class Info>
    static HRESULT Figure(const std::optional<Info>& figure, long camera, Info* out) {
        if (!figure) return E_NOTIMPL;
        *out = *figure;
        // Must follow the copy, which would otherwise put the record's own number back. A record
        // set with Camera 0 and asked for camera 5 comes out with Camera 5.
        out->Camera = static_cast<int32_t>(camera);
        return S_OK;
    }
    // Hands back the given result so that a method can record and answer in one statement.
    HRESULT Record(const std::string& call, HRESULT result = S_OK) {
        calls.push_back(call);
        return result;
    }
    // One-argument form: the name "put_RetryTimes" and the value 9 become "put_RetryTimes(9)".
    // Enumerations arrive as their numbers.
    HRESULT RecordValue(const std::string& name, long value, HRESULT result = S_OK) {
        return Record(name + "(" + std::to_string(value) + ")", result);
    }
    void Fire(const std::function<HRESULT(_IRemoteMonitorStreamEvents*)>& call) {
        events_->Fire<_IRemoteMonitorStreamEvents>(call);
    }

    // Set once in the constructor, then used by Fire and SinkCount.
    platform::ConnectionPoint* events_ = nullptr;
};

// A factory handing out one stream a test keeps hold of.
inline qenodvr::StreamFactory FactoryFor(platform::ComPtr<RecordingStream> stream) {
    // Holding the smart pointer by value keeps the stream alive as long as the factory. Each call
    // hands out the same object, so a second connection adds to the same `calls`.
    return [stream](IRemoteMonitorStream** out) -> HRESULT {
        // A null pointer gives a factory that fails, for tests of a stream that cannot be created.
        if (!stream) return E_FAIL;
        *out = stream.get();
        // The raw pointer handed out needs a reference of its own. Without it, the receiver's
        // Release would use up one that the smart pointers count on.
        stream->AddRef();
        return S_OK;
    };
}

}  // namespace device_test
