/*
 * Shows one camera's still pictures in a fixed-size frameless dialog. The constructor obtains a
 * snapshot frame from the registered services, so these must be set before the window is built;
 * the first show configures and starts that frame and puts up a wait box. Each received picture
 * replaces bitmap_, which feeds both the label on screen and the enlarged copy for saving. Every
 * way of closing passes through done(), which stops the frame.
 */
#include "cmsmain/TFORM_Monitor.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>

#include "cmsmain/TFORM_Wait.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"

Q_LOGGING_CATEGORY(lcMonitor, "velmora.monitor")

namespace cmsmain {

namespace {
// A function-local static is built on first use, so setting the services doesn't depend on the
// initialisation order of other source files.
MonitorServices& Services() {
    static MonitorServices services;
    return services;
}
}  // namespace

void SetMonitorServices(MonitorServices services) { Services() = std::move(services); }
const MonitorServices& CurrentMonitorServices() { return Services(); }

}  // namespace cmsmain

namespace {
constexpr QSize kClient(371, 350);
constexpr QSize kPicture(320, 240);
// Exactly twice kPicture on each side, so scaling with the aspect ratio ignored doesn't distort.
constexpr QSize kSaved(640, 480);
}  // namespace

TFORM_Monitor::TFORM_Monitor(QWidget* owner, const std::string& host, int port, const std::string& user,
                             const std::string& password, int camera)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      host_(host),
      port_(port),
      user_(user),
      password_(password),
      camera_(camera),
      bitmap_(kPicture, QImage::Format_RGB32) {
    setObjectName("FORM_Monitor");
    setFixedSize(kClient);
    // A new QImage holds undefined pixels; filled here, a save before the first picture hands over
    // a black image.
    bitmap_.fill(Qt::black);

    PANEL_Border = new QWidget(this);
    PANEL_Border->setObjectName("PANEL_Border");
    // Integer division: (371 - 320) / 2 gives 25 pixels on the left and leaves 26 on the right.
    PANEL_Border->setGeometry((kClient.width() - kPicture.width()) / 2, 20, kPicture.width(), kPicture.height());
    PANEL_Border->setAutoFillBackground(true);
    QPalette black = PANEL_Border->palette();
    black.setColor(QPalette::Window, Qt::black);
    PANEL_Border->setPalette(black);
    IMAGE_Picture = new QLabel(PANEL_Border);
    IMAGE_Picture->setGeometry(0, 0, kPicture.width(), kPicture.height());

    if (const auto& make = cmsmain::CurrentMonitorServices().makeFrame) TFRAME_DvrSnapshot1 = make(PANEL_Border);
    if (TFRAME_DvrSnapshot1) {
        if (QWidget* frame = TFRAME_DvrSnapshot1->Widget()) frame->setGeometry(0, 0, kPicture.width(), kPicture.height());
        TFRAME_DvrSnapshot1->OnReceiveImage = [this](const QImage& picture) { TFRAME_DvrSnapshot1ReceiveImage(picture); };
    } else {
        qCWarning(lcMonitor, "this program has no snapshot frame: the camera's pictures cannot be fetched");
    }

    auto addButton = [this](const char* name, const char* skin, const char* hint, int x) {
        auto* button = new TImageBtn(this);
        button->setObjectName(name);
        controls::LoadButtonSkin(*button, skin);
        button->setToolTip(hint);
        button->setGeometry(x, 285, 44, 44);
        return button;
    };
    // With 371 / 2 = 185, the buttons span x 125 to 169 and 201 to 245, evenly about 185.
    IMAGEBTN_SaveImage = addButton("IMAGEBTN_SaveImage", "main/toolbar_snapshot", "Save", kClient.width() / 2 - 60);
    IMAGEBTN_Close = addButton("IMAGEBTN_Close", "main/toolbar_quit", "Exit", kClient.width() / 2 + 16);
    IMAGEBTN_SaveImage->OnClick = [this](QObject*) { IMAGEBTN_SaveImageClick(); };
    IMAGEBTN_Close->OnClick = [this](QObject*) { IMAGEBTN_CloseClick(); };

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - QPoint(kClient.width() / 2, kClient.height() / 2));
    }
}

TFORM_Monitor::~TFORM_Monitor() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
    delete wait_;
}

void TFORM_Monitor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once; a second FormShow would overwrite wait_ while the first
    // box still exists.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFORM_Monitor::FormShow() {
    if (TFRAME_DvrSnapshot1) {
        TFRAME_DvrSnapshot1->SetServer(host_, port_, user_, password_);
        TFRAME_DvrSnapshot1->SetChannel(camera_);
        TFRAME_DvrSnapshot1->Start();
        TFRAME_DvrSnapshot1->SetSelfPaint(false);
        // The label lies beneath the frame's widget, so its pictures are visible only with that
        // widget hidden.
        if (QWidget* frame = TFRAME_DvrSnapshot1->Widget()) frame->hide();
    }
    wait_ = new TFORM_Wait(this);
    wait_->siLang1.SetLanguage(siLang1.language());
    wait_->move(geometry().center() - QPoint(wait_->width() / 2, wait_->height() / 2));
    wait_->show();
}

// A 640 x 480 picture shows just its top-left quarter, while a smaller one is padded with black,
// as QImage::copy zeroes the pixels beyond the source.
void TFORM_Monitor::TFRAME_DvrSnapshot1ReceiveImage(const QImage& picture) {
    // A plain copy of the top-left 320 x 240, no scaling.
    QImage copy = picture.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), kPicture));
    bitmap_ = copy;
    IMAGE_Picture->setPixmap(QPixmap::fromImage(bitmap_));
    if (wait_) {
        delete wait_;
        wait_ = nullptr;
    }
}

void TFORM_Monitor::IMAGEBTN_SaveImageClick() {
    // The last picture received, not what a hidden frame's window shows.
    const QImage doubled = bitmap_.scaled(kSaved, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (const auto& show = cmsmain::CurrentMonitorServices().showSnapshot) {
        show(this, doubled, siLang1.language());
    } else {
        qCWarning(lcMonitor, "this program has no snapshot viewer");
    }
}

// accept() calls done(), which stops the frame again, and the destructor does so once more, so a
// frame's Stop must tolerate repeated calls.
void TFORM_Monitor::IMAGEBTN_CloseClick() {
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
    accept();
}

void TFORM_Monitor::done(int result) {
    // Closed by a key too: the fetching stops with the window.
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
    if (wait_) {
        delete wait_;
        wait_ = nullptr;
    }
    QDialog::done(result);
}
