/*
 * Adapts the device layer's snapshot frame to the SnapshotFrame interface: calls go through to the
 * frame, and its received pictures come back through OnReceiveImage. Once the parent has deleted
 * the frame, calls do nothing, Widget gives null and Start reports false.
 */
#include "cmsmain/SnapshotFrameAdapter.h"

#include <QPointer>

#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

namespace cmsmain {

namespace {

class DvrSnapshotFrame final : public SnapshotFrame {
public:
    explicit DvrSnapshotFrame(QWidget* parent) : frame_(new TFRAME_DvrSnapshot(parent)) {
        frame_->OnReceiveImage = [this](QObject*, const QImage& picture) {
            if (OnReceiveImage) OnReceiveImage(picture);
        };
    }
    // Deleting the frame here also ends the callback that captured this; if the parent went first,
    // the pointer is null and delete does nothing.
    ~DvrSnapshotFrame() override { delete frame_; }

    QWidget* Widget() override { return frame_.data(); }
    void SetServer(const std::string& host, int port, const std::string& user, const std::string& password) override {
        if (frame_) frame_->SetServer(host, port, user, password);
    }
    void SetChannel(int camera) override {
        if (frame_) frame_->SetChannel(camera);
    }
    bool Start() override { return frame_ && frame_->Start(); }
    void Stop() override {
        if (frame_) frame_->Stop();
    }
    void SetSelfPaint(bool on) override {
        if (frame_) frame_->SelfPaint = on;
    }

private:
    // The parent may go first and take the frame with it.
    QPointer<TFRAME_DvrSnapshot> frame_;
};

}  // namespace

std::unique_ptr<SnapshotFrame> MakeSnapshotFrame(QWidget* parent) { return std::make_unique<DvrSnapshotFrame>(parent); }

}  // namespace cmsmain
