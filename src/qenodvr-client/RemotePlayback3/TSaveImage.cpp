/*
 * Shows the pictures of a playback view in slots and saves or prints those the operator leaves
 * selected. Each slot has a visible picture, which a click can cross out, and a hidden twin that
 * keeps the untouched copy to restore from. The visible picture's Tag carries the choice: clicks
 * flip it, ShowActions reads it to show or hide Save and Print, and both output loops skip slots
 * where it is not 0. ArrangeSlots has to run before the slots can be seen.
 */
#include "qenodvr-client/RemotePlayback3/TSaveImage.h"

#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QVBoxLayout>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "controls/TImagePlus.h"
#include "qenodvr-client/RemotePlayback3/SaveImageLogic.h"
#include "qenodvr-client/libqenodvr/SnapshotLayout.h"

Q_LOGGING_CATEGORY(lcSaveImage, "velmora.playback.saveimage")

namespace {

// The static is initialised by a lambda, so the texts are registered once, by the first dialog,
// even if several threads get here together.
void RegisterSaveImageTexts() {
    static const bool done = [] {
        platform::RegisterTexts("TSaveImage", {
            {"IDS_2", "%s\n%s\nFile exist. Overwrite ?"},
            {"IDS_3", "Save"},
            {"IDS_4", "Print OK"},
            {"IDS_5", "Print Picture"},
            {"IDS_SaveFailed", "The picture could not be saved to %s."},
            {"IDS_PrintFailed", "The picture could not be printed."},
            {"IDS_Error", "Error"},
        });
        return true;
    }();
    (void)done;
}

constexpr int kPanelWidth = 720;
constexpr int kPanelHeight = 540;

QImage BlackPicture() {
    QImage picture(352, 240, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

}  // namespace

TSaveImage::TSaveImage(QWidget* owner, std::vector<long> shownCameras, int windowCount)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      shownCameras_(std::move(shownCameras)),
      windowCount_(windowCount) {
    RegisterSaveImageTexts();
    setObjectName("SaveImage");
    setWindowTitle("Snapshot");

    PANEL_Border = new QFrame(this);
    PANEL_Border->setObjectName("PANEL_Border");
    PANEL_Border->setFixedSize(kPanelWidth, kPanelHeight);
    PANEL_Border->setAutoFillBackground(true);
    QPalette white = PANEL_Border->palette();
    white.setColor(QPalette::Window, Qt::white);
    PANEL_Border->setPalette(white);

    for (int i = 0; i < playback::kSaveSlots; ++i) {
        auto make = [this](const QString& name) {
            auto* picture = new TImagePlus(PANEL_Border);
            picture->setObjectName(name);
            picture->SetStretch(true);
            picture->SetNormalImage(BlackPicture());
            // Both pictures start hidden. ArrangeSlots shows the visible one of the pair; the twin
            // stays hidden and serves as the source for undoing a cross.
            picture->hide();
            return picture;
        };
        IMAGE_Snapshot[i] = make(QString("IMAGE_Snapshot%1").arg(i + 1));
        IMAGE_SnapshotTwin[i] = make(QString("IMAGE_Snapshot%101").arg(i + 1));
        // The click handler takes its own copy, because i has moved on by the time a click comes.
        const int slot = i + 1;
        IMAGE_Snapshot[i]->OnClick = [this, slot](QObject*) { IMAGE_Snapshot1Click(slot); };
    }

    ImageBtn1 = controls::NewSkinButton(this, "ImageBtn1", "snapshot/close", "Exit");
    ImageBtn2 = controls::NewSkinButton(this, "ImageBtn2", "snapshot/save", "Save");
    ImageBtn3 = controls::NewSkinButton(this, "ImageBtn3", "snapshot/print", "Print");
    ImageBtn1->OnClick = [this](QObject*) { ImageBtn1Click(); };
    ImageBtn2->OnClick = [this](QObject*) { ImageBtn2Click(); };
    ImageBtn3->OnClick = [this](QObject*) { ImageBtn3Click(); };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ImageBtn3);
    buttons->addWidget(ImageBtn2);
    buttons->addWidget(ImageBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PANEL_Border);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TSaveImage::~TSaveImage() = default;

// Picture and twin get the same rectangle, worked out from the panel's fixed 720 x 540.
// ArrangeSlot also tells whether the slot takes part at this window count.
void TSaveImage::ArrangeSlots() {
    const int w = PANEL_Border->width();
    const int h = PANEL_Border->height();
    for (int i = 0; i < playback::kSaveSlots; ++i) {
        const playback::SlotPlace place = playback::ArrangeSlot(windowCount_, i + 1, w, h);
        for (TImagePlus* picture : {IMAGE_Snapshot[i], IMAGE_SnapshotTwin[i]}) {
            picture->setGeometry(place.left, place.top, place.width, place.height);
        }
        IMAGE_Snapshot[i]->setVisible(place.shown);
    }
}

// Serves all slots, numbered from 1. A view with one window ignores clicks, so its picture cannot
// be deselected. Crossing out overwrites pixels in a copy of the picture, which is why taking it
// back loads the twin's picture instead of removing the hatch.
void TSaveImage::IMAGE_Snapshot1Click(int slot) {
    if (windowCount_ == 1 || slot < 1 || slot > playback::kSaveSlots) return;
    TImagePlus* picture = IMAGE_Snapshot[slot - 1];
    if (picture->Tag == 1) {
        picture->SetNormalImage(IMAGE_SnapshotTwin[slot - 1]->Picture());
        picture->Tag = 0;
    } else {
        QImage crossed = picture->Picture();
        playback::CrossOut(crossed);
        picture->SetNormalImage(crossed);
        picture->Tag = 1;
    }
    picture->Draw();
    ShowActions();
}

void TSaveImage::ShowActions() {
    bool any = false;
    // Counts only slots that belong to a camera. The second bound is needed because the camera
    // list can be longer than the slot arrays.
    for (int i = 0; i < CameraSlots() && i < playback::kSaveSlots; ++i) any = any || IMAGE_Snapshot[i]->Tag == 0;
    ImageBtn2->setVisible(any);
    ImageBtn3->setVisible(any);
}

void TSaveImage::ImageBtn1Click() { reject(); }

// Writes one file per selected slot, under names SlotTarget derives from the chosen one. Refusing
// an overwrite counts as handled, so refusing each of them still closes the dialog, while a
// failure on the first slot leaves it open for another name. A write error ends the loop, but
// files written before it stay.
void TSaveImage::ImageBtn2Click() {
    QFileDialog save(this);
    save.setObjectName("SAVEDIALOG_Save");
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setNameFilter("Jpeg (*.jpg)");
    save.setDefaultSuffix("JPG");
    // Each slot's file gets its own question.
    save.setOption(QFileDialog::DontConfirmOverwrite);
    if (cmsmain::CurrentDialogs().Exec(save) != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
    const std::string chosen = save.selectedFiles().first().toStdString();

    bool handled = false;
    for (int i = 1; i <= CameraSlots() && i <= playback::kSaveSlots; ++i) {
        TImagePlus* picture = IMAGE_Snapshot[i - 1];
        if (picture->Tag != 0) continue;
        const std::string target = playback::SlotTarget(chosen, i);
        const QString file = QString::fromStdString(target);
        if (QFile existing(file); existing.open(QIODevice::ReadOnly)) {
            // The file was opened just to see whether it exists; no handle is held while the
            // question waits for an answer.
            existing.close();
            const std::string question = siLang1.Format("IDS_2", {SlotCaptions[static_cast<std::size_t>(i - 1)], target});
            if (!cmsmain::AskYesNo(this, question, siLang1("IDS_3"))) {
                handled = true;
                continue;
            }
        }
        // Written whole or not at all: a failed write leaves an existing
        // file as it was.
        QSaveFile out(file);
        QImageWriter writer(&out, "JPG");
        writer.setQuality(kJpegQuality);
        // Each step runs only if the one before it worked, so commit sees a complete picture.
        // Without commit, QSaveFile discards its temporary file when it goes out of scope.
        if (!out.open(QIODevice::WriteOnly) || !writer.write(picture->Picture()) || !out.commit()) {
            qCWarning(lcSaveImage) << "snapshot not saved:" << writer.errorString();
            cmsmain::ShowMessage(this, siLang1.Format("IDS_SaveFailed", {target}), siLang1("IDS_Error"),
                                 cmsmain::Dialogs::Icon::kError);
            break;
        }
        handled = true;
    }
    if (handled) accept();
}

void TSaveImage::ImageBtn3Click() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PRINTDIALOG_Printer");
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    // With the options cleared and the range fixed at one page, the dialog offers no page range:
    // the selected slots decide what is printed.
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) return;

    // Each slot is a job of its own on a printer; printed to a file, the
    // slots become the pages of that one file, which a second job would
    // replace.
    const bool toFile = !printer.outputFileName().isEmpty();
    // Declared after the printer and so destroyed before it, since a painter must not outlive its
    // device.
    QPainter painter;
    bool printed = true;
    bool first = true;
    for (int i = 0; i < CameraSlots() && i < playback::kSaveSlots && printed; ++i) {
        if (IMAGE_Snapshot[i]->Tag != 0) continue;
        const QImage& picture = IMAGE_Snapshot[i]->Picture();
        // Three selected slots give three begin and end pairs on a printer, but one begin, two
        // newPage calls and one end for a file.
        if (!toFile || first) {
            printed = painter.begin(&printer);
        } else {
            printed = printer.newPage();
        }
        first = false;
        if (!printed) break;
        // The printable area in device pixels, the unit the painter draws in. The painter's origin
        // is already the corner of that area, so only its width and height are used.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        const qenodvr::PictureRect place =
            qenodvr::PrintPlacement(page.width(), page.height(), picture.width(), picture.height());
        painter.drawImage(QRect(place.left, place.top, place.Width(), place.Height()), picture);
        if (!toFile) printed = painter.end();
    }
    // end() stands on the left so that it runs even after a failed page. For a file it is also the
    // call that finishes the document.
    if (painter.isActive()) printed = painter.end() && printed;
    if (!printed) {
        cmsmain::ShowMessage(this, siLang1("IDS_PrintFailed"), siLang1("IDS_5"), cmsmain::Dialogs::Icon::kError);
        return;
    }
    cmsmain::ShowMessage(this, siLang1("IDS_4"), siLang1("IDS_5"));
    accept();
}
