#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>
#include <QImage>

#include "platform/TextTable.h"

class QLabel;
class TFORM_Wait;
class TImageBtn;

namespace cmsmain {

// What the single-camera window uses of the HTTP snapshot frame: it fetches
// one camera's still pictures again and again and, with SelfPaint off, hands
// each good one (320 x 240) to OnReceiveImage instead of drawing it.
class SnapshotFrame {
public:
    virtual ~SnapshotFrame() = default;
    virtual QWidget* Widget() = 0;
    virtual void SetServer(const std::string& host, int port, const std::string& user,
                           const std::string& password) = 0;
    virtual void SetChannel(int camera) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void SetSelfPaint(bool on) = 0;

    std::function<void(const QImage& picture)> OnReceiveImage;
};

// The program's snapshot frame and snapshot viewer, set once at start-up by
// the code that builds them; without a frame the window waits for a first
// picture that never comes, without a viewer "Save" does nothing.
struct MonitorServices {
    std::function<std::unique_ptr<SnapshotFrame>(QWidget* parent)> makeFrame;
    // Shows one picture in the snapshot viewer, modally.
    std::function<void(QWidget* owner, const QImage& picture, int language)> showSnapshot;
};
void SetMonitorServices(MonitorServices services);
const MonitorServices& CurrentMonitorServices();

}  // namespace cmsmain

// The single-camera window of the e-map viewer: still pictures of one camera
// fetched over HTTP, with the wait box until the first arrives. "Save" hands
// the last picture, doubled to 640 x 480, to the snapshot viewer; "Exit"
// stops the fetching and closes. The opener runs it modally and releases it.
// GUI thread only.
class TFORM_Monitor : public QDialog {
    Q_OBJECT

public:
    TFORM_Monitor(QWidget* owner, const std::string& host, int port, const std::string& user,
                  const std::string& password, int camera);
    ~TFORM_Monitor() override;

    platform::FormTexts siLang1{"TFORM_Monitor"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    QWidget* PANEL_Border = nullptr;
    QLabel* IMAGE_Picture = nullptr;  // the picture shown, under the hidden frame
    TImageBtn* IMAGEBTN_SaveImage = nullptr;
    TImageBtn* IMAGEBTN_Close = nullptr;
    std::unique_ptr<cmsmain::SnapshotFrame> TFRAME_DvrSnapshot1;

    void FormShow();
    void TFRAME_DvrSnapshot1ReceiveImage(const QImage& picture);
    void IMAGEBTN_SaveImageClick();
    void IMAGEBTN_CloseClick();

    // The wait box while no picture has come; null after the first.
    TFORM_Wait* WaitBox() const { return wait_; }
    const QImage& Bitmap() const { return bitmap_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::string host_;
    int port_ = 0;
    std::string user_;
    std::string password_;
    int camera_ = 0;
    TFORM_Wait* wait_ = nullptr;
    QImage bitmap_;
    bool shown_ = false;
};
