/*
 * Writes pictures pushed by the caller into an AVI file. The size and the save path are set first,
 * Start opens a writer with them, PushVideo passes on one picture at a time and Stop destroys the
 * writer. started_ guards this order: settings change only while stopped, and pictures are taken
 * only while started.
 */
#include "tovik/records/RemoteExport.h"

#include "dorvex/avi/CStreamToAvi.h"
#include "platform/RegistryKey.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/records/RecordsLog.h"

RemoteExport::RemoteExport() { AddConnectionPoint(DIID__IRemoteExportEvents); }

RemoteExport::~RemoteExport() = default;

HRESULT RemoteExport::SetDvr(const std::string* Ip, long Port, const std::string* UserName,
                             const std::string* Password) {
    if (!Ip || !UserName || !Password || Port < 0) return E_INVALIDARG;
    if (started_) return E_ABORT;
    connection_.host = *Ip;
    // A port above the range is cut to the highest one: 70000 is stored as 65535.
    connection_.port = static_cast<unsigned short>(std::min<long>(Port, 65535));
    connection_.user = *UserName;
    connection_.password = *Password;
    return S_OK;
}

HRESULT RemoteExport::Start() {
    if (started_ || savePath_.empty()) return E_ABORT;
    // The writer stays local until both calls have succeeded, so a failed Start leaves the object
    // stopped and can be repeated.
    auto writer = std::make_unique<CStreamToAvi>();
    // No compressor can be chosen here: the file is MJPEG, as every AVI file
    // this system writes.
    if (!writer->Init(nullptr, savePath_) ||
        !writer->CreateVideoStream(static_cast<int>(width_), static_cast<int>(height_), static_cast<int>(width_),
                                   static_cast<int>(height_), true)) {
        qCWarning(lcTovikRecords) << "the export file cannot be written";
        return E_ABORT;
    }
    writer_ = std::move(writer);
    started_ = true;
    return S_OK;
}

HRESULT RemoteExport::Stop() {
    if (!started_) return E_ABORT;
    // Size and path are kept, so Start can follow without new settings.
    writer_.reset();
    started_ = false;
    return S_OK;
}

HRESULT RemoteExport::PushVideo(unsigned char* data, long length, long Width, long Height, long TimeStamp) {
    if (!started_) return E_ABORT;
    // The file's frames all have the size it was started with; a picture of
    // another size, or a buffer too short for it, is refused.
    if (!data || Width != width_ || Height != height_ || length < Width * Height * 3) return E_ABORT;
    long written = 0;
    // Passes on exactly one picture's bytes, 640 x 480 x 3 = 921600 for example, even if the
    // buffer is longer. The limits in SetResolution keep this at 3932160 or less, which fits an
    // int.
    return writer_->PushVideo(data, static_cast<int>(Width * Height * 3), static_cast<int>(TimeStamp), true, &written)
               ? S_OK
               : E_ABORT;
}

HRESULT RemoteExport::SetResolution(long Width, long Height) {
    if (Width < 1 || Width > kMaxWidth || Height < 1 || Height > kMaxHeight) return E_INVALIDARG;
    if (started_) return E_ABORT;
    width_ = Width;
    height_ = Height;
    return S_OK;
}

HRESULT RemoteExport::put_SavePath(const std::string& Path) {
    if (started_) return E_ABORT;
    savePath_ = Path;
    return S_OK;
}

HRESULT RemoteExport::get_SavePath(std::string* pPath) {
    if (!pPath) return E_POINTER;
    *pPath = savePath_;
    return S_OK;
}

HRESULT RemoteExport::Test() {
    if (started_) return E_ABORT;
    platform::RegistryKey key;
    if (key.Open(platform::HKEY_CURRENT_USER, kTestSettingsKey)) {
        connection_.host = key.ReadString("TestDvr").value_or(std::string());
        connection_.password = key.ReadString("TestPassword").value_or(std::string());
        // Without this value an earlier save path stays, while a missing address or password
        // becomes empty.
        if (auto path = key.ReadString("TestSavePath")) savePath_ = *path;
    } else {
        connection_.host.clear();
        connection_.password.clear();
    }
    // Port and user are set to these values whether or not the key could be opened.
    connection_.port = 80;
    connection_.user = "admin";
    return S_OK;
}

namespace tovik {

HRESULT CreateRemoteExport(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteExport>(outer, iid, ppv);
}

}  // namespace tovik
