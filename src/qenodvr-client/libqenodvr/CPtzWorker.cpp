/*
 * Sends camera movement commands and status questions to DVRs from a worker thread, so the calling
 * thread never waits for a request. Callers put jobs into a mutex-guarded queue, and the first job
 * starts the thread. The worker takes them from the front, carries each out with the lock
 * released, and posts the result to a hidden window whose handler calls the owner's callbacks.
 */
#include "qenodvr-client/libqenodvr/CPtzWorker.h"

#include <algorithm>

#include "platform/ComBase.h"
#include "platform/HiddenWindow.h"
#include "tovik/remote/RemoteControl.h"

namespace qenodvr {

namespace {

constexpr UINT kStatusAnswer = WM_USER + 1;
constexpr UINT kCommandDone = WM_USER + 2;

}  // namespace

CPtzWorker::CPtzWorker(long requestSeconds)
    : requestSeconds_(requestSeconds),
      window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& m) -> LRESULT {
          if (m.message == kStatusAnswer) {
              if (auto* answer = platform::PayloadAs<PtzStatusAnswer>(m); answer && OnStatus) OnStatus(*answer);
          } else if (m.message == kCommandDone) {
              if (auto* done = platform::PayloadAs<PtzCommandResult>(m); done && OnCommandDone) OnCommandDone(*done);
          }
          return 0;
      })),
      owner_(window_->handle()) {}

CPtzWorker::~CPtzWorker() {
    // Goes first so that no callback runs once destruction has begun. The worker uses only the
    // handle value copied into owner_, not this object.
    window_.reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        jobs_.clear();
        // control_ is set and cleared under this mutex, so a non-null pointer here refers to a
        // live object. The worker holds no lock during a request, so the abort can reach one under
        // way.
        if (control_) control_->AbortRequests();
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

bool CPtzWorker::Command(const PtzTarget& target, int tag, long value) {
    if (tag < kPtzUp || tag > kPtzAutoPanStop) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Questions take up none of the places, and the job being carried out has already left the
        // queue: with one command running and 8 waiting, the next is refused.
        const auto commands = std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.question; });
        if (static_cast<std::size_t>(commands) >= kMaxWaiting) return false;
        jobs_.push_back({false, target, tag, value});
        wake_.notify_all();
    }
    EnsureThread();
    return true;
}

void CPtzWorker::QueryStatus(const PtzTarget& target) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A question the worker has already taken still gets its answer, so two answers can follow
        // each other. The new one queues behind the waiting commands.
        std::erase_if(jobs_, [](const Job& j) { return j.question; });
        jobs_.push_back({true, target, -1, 0});
        wake_.notify_all();
    }
    EnsureThread();
}

std::size_t CPtzWorker::Waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

bool CPtzWorker::Busy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_ || !jobs_.empty();
}

void CPtzWorker::EnsureThread() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void CPtzWorker::Run() {
    platform::ComPtr<RemoteControl> control = platform::MakeComObject<RemoteControl>();
    control->put_RequestTimeout(requestSeconds_);
    std::unique_lock<std::mutex> lock(mutex_);
    control_ = control.get();
    for (;;) {
        // The condition is tested before sleeping, so a job queued before the thread started is
        // found without a wake-up.
        wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_) break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so Busy() sees no gap between the two.
        busy_ = true;
        lock.unlock();
        CarryOut(*control, job);
        lock.lock();
        busy_ = false;
    }
    // Cleared under the lock before the local reference goes at the end of Run, so the destructor
    // cannot abort through a dangling pointer.
    control_ = nullptr;
    lock.unlock();
}

void CPtzWorker::CarryOut(RemoteControl& control, const Job& job) {
    const PtzTarget& t = job.target;
    control.ConnectTo(t.host, t.port, t.user, t.password);
    const platform::WindowHandle owner = owner_;
    if (job.question && statusQuery_) {
        PtzStatusAnswer answer = statusQuery_(t);
        answer.dvr = t.dvr;
        answer.camera = t.camera;
        platform::HiddenWindow::Post(owner, kStatusAnswer, 0, 0, platform::MakePayload<PtzStatusAnswer>(answer));
        return;
    }
    if (job.question) {
        PtzStatusAnswer answer;
        answer.dvr = t.dvr;
        answer.camera = t.camera;
        long enabled = 0;
        control.CameraPTZStatus(t.camera, &enabled);
        answer.ptz = enabled != 0;
        control.get_MaxPresetPoint(&answer.presets);
        control.get_CameraAutoPanIsSupp(&answer.autopan);
        control.get_LastCommandStatus(&answer.status);
        platform::HiddenWindow::Post(owner, kStatusAnswer, 0, 0, platform::MakePayload<PtzStatusAnswer>(answer));
        return;
    }
    const long camera = t.camera;
    const long v = job.value;
    // Stays for a tag without a case, so the result is still posted, with status 0.
    HRESULT hr = E_INVALIDARG;
    switch (job.tag) {
        case kPtzUp: hr = control.CameraUp(camera, v); break;
        case kPtzDown: hr = control.CameraDown(camera, v); break;
        case kPtzLeft: hr = control.CameraLeft(camera, v); break;
        case kPtzRight: hr = control.CameraRight(camera, v); break;
        case kPtzZoomIn: hr = control.CameraZoomIn(camera, v); break;
        case kPtzZoomOut: hr = control.CameraZoomOut(camera, v); break;
        case kPtzFocusNear: hr = control.CameraFocusNear(camera, v); break;
        case kPtzFocusFar: hr = control.CameraFocusFar(camera, v); break;
        case kPtzAutoFocus: hr = control.CameraAutoFocus(camera, v); break;
        case kPtzPreset: hr = control.CameraPreset(camera, v); break;
        case kPtzAutoPanStart: hr = control.CameraAutoPanStart(camera, v); break;
        case kPtzAutoPanStop: hr = control.CameraAutoPanStop(camera, v); break;
        default: break;
    }
    PtzCommandResult result{t.dvr, t.camera, job.tag, v, 0};
    if (SUCCEEDED(hr)) control.get_LastCommandStatus(&result.status);
    platform::HiddenWindow::Post(owner, kCommandDone, 0, 0, platform::MakePayload<PtzCommandResult>(result));
}

}  // namespace qenodvr
