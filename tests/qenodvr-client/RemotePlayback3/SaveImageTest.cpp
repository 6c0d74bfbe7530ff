// Picture saving: the slot rules, the dialog on the offscreen platform and
// the playback window's snapshot.
#include "PlaybackWindowFixture.h"

#include "controls/TImageBtn.h"
#include "controls/TImagePlus.h"
#include "qenodvr-client/RemotePlayback3/SaveImageLogic.h"
#include "qenodvr-client/RemotePlayback3/TSaveImage.h"
#include "qenodvr-client/libqenodvr/SnapshotLayout.h"
#include "support/ModalDialogs.h"
#include "support/TempHome.h"

#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

using namespace playback_test;
using playback::SlotPlace;

namespace {

QImage Solid(int w, int h, QColor colour) {
    // A format without alpha reads back as fully opaque, so pixels can be compared directly with
    // qRgb values.
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

TEST(SaveImageRules, SlotsStandInAGridOfTheViewsSplit) {
    struct Case {
        const char* name;
        int windows;
        int slot;
        // The rows with {} expect a default SlotPlace, which stands for a slot that is not shown.
        SlotPlace place;
    };
    // A 725 x 545 panel: 4 x 4 cells of 180 x 135, 2 x 2 of 361 x 271.
    const Case cases[] = {
        {"16: first", 16, 1, {true, 1, 1, 180, 135}},
        {"16: sixth", 16, 6, {true, 182, 137, 180, 135}},
        {"16: last", 16, 16, {true, 544, 409, 180, 135}},
        {"4: fourth", 4, 4, {true, 363, 273, 361, 271}},
        {"4: fifth is not shown", 4, 5, {}},
        {"1: the whole panel", 1, 1, {true, 0, 0, 725, 545}},
        {"9 shows one picture", 9, 1, {true, 0, 0, 725, 545}},
        {"9: no second", 9, 2, {}},
    };
    // A cell's step is the panel size divided by the split, rounded down, and its size is one
    // less. For 16 windows that gives steps of 181 and 136; slot 6 is in the second row and
    // column, so it starts at 1 + 181 = 182 and 1 + 136 = 137. The single picture has no such
    // margin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(playback::ArrangeSlot(c.windows, c.slot, 725, 545), c.place);
    }
}

TEST(SaveImageRules, EachSlotIsSavedUnderTheChosenNameNumbered) {
    struct Case {
        const char* chosen;
        int slot;
        const char* target;
    };
    // The number goes before the last dot of the file name. A dot in a folder name does not count,
    // the extension keeps its case, and one longer than nine letters is cut to nine.
    const Case cases[] = {
        {"shot.jpg", 1, "shot-1.jpg"},
        {"/home/op/shot.JPG", 12, "/home/op/shot-12.JPG"},
        {"/home/op/shot", 3, "/home/op/shot-3"},
        {"/home/op.d/shot", 2, "/home/op.d/shot-2"},
        {"a.b.jpeg", 4, "a.b-4.jpeg"},
        {"clip.extensionislong", 1, "clip-1.extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(playback::SlotTarget(c.chosen, c.slot), c.target);
    }
}

TEST(SaveImageRules, FieldSizesAndThePrintPlace) {
    for (auto [w, h] : {std::pair{640, 240}, {720, 240}, {720, 288}, {704, 240}, {704, 288}}) {
        EXPECT_TRUE(playback::IsFieldSize(w, h)) << w << "x" << h;
    }
    // Width and height must fit together: 640 goes with 240 but not with 288, and 352 x 240 is not
    // a field although its height matches one.
    for (auto [w, h] : {std::pair{704, 480}, {640, 288}, {352, 240}, {0, 0}}) {
        EXPECT_FALSE(playback::IsFieldSize(w, h)) << w << "x" << h;
    }
    // The rectangle is left, top, right, bottom. The picture starts a quarter into the page (1200,
    // 1600) and takes half its width, 2400. The height keeps the proportions: 2400 * 480 / 704 =
    // 1636, so the bottom is 3236.
    EXPECT_EQ(qenodvr::PrintPlacement(4800, 6400, 704, 480), (qenodvr::PictureRect{1200, 1600, 3600, 3236}));
}

TEST(SaveImageRules, ACrossedOutPictureShowsOnlyAlongTheHatch) {
    QImage picture = Solid(64, 64, QColor(200, 100, 50));
    playback::CrossOut(picture);
    int kept = 0;
    int black = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (p == qRgb(200, 100, 50)) ++kept;
            if (p == qRgb(0, 0, 0)) ++black;
        }
    }
    EXPECT_EQ(kept + black, 64 * 64) << "every pixel is either the picture's or black";
    // Of 4096 pixels more than a tenth must survive and more than half must be black, so neither
    // an untouched nor a wholly black picture passes.
    EXPECT_GT(kept, 64 * 64 / 10);
    EXPECT_GT(black, 64 * 64 / 2);
}

// The dialog of a 16-way view showing four cameras, each slot its own
// colour, as the playback window fills it.
class SaveImageDialog : public ::testing::Test {
protected:
    SaveImageDialog() : dialog(nullptr, {0, 1, 2, 3}, 16) {
        // The slots are laid out before pictures are put in, for the 16-way split given to the
        // constructor.
        dialog.ArrangeSlots();
        for (int i = 0; i < 4; ++i) {
            const QImage picture = Solid(352, 240, Colour(i));
            dialog.IMAGE_Snapshot[i]->SetNormalImage(picture);
            // The twin keeps the untouched picture. Crossing out changes the snapshot alone, and
            // taking a slot back is checked against the twin.
            dialog.IMAGE_SnapshotTwin[i]->SetNormalImage(picture);
        }
    }
    // Hues 80 degrees apart can still be told from one another after lossy JPEG compression.
    static QColor Colour(int i) { return QColor::fromHsv(i * 80, 220, 200); }
    // Slots count from 1, the image array from 0.
    QImage Slot(int slot) const { return dialog.IMAGE_Snapshot[slot - 1]->Picture(); }

    // Declared before the dialog, so it is constructed first and destroyed last, and covers the
    // dialog's whole life.
    dialog_test::DialogScript dialogs;
    TSaveImage dialog;
    std::string folder = velmora::test::MakeTempDir();
};

TEST_F(SaveImageDialog, ItsButtonsShowAtTheSizeOfTheirPictures) {
    dialog.show();
    for (TImageBtn* button : {dialog.ImageBtn1, dialog.ImageBtn2, dialog.ImageBtn3}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_FALSE(button->NormalPic().isNull());
        EXPECT_EQ(button->size(), button->NormalPic().size()) << "the layout squeezed it";
    }
}

TEST_F(SaveImageDialog, CrossingOutEveryCameraHidesSaveAndPrintAndTakingOneBackRestoresIt) {
    dialog.show();
    for (int slot = 5; slot <= 16; ++slot) {
        EXPECT_TRUE(dialog.IMAGE_Snapshot[slot - 1]->isVisible());
        EXPECT_EQ(Slot(slot).pixel(10, 10), qRgb(0, 0, 0)) << "slot " << slot << " stays black";
    }
    // A click toggles its slot. With all four camera slots out nothing is left to save or print;
    // the black slots 5 to 16 do not count as a selection.
    for (int slot = 1; slot <= 4; ++slot) dialog.IMAGE_Snapshot1Click(slot);
    EXPECT_FALSE(dialog.ImageBtn2->isVisible());
    EXPECT_FALSE(dialog.ImageBtn3->isVisible());
    EXPECT_NE(Slot(3), dialog.IMAGE_SnapshotTwin[2]->Picture());

    dialog.IMAGE_Snapshot1Click(3);
    EXPECT_TRUE(dialog.ImageBtn2->isVisible());
    EXPECT_TRUE(dialog.ImageBtn3->isVisible());
    EXPECT_EQ(Slot(3), dialog.IMAGE_SnapshotTwin[2]->Picture());
    EXPECT_EQ(dialog.IMAGE_Snapshot[2]->Tag, 0);
}

TEST_F(SaveImageDialog, SavesTheSelectedSlotsNumberedAndAsksBeforeReplacingAFile) {
    // Slots 1 and 3 stay selected: one meets an existing file, the other a free name.
    dialog.IMAGE_Snapshot1Click(2);
    dialog.IMAGE_Snapshot1Click(4);
    const QString chosen = QString::fromStdString(folder + "/shot.jpg");
    {
        // The inner scope closes the file, so its content is on disk before the dialog looks for
        // it.
        QFile existing(QString::fromStdString(folder + "/shot-1.jpg"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    // Answers are used in the order they are registered: first the file dialog, then the question
    // about shot-1.jpg.
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "SAVEDIALOG_Save");
        velmora::test::ChooseInFileDialog(static_cast<QFileDialog&>(d), chosen);
        return int(QDialog::Accepted);
    });
    std::string question;
    dialogs.Then([&](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        question = (box.windowTitle() + "|" + box.text()).toStdString();
        // Declining skips this one file. Slot 3 is still written, and the dialog still ends as
        // accepted.
        return int(QMessageBox::No);
    });
    dialog.ImageBtn2Click();
    EXPECT_EQ(question, "Save|\n" + folder + "/shot-1.jpg\nFile exist. Overwrite ?");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QFile kept(QString::fromStdString(folder + "/shot-1.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    QImageReader third(QString::fromStdString(folder + "/shot-3.jpg"));
    EXPECT_EQ(third.format(), "jpeg");
    const QImage written = third.read();
    ASSERT_EQ(written.size(), QSize(352, 240));
    const QColor centre = written.pixelColor(176, 120);
    // JPEG does not keep colours exactly, so the hue is compared with a tolerance, at the centre
    // of the picture.
    EXPECT_NEAR(centre.hue(), Colour(2).hue(), 6);
    for (const char* absent : {"/shot-2.jpg", "/shot-4.jpg", "/shot-5.jpg"}) {
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + absent))) << absent;
    }
    EXPECT_TRUE(dialogs.unexpected.empty());
}

TEST_F(SaveImageDialog, PrintsEachSelectedSlotOnAPageOfItsOwnToAPdfFile) {
    dialog.IMAGE_Snapshot1Click(1);
    const QString pdf = QString::fromStdString(folder + "/slots.pdf");
    dialogs.Then([&](QDialog& d) {
        auto& print = static_cast<QPrintDialog&>(d);
        EXPECT_EQ(print.objectName(), "PRINTDIALOG_Printer");
        EXPECT_EQ(print.fromPage(), 1);
        EXPECT_EQ(print.toPage(), 1);
        // Printing to a PDF file needs no printer and leaves pages that can be counted.
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    dialog.ImageBtn3Click();
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Print Picture: Print OK"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The line end is part of the pattern, so that the page tree's "/Type /Pages" entry is not
    // counted as a page.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 3) << "slots 2, 3 and 4";
}

TEST_F(PlaybackWindow, TheSnapshotTakesEachShownCamerasPictureAndDoublesAField) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->CMultiChannelPlaybackView1->ChangeScreenMode(1);  // 4 positions
    window->ShownCameras = {0, 1, 2};
    window->BindCameras(window->ShownCameras);
    // 704 x 240 is a field size and gets its height doubled to 480; the 352 x 240 picture is not
    // and stays as it is. Camera 1 gets no picture at all.
    stream->Queue(0, Solid(704, 240, Qt::red));
    stream->Queue(2, Solid(352, 240, Qt::green));
    stream->DeliverAll();
    QCoreApplication::processEvents();

    dialogs.Then([&](QDialog& d) {
        auto& save = dynamic_cast<TSaveImage&>(d);
        EXPECT_EQ(save.WindowCount(), 4);
        EXPECT_EQ(save.IMAGE_Snapshot[0]->Picture().size(), QSize(704, 480));
        // Row 470 exists only after doubling, so its colour shows that the lower half was really
        // filled.
        EXPECT_EQ(save.IMAGE_Snapshot[0]->Picture().pixel(5, 470), qRgb(255, 0, 0));
        EXPECT_EQ(save.IMAGE_Snapshot[0]->Tag, 0);
        // Camera 1 still counts as a camera slot although no picture arrived for it.
        EXPECT_EQ(save.CameraSlots(), 3);
        EXPECT_EQ(save.IMAGE_Snapshot[2]->Picture().size(), QSize(352, 240));
        EXPECT_TRUE(save.IMAGE_Snapshot[3]->isVisible());
        EXPECT_FALSE(save.IMAGE_Snapshot[4]->isVisible());
        return int(QDialog::Rejected);
    });
    window->IMAGEBTN_SnapShotClick();
    EXPECT_TRUE(dialogs.unexpected.empty());
    EXPECT_EQ(dialogs.runs.size(), 1u);

    window->ShownCameras.clear();
    // With no camera shown, a message box takes the place of the dialog, and the number of dialog
    // runs stays at 1.
    window->IMAGEBTN_SnapShotClick();
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Playback: Not available"}));
    EXPECT_EQ(dialogs.runs.size(), 1u) << "no dialog without a camera";
}

}  // namespace
