/*
 * Shows captured pictures, either all windows together or one alone, and saves or prints what is
 * on display. Init or InitFromBitmap hides the form and fills two parallel lists, the pictures and
 * their places; showing it afterwards makes DrawBitmaps compose display_ from them. A press on the
 * picture switches between the split and the single view and composes again. Saving and printing
 * both take display_, so the output follows the current view. Closing by any button ends in done,
 * which releases the pictures.
 */
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "tovik/typelib/IMPCView2.h"

Q_LOGGING_CATEGORY(lcSnapShot, "velmora.device.snapshot")

namespace {

// Upper bound on the windows asked for, whatever count the view reports.
constexpr int kMaxWindows = 64;
constexpr int kBlackWidth = 320;
constexpr int kBlackHeight = 240;
constexpr int kBorder = 6;

void RegisterSnapShotTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_SnapShot", {{"IDS_2", "%s\nFile exist. Overwrite ?"},
                                                   {"IDS_3", "Save"},
                                                   {"IDS_4", "Print OK"},
                                                   {"IDS_5", "Print Picture"},
                                                   {"IDS_SaveFailed", "The picture could not be written to %s."},
                                                   {"IDS_PrintFailed", "The picture could not be printed."},
                                                   {"IDS_Error", "Error"}});
    });
}

QImage BlackPicture() {
    QImage black(kBlackWidth, kBlackHeight, QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

// Puts the form's stay-on-top wish to the window system without hiding the
// window, as a flag change through QWidget would (which would also end a
// modal run).
void ApplyWindowFlags(QWidget& form, Qt::WindowFlags flags) {
    // This call only stores the flags in the widget. The native window, if there is one yet, has
    // to be told separately; otherwise the stored flags take effect when it is created.
    form.overrideWindowFlags(flags);
    if (QWindow* window = form.windowHandle()) window->setFlags(flags);
}

}  // namespace

// The display picture: it shows what DrawBitmaps composed, scaled without
// distortion into its area, and reports presses in its own pixels.
class TFORM_SnapShot::DisplayPicture final : public QWidget {
public:
    explicit DisplayPicture(TFORM_SnapShot* form, QWidget* parent) : QWidget(parent), form_(form) {
        setObjectName("IMAGE_SnapShot");
        setFixedSize(kDisplayWidth, kDisplayHeight);
        // Qt no longer clears the background for this widget, so paintEvent has to cover the whole
        // area itself. Its black fill does that, also when there is no image and around a picture
        // of another shape.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QImage& image = form_->display_;
        if (image.isNull()) return;
        // A 1920x1080 picture in a 640x480 area, for example, is scaled to 640x360 and starts at y
        // = 60, leaving equal black bars above and below.
        QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.drawImage(target, image);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The widget and the split composition have the same fixed size, so these coordinates can
        // be compared with the places directly, without scaling.
        const QPoint p = e->position().toPoint();
        form_->IMAGE_SnapShotMouseDown(p.x(), p.y());
    }

private:
    TFORM_SnapShot* form_;
};

TFORM_SnapShot::TFORM_SnapShot(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    RegisterSnapShotTexts();
    setObjectName("FORM_SnapShot");
    setWindowTitle("SnapShot");

    PANEL_Image = new QFrame(this);
    PANEL_Image->setObjectName("PANEL_Image");
    PANEL_Image->setStyleSheet("background: black");
    IMAGE_SnapShot = new DisplayPicture(this, PANEL_Image);
    auto* imageLayout = new QVBoxLayout(PANEL_Image);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    imageLayout->addWidget(IMAGE_SnapShot);

    IMAGEBTN_PrintImage = controls::NewSkinButton(this, "IMAGEBTN_PrintImage", "snapshot/print", "Print");
    IMAGEBTN_SaveImage = controls::NewSkinButton(this, "IMAGEBTN_SaveImage", "snapshot/save", "Save");
    IMAGEBTN_Close = controls::NewSkinButton(this, "IMAGEBTN_Close", "snapshot/close", "Exit");
    IMAGEBTN_PrintImage->OnClick = [this](QObject*) { IMAGEBTN_PrintImageClick(); };
    IMAGEBTN_SaveImage->OnClick = [this](QObject*) { IMAGEBTN_SaveImageClick(); };
    IMAGEBTN_Close->OnClick = [this](QObject*) { IMAGEBTN_CloseClick(); };

    auto* title = new QLabel("SnapShot", this);
    title->setObjectName("LABEL_Title");
    title->setStyleSheet("color: #c9d1da; font-weight: bold");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(title);
    buttons->addStretch();
    buttons->addWidget(IMAGEBTN_PrintImage);
    buttons->addWidget(IMAGEBTN_SaveImage);
    buttons->addWidget(IMAGEBTN_Close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder + 4, kBorder + 4, kBorder + 4, kBorder + 4);
    layout->addWidget(PANEL_Image);
    layout->addLayout(buttons);
    // The form always takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TFORM_SnapShot::~TFORM_SnapShot() = default;

void TFORM_SnapShot::paintEvent(QPaintEvent*) {
    // The form's frame.
    QPainter p(this);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, QColor(0x3a, 0x40, 0x49));
    face.setColorAt(1, QColor(0x22, 0x26, 0x2c));
    p.fillRect(rect(), face);
    p.setPen(QPen(QColor(0x5a, 0xb0, 0xec), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TFORM_SnapShot::Init(IMPCView2* view) {
    // A form that is already visible would get no new show event, and so would not compose the new
    // pictures.
    hide();
    Release();
    long windows = 0;
    if (view) view->GetSplitWindows(&windows);
    // Without a view the count stays 0 and both lists stay empty; a negative count is treated the
    // same way.
    windows = std::clamp<long>(windows, 0, kMaxWindows);
    for (long i = 0; i < windows; ++i) {
        double left = 0, right = 0, top = 0, bottom = 0;
        QImage picture;
        if (FAILED(view->SnapShotEx(i, &left, &right, &top, &bottom, &picture)) || picture.isNull()) {
            // A window that gives no picture still gets an entry, so that index i means the same
            // window in pictures_ and places_.
            picture = BlackPicture();
        } else {
            // A deep copy: a QImage may merely wrap a buffer of its maker, and these pictures have
            // to outlast the call.
            picture = picture.copy();
        }
        pictures_.push_back(std::move(picture));
        places_.push_back(qenodvr::PlaceOnDisplay(left, right, top, bottom, kDisplayWidth, kDisplayHeight));
    }
    // One picture goes straight to the single view; with several, the composed split view comes
    // first.
    mode_ = pictures_.size() == 1 ? kSingle : kSplit;
}

void TFORM_SnapShot::InitFromBitmap(const QImage& picture) {
    hide();
    Release();
    // Copied for the same reason as in Init, and a null picture likewise becomes a black one.
    pictures_.push_back(picture.isNull() ? BlackPicture() : picture.copy());
    // Needed to keep the lists equally long. It does not affect the view: with a single picture a
    // press selects index 0 and stays in single mode, whether it hits this place or not.
    places_.push_back({0, 0, 319, 239});
    mode_ = kSingle;
}

void TFORM_SnapShot::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    DrawBitmaps();
}

void TFORM_SnapShot::DrawBitmaps() {
    // Keeps the single view below from indexing an empty list.
    if (pictures_.empty()) return;
    if (mode_ == kSingle) {
        // The picture keeps its own resolution here, so a single view is saved and printed at full
        // size, while the split view below has only the display's size.
        display_ = pictures_[static_cast<std::size_t>(selected_)];
    } else {
        display_ = QImage(kDisplayWidth, kDisplayHeight, QImage::Format_RGB32);
        display_.fill(Qt::black);
        QPainter p(&display_);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (std::size_t i = 0; i < pictures_.size(); ++i) {
            const qenodvr::PictureRect& r = places_[i];
            // A place without area has nothing to draw, and the frame's adjustment would turn it
            // inside out.
            if (r.Width() <= 0 || r.Height() <= 0) continue;
            const QRect target(r.left, r.top, r.Width(), r.Height());
            p.drawImage(target, pictures_[i]);
            // A one-pixel white frame just inside the place.
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::NoBrush);
            // drawRect with a one-pixel pen reaches one pixel beyond the given width and height.
            // For a place at x = 0 that is 100 wide, the right edge would fall on column 100;
            // taking one off puts it on 99, inside the place.
            p.drawRect(target.adjusted(0, 0, -1, -1));
        }
    }
    IMAGE_SnapShot->update();
}

void TFORM_SnapShot::IMAGE_SnapShotMouseDown(int x, int y) {
    // From a single view a press goes back to the split, if there is more than one picture to
    // show; otherwise it picks the picture under the pointer.
    if (mode_ == kSingle && pictures_.size() > 1) {
        mode_ = kSplit;
    } else {
        const int hit = qenodvr::PictureAt(places_, x, y);
        // A press between the places keeps the earlier selection, which is 0 after Release, so
        // selected_ never becomes negative.
        if (hit >= 0) selected_ = hit;
        mode_ = kSingle;
    }
    DrawBitmaps();
}

bool TFORM_SnapShot::StaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void TFORM_SnapShot::SetStayOnTop(bool on) {
    Qt::WindowFlags flags = windowFlags();
    // Changes this one flag and keeps the others, such as the frameless look.
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    ApplyWindowFlags(*this, flags);
}

void TFORM_SnapShot::IMAGEBTN_SaveImageClick() {
    // The boxes of the save are the form's children, and the form lets them
    // come to the front until the save is over, whatever its outcome.
    struct OnTopAgain {
        TFORM_SnapShot* form;
        // The destructor runs on every return below. Being declared first, this object is
        // destroyed last, after the file dialog and the overwrite question, so the form does not
        // rise above a box that is still there.
        ~OnTopAgain() { form->SetStayOnTop(true); }
    } again{this};
    SetStayOnTop(false);

    QFileDialog save(this);
    save.setObjectName("SAVEDIALOG_Save");
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setNameFilter("JPG (*.jpg)");
    save.setDefaultSuffix("JPG");
    // The overwrite question is the form's own.
    save.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling here, or answering No below, leaves the form open with its pictures.
    if (cmsmain::CurrentDialogs().Exec(save) != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
    const QString file = save.selectedFiles().first();

    if (QFile::exists(file)) {
        QMessageBox ask(QMessageBox::Question, siLang1.q("IDS_3"),
                        QString::fromStdString(siLang1.Format("IDS_2", {file.toStdString()})),
                        QMessageBox::Yes | QMessageBox::No, this);
        ask.setObjectName("ASK_Overwrite");
        if (cmsmain::CurrentDialogs().Exec(ask) != QMessageBox::Yes) return;
    }

    // Written whole or not at all: a failed write leaves an existing file
    // as it was.
    QSaveFile out(file);
    QImageWriter writer(&out, "JPG");
    writer.setQuality(kJpegQuality);
    // The order matters: the conditions stop at the first failure, so commit, which puts the new
    // file in place of the old, is reached only after the whole picture was written.
    if (!out.open(QIODevice::WriteOnly) || !writer.write(display_) || !out.commit()) {
        qCWarning(lcSnapShot) << "snapshot not saved:" << writer.errorString();
        cmsmain::ShowMessage(this, siLang1.Format("IDS_SaveFailed", {file.toStdString()}), siLang1("IDS_Error"),
                             cmsmain::Dialogs::Icon::kError);
        return;
    }
    // Closes through done, which releases the pictures, so it comes after the last use of them.
    accept();
}

void TFORM_SnapShot::IMAGEBTN_PrintImageClick() {
    struct OnTopAgain {
        TFORM_SnapShot* form;
        // Same guard as in saving: the form returns to the top however the printing ends.
        ~OnTopAgain() { form->SetStayOnTop(true); }
    } again{this};
    SetStayOnTop(false);

    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PRINTDIALOG_Printer");
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    // The output is a single page, so the range offered is fixed at 1 to 1.
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) return;

    // The printable area in device pixels at the printer's own resolution, the unit the painter
    // uses. Only its width and height are passed on, because the painter's origin already lies at
    // the corner of that area.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qenodvr::PictureRect place =
        qenodvr::PrintPlacement(page.width(), page.height(), display_.width(), display_.height());
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        painter.drawImage(QRect(place.left, place.top, place.Width(), place.Height()), display_);
        // The result of end counts as well, since a job can start properly and still fail when it
        // is finished.
        printed = painter.end();
    }
    if (!printed) {
        cmsmain::ShowMessage(this, siLang1("IDS_PrintFailed"), siLang1("IDS_5"), cmsmain::Dialogs::Icon::kError);
        return;
    }
    cmsmain::ShowMessage(this, siLang1("IDS_4"), siLang1("IDS_5"));
    accept();
}

void TFORM_SnapShot::IMAGEBTN_CloseClick() { reject(); }

void TFORM_SnapShot::done(int result) {
    // accept and reject both come through here, so one call covers saving, printing and closing.
    Release();
    QDialog::done(result);
}

void TFORM_SnapShot::Release() {
    pictures_.clear();
    places_.clear();
    // Goes back to 0 along with the lists, since an index kept from a longer list could lie
    // outside the next one.
    selected_ = 0;
    mode_ = kSplit;
}
