/*
 * Carries one file transfer on a DownloadRecord and turns its events into progress figures in a
 * shared DOWNLOADERINFO and one result message to the owning window. The constructor ties the
 * record to an event object that points back here, Resume starts the transfer, OnBytes keeps the
 * figures, and OnStatus maps a closing status to a result for Finish. Whichever end comes first
 * decides the result. The DOWNLOADERINFO is held as a plain pointer and must stay valid until the
 * destructor has detached the events.
 */
#include "backup/engine/CDownload.h"

#include <QLoggingCategory>

#include "platform/ConnectionPoint.h"
#include "tovik/records/DownloadRecord.h"

namespace backup {

// The download object's events, passed to the CDownload while it lives.
class DownloadEvents final : public platform::ComObject<DownloadEvents, _IDownloadRecordEvents> {
public:
    explicit DownloadEvents(CDownload* owner) : owner_(owner) {}
    // The sink is reference-counted and can outlive its CDownload; with the pointer cleared, late
    // events are answered with S_OK and dropped.
    void Detach() { owner_ = nullptr; }
    HRESULT OnStatus(DL_RECORD_STATUS status) override {
        if (owner_) owner_->OnStatus(status);
        return S_OK;
    }
    HRESULT OnRecevieBytes(long bytes) override {
        if (owner_) owner_->OnBytes(bytes);
        return S_OK;
    }

private:
    CDownload* owner_;
};

CDownload::CDownload(bool createSuspended, platform::HiddenWindow* owner, Request request, DOWNLOADERINFO* info,
                     const EngineContext& context)
    : owner_(owner), request_(std::move(request)), info_(info), context_(context), slot_(info->slot) {
    record_ = platform::MakeComObject<DownloadRecord>(context_.clock.network(), context_.settings.download);
    events_ = platform::MakeComObject<DownloadEvents>(this);
    if (record_) {
        DWORD cookie = 0;
        platform::AdviseSink(static_cast<IDownloadRecord*>(record_.get()), DIID__IDownloadRecordEvents,
                             static_cast<_IDownloadRecordEvents*>(events_.get()), &cookie);
        record_->ConnectTo(request_.host, request_.port, request_.user, request_.password);
        // A negative limit becomes 0, since the cast alone would turn -1 into 4294967295.
        record_->SetBandwidth(static_cast<std::uint32_t>(std::max(0, info_->bandwidth)));
    }
    if (!createSuspended) Resume();
}

CDownload::~CDownload() {
    // Detaching comes first: a status event raised by the stop below would otherwise reach an
    // object that is being destroyed.
    events_->Detach();
    // Releasing the object ends its transfer and removes its hidden file.
    if (record_) record_->StopDownload();
    record_.reset();
}

void CDownload::Resume() {
    if (resumed_) return;
    resumed_ = true;
    started_ = mark_ = context_.clock.network().Now();
    // Even a download that cannot begin ends through Finish, so the owner still gets its result
    // message.
    if (!request_.folderReady || !record_) return Finish(kDownloadNoLocalFile);
    if (stopFlag) return Finish(kDownloadFailed);
    // The year is passed without its century: 2024 goes out as 24.
    const HRESULT hr = record_->DownloadFile(request_.localPath, request_.camera, request_.year % 100, request_.month,
                                             request_.day, request_.fileName);
    if (FAILED(hr)) Finish(request_.localPath.empty() ? kDownloadNoLocalFile : kDownloadFailed);
}

void CDownload::SetBandwidth(int bytesPerSecond) {
    if (record_) record_->SetBandwidth(static_cast<std::uint32_t>(std::max(0, bytesPerSecond)));
}

void CDownload::Abort() {
    // Set before the stop, so that a finishing status arriving meanwhile is already reported as
    // kDownloadFailed.
    stopFlag = 1;
    if (record_) record_->StopDownload();
}

void CDownload::OnBytes(long long bytes) {
    const auto now = context_.clock.network().Now();
    // The event brings the running total, so the new part is the difference from the last one. A
    // total that falls back adds 0, not a negative amount.
    const std::int64_t delta = std::max<std::int64_t>(0, bytes - info_->received);
    info_->received = bytes;
    pendingBytes_ += delta;
    // receivedMB grows at most once every 200 ms; until then the bytes wait in pendingBytes_.
    // 250000 waiting bytes add 0.25.
    if (now - mark_ > std::chrono::milliseconds(200)) {
        info_->receivedMB += static_cast<double>(pendingBytes_) / 1e6;
        pendingBytes_ = 0;
        mark_ = now;
    }
    const double ms = std::chrono::duration<double, std::milli>(now - started_).count();
    // Bytes per millisecond: 3000000 bytes in 1500 ms give about 2000. In the first millisecond
    // the speed counts as 0, and secondsLeft keeps its value.
    info_->speed = ms < 1 ? 0 : static_cast<double>(bytes) / (ms + 1e-10);
    if (info_->speed != 0) {
        // The factor 0.001 turns milliseconds into seconds: 7000000 bytes left at a speed of 2000
        // give 3.5, stored as 3.
        info_->secondsLeft = static_cast<std::int64_t>(static_cast<double>(info_->fileSize - bytes) * 0.001 /
                                                       (info_->speed + 1e-11));
    }
    // With a fileSize of 0 and no bytes the tiny addend makes this 0, where 0/0 would be no
    // number.
    info_->percent = static_cast<double>(bytes) * 100.0 / (static_cast<double>(info_->fileSize) + 1e-20);
}

void CDownload::OnStatus(int status) {
    switch (status) {
    case DL_RECORD_FINISHED: {
        // The file is whole under its name by now; its size decides.
        std::error_code error;
        // This overload does not throw: a missing or unreadable file sets the error, and the
        // result is kDownloadWrongSize unless a stop was asked.
        const auto size = std::filesystem::file_size(request_.localPath, error);
        const bool listed = !error && static_cast<std::int64_t>(size) == info_->fileSize;
        return Finish(stopFlag ? kDownloadFailed : (listed ? kDownloadComplete : kDownloadWrongSize));
    }
    case DL_RECORD_ERR_URLFAIL: return Finish(stopFlag ? kDownloadFailed : kDownloadNotFound);
    case DL_RECORD_ERR_AUTH: return Finish(stopFlag ? kDownloadFailed : kDownloadNotAuthorized);
    case DL_RECORD_ERR_SAVEPATH:
    case DL_RECORD_ERR_SAVEFILE: return Finish(stopFlag ? kDownloadFailed : kDownloadNoLocalFile);
    case DL_RECORD_CANCEL:
    case DL_RECORD_ERR_NETWROK:
    case DL_RECORD_ERR_UNKNOWN: return Finish(kDownloadFailed);
    default: return;  // INIT, CONNECTING
    }
}

void CDownload::Finish(int result) {
    if (finished_) return;
    finished_ = true;
    // When neither speed nor bytes were recorded the figures stay as they are; otherwise the speed
    // becomes the average over the whole run.
    if (info_->speed != 0 || info_->received != 0) {
        const double ms = std::chrono::duration<double, std::milli>(context_.clock.network().Now() - started_).count();
        info_->speed = ms < 1 ? 0 : static_cast<double>(info_->received) / (ms + 1e-10);
        info_->percent = static_cast<double>(info_->received) * 100.0 / (static_cast<double>(info_->fileSize) + 1e-20);
    }
    // Posted rather than called, so the owner handles the result from its message loop and not
    // from inside an event of the record.
    owner_->Post(kMsgDownloadResult, static_cast<WPARAM>(slot_), result);
}

}  // namespace backup
