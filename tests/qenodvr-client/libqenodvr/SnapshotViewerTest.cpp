/*
 * Opens the snapshot viewer on video views with known pictures and checks the layout, the switch
 * between all pictures and one, saving and printing. View fills a real view component with one
 * plain colour a window, so a pixel tells which window it came from; EmptyView stands in where
 * pictures must fail. A test creates the view, passes it to Init, shows the form and calls the
 * form's press and button handlers directly. Modal boxes are answered by a DialogScript, whose
 * answers must be queued before the handler that opens the boxes is called. The layout arithmetic
 * is tested apart from the form.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

#include "DialogScript.h"
#include "controls/TImageBtn.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "qenodvr-client/libqenodvr/SnapshotLayout.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "support/ModalDialogs.h"
#include "tovik/typelib/TovikTypeLib.h"

using dialog_test::DialogScript;
using qenodvr::PictureRect;

namespace {

// Steps of 23 degrees keep the hues of 16 windows apart, from 0 to 345. The brightness must stay
// within 255, so i can go up to 19.
QColor WindowColour(int i) { return QColor::fromHsv((i * 23) % 360, 200, 60 + i * 10); }

// tovik's video view in a split of `mode` with a plain picture in every
// window, each its own colour.
class View {
public:
    // The checks are EXPECT and not ASSERT, because a fatal assertion returns and cannot be used
    // in a constructor.
    explicit View(long mode) {
        EXPECT_EQ(platform::CoCreateInstance(CLSID_CMPCView2, nullptr, IID_IMPCView2, view.put_void()), S_OK);
        platform::ComPtr<IQtWidget> qt;
        EXPECT_EQ(view.As(&qt), S_OK);
        qt->widget()->resize(800, 600);
        view->ChangeScreenMode(mode);
        long windows = 0;
        // The number of windows follows from the mode: the tests get 1 from mode 0, 4 from mode 1
        // and 16 from mode 7.
        view->GetSplitWindows(&windows);
        for (long i = 0; i < windows; ++i) {
            QImage picture(352, 240, QImage::Format_RGB32);
            picture.fill(WindowColour(int(i)));
            DEVICE_IMAGE image{};
            image.Image = picture;
            image.Width = picture.width();
            image.Height = picture.height();
            view->SetCHStatus(i, STATUS_PLAY);
            view->ChannelCameraSet(i, CAMERA_STATUS_NORMAL, 0);
            EXPECT_EQ(view->SetImage(i, &image), S_OK) << i;
        }
    }
    platform::ComPtr<IMPCView2> view;
};

QPoint Middle(const PictureRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Each channel may be off by up to 7, so small changes from scaling or conversion do not fail the
// comparison.
bool Near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 8 && std::abs(qGreen(a) - b.green()) < 8 && std::abs(qBlue(a) - b.blue()) < 8;
}

}  // namespace

TEST(SnapshotLayout, PagesAndPlaces) {
    struct Case {
        const char* name;
        int pageWidth, pageHeight, pictureWidth, pictureHeight;
        PictureRect place;
    } cases[] = {
        {"wide picture, portrait page: limited by the width", 1000, 1400, 640, 480, {250, 350, 750, 725}},
        {"tall picture, landscape page: limited by the height", 1400, 1000, 480, 640, {350, 250, 725, 750}},
        {"square on a square page", 800, 800, 100, 100, {200, 200, 600, 600}},
        {"widths truncated", 1001, 1403, 3, 1, {250, 350, 751, 517}},
        {"empty picture", 1000, 1000, 0, 480, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first row the margins are a quarter of the page, 250 and 350; the width is 1000 -
        // 2 * 250 = 500 and the height 500 * 480 / 640 = 375, so the bottom is at 725. With 1001
        // by 1403 the margins truncate to 250 and 350, the width becomes 501, and a 3:1 picture is
        // 167 high, ending at 517.
        EXPECT_EQ(qenodvr::PrintPlacement(c.pageWidth, c.pageHeight, c.pictureWidth, c.pictureHeight), c.place);
    }
    // The fractions come as left, right, top, bottom, while the rectangle lists left, top, right,
    // bottom. 0.333 * 480 is 159.84 and truncates to 159.
    EXPECT_EQ(qenodvr::PlaceOnDisplay(0.25, 0.5, 0.0, 0.333, 640, 480), (PictureRect{160, 0, 320, 159}));
    const std::vector<PictureRect> places = {{0, 0, 160, 120}, {160, 0, 320, 120}};
    EXPECT_EQ(qenodvr::PictureAt(places, 200, 50), 1);
    // Edges belong to no picture, neither the one shared by two neighbours nor the outer one at x
    // = 0.
    EXPECT_EQ(qenodvr::PictureAt(places, 160, 50), -1) << "on the shared edge";
    EXPECT_EQ(qenodvr::PictureAt(places, 0, 50), -1);
}

TEST(SnapshotViewer, SixteenWindowsTogetherThenOneAloneAndBack) {
    View view(7);
    TFORM_SnapShot form;
    form.Init(view.view.get());
    ASSERT_EQ(form.Count(), 16);
    EXPECT_EQ(form.Mode(), TFORM_SnapShot::kSplit);
    // Sixteen windows make a 4 by 4 grid with cells of 160 by 120 on the 640 by 480 display; index
    // 5 is the second cell of the second row.
    EXPECT_EQ(form.Places()[5], (PictureRect{160, 120, 320, 240}));
    form.show();
    const QImage& shown = form.DisplayImage();
    ASSERT_EQ(shown.size(), QSize(640, 480));
    for (int i = 0; i < 16; ++i) {
        const QPoint m = Middle(form.Places()[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(Near(shown.pixel(m), WindowColour(i))) << i;
    }
    EXPECT_EQ(shown.pixel(160, 60), qRgb(255, 255, 255)) << "each picture framed in white";
    // The line is two pixels wide here: x = 159 belongs to the left picture's frame and x = 160 to
    // the right one's.
    EXPECT_EQ(shown.pixel(159, 60), qRgb(255, 255, 255));

    const QPoint fifth = Middle(form.Places()[4]);
    // Alone, a picture is shown at its own 352 by 240 and not at the size of its cell.
    form.IMAGE_SnapShotMouseDown(fifth.x(), fifth.y());
    EXPECT_EQ(form.Mode(), TFORM_SnapShot::kSingle);
    EXPECT_EQ(form.Selected(), 4);
    EXPECT_EQ(form.DisplayImage().size(), QSize(352, 240));
    EXPECT_TRUE(Near(form.DisplayImage().pixel(10, 10), WindowColour(4)));

    // With one picture showing, the position of the press does not matter: it leads back to the
    // split.
    form.IMAGE_SnapShotMouseDown(5, 5);
    EXPECT_EQ(form.Mode(), TFORM_SnapShot::kSplit);
    EXPECT_EQ(form.DisplayImage().size(), QSize(640, 480));

    // A press on a frame line chooses no picture but still shows the one
    // chosen before alone.
    form.IMAGE_SnapShotMouseDown(320, 200);
    // x = 320 is the edge between the second and third columns, so the earlier choice of index 4
    // stands.
    EXPECT_EQ(form.Mode(), TFORM_SnapShot::kSingle);
    EXPECT_EQ(form.Selected(), 4);
    EXPECT_TRUE(Near(form.DisplayImage().pixel(10, 10), WindowColour(4)));

    form.IMAGEBTN_CloseClick();
    // Closing drops the pictures and resets the mode to 0, which is neither split nor single.
    EXPECT_EQ(form.Count(), 0);
    EXPECT_EQ(form.Mode(), 0);
    EXPECT_EQ(form.Selected(), 0);
}

TEST(SnapshotViewer, AOneWindowViewStaysAlone) {
    View view(0);
    TFORM_SnapShot form;
    form.Init(view.view.get());
    ASSERT_EQ(form.Count(), 1);
    EXPECT_EQ(form.Mode(), TFORM_SnapShot::kSingle);
    form.show();
    // With one window there is no split to return to, so presses near the corners and inside leave
    // the mode alone.
    for (QPoint p : {QPoint(300, 200), QPoint(1, 1), QPoint(639, 479)}) {
        form.IMAGE_SnapShotMouseDown(p.x(), p.y());
        EXPECT_EQ(form.Mode(), TFORM_SnapShot::kSingle);
        EXPECT_EQ(form.Selected(), 0);
    }

    TFORM_SnapShot still;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    still.InitFromBitmap(picture);
    // The place handed out for a bitmap is fixed at 319 by 239, although the display shows the
    // picture at its full 640 by 480.
    EXPECT_EQ(still.Places(), (std::vector<PictureRect>{{0, 0, 319, 239}}));
    EXPECT_EQ(still.Mode(), TFORM_SnapShot::kSingle);
    still.show();
    EXPECT_EQ(still.DisplayImage(), picture);
}

TEST(SnapshotViewer, SavingAsksBeforeOverwritingAndStopsStayingOnTopMeanwhile) {
    QTemporaryDir folder;
    const QString file = folder.filePath("shot.jpg");
    {
        // The inner scope closes the file, so its content is on disk before the viewer looks at
        // it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    View view(1);
    TFORM_SnapShot form;
    form.Init(view.view.get());
    form.show();
    EXPECT_TRUE(form.StaysOnTop());
    DialogScript script;
    // Used for both saves. It runs while the file box is open, which is the moment when the form
    // must have given up staying on top.
    auto chooseFile = [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "SAVEDIALOG_Save");
        EXPECT_FALSE(form.StaysOnTop()) << "the file box comes to the front";
        auto& save = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(save.defaultSuffix(), "JPG");
        velmora::test::ChooseInFileDialog(save, file);
        return int(QDialog::Accepted);
    };
    // Answers are taken in the order they are queued: the file box first, then the question about
    // overwriting.
    script.Then(chooseFile);
    script.Then([&](QDialog& d) {
        auto& box = dynamic_cast<QMessageBox&>(d);
        EXPECT_EQ(box.windowTitle(), "Save");
        EXPECT_EQ(box.text(), file + "\nFile exist. Overwrite ?");
        return int(QMessageBox::No);
    });
    // The handler returns after both boxes have been answered, so the results can be checked
    // straight away.
    form.IMAGEBTN_SaveImageClick();
    EXPECT_TRUE(form.isVisible()) << "No keeps the viewer open";
    EXPECT_TRUE(form.StaysOnTop());
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content shows that nothing was written before the answer, not even an empty file.
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();

    script.Then(chooseFile);
    script.ThenAnswer(QMessageBox::Yes);
    // Yes writes the file and closes the viewer as accepted, unlike the No above.
    form.IMAGEBTN_SaveImageClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage written = reader.read();
    // Four windows are saved as the one 640 by 480 display picture, not as separate pictures of
    // 352 by 240.
    EXPECT_EQ(written.size(), QSize(640, 480)) << "the composed layout";
    // A box that the script had no answer for would be listed here.
    EXPECT_TRUE(script.unexpected.empty());
}

TEST(SnapshotViewer, PrintsOnePageToPdf) {
    QTemporaryDir folder;
    const QString pdf = folder.filePath("shot.pdf");
    View view(1);
    TFORM_SnapShot form;
    form.Init(view.view.get());
    form.show();
    DialogScript script;
    script.Then([&](QDialog& d) {
        auto& print = dynamic_cast<QPrintDialog&>(d);
        EXPECT_EQ(print.objectName(), "PRINTDIALOG_Printer");
        EXPECT_EQ(print.minPage(), 1);
        EXPECT_EQ(print.maxPage(), 1);
        EXPECT_FALSE(form.StaysOnTop());
        // The printer is redirected to a PDF file before the box is accepted, so the page ends up
        // in a file that can be examined.
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    form.IMAGEBTN_PrintImageClick();
    // The script records plain message boxes as title and text; the one expected here reports the
    // finished print.
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Print Picture: Print OK"}));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // A PDF file starts with these characters, so this tells a real document from an empty output
    // file.
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));

    // A cancelled print leaves the viewer as it was.
    TFORM_SnapShot again;
    again.Init(view.view.get());
    again.show();
    // Rejecting the box brings no further message, and the viewer keeps its four pictures.
    script.ThenAnswer(QDialog::Rejected);
    again.IMAGEBTN_PrintImageClick();
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.Count(), 4);
}

namespace {

// A view that reports `windows` windows and cannot give pictures.
class EmptyView final : public platform::ComObject<EmptyView, IMPCView2> {
public:
    explicit EmptyView(long windows) : windows_(windows) {}
    HRESULT GetSplitWindows(long* n) override {
        *n = windows_;
        return S_OK;
    }
    // Right and bottom are set even though the call fails, while the other two corners and the
    // picture are left untouched. The caller therefore gets a place but no picture for the window.
    HRESULT SnapShotEx(long, double*, double* right, double*, double* bottom, QImage*) override {
        *right = 0.5;
        *bottom = 0.5;
        return E_FAIL;
    }
    // From here on the methods refuse and set no out parameter, so the viewer has just the two
    // answers above to work with.
    HRESULT get_hwnd(long*) override { return E_NOTIMPL; }
    HRESULT ChangeScreenMode(long) override { return E_NOTIMPL; }
    HRESULT SetPosCH(long, long) override { return E_NOTIMPL; }
    HRESULT get_PosCH(long, long*) override { return E_NOTIMPL; }
    HRESULT DragMode(long) override { return E_NOTIMPL; }
    HRESULT GetMousePosCH(long*, long*) override { return E_NOTIMPL; }
    HRESULT ChannelOsdSet(long, const std::string&, long, long) override { return E_NOTIMPL; }
    HRESULT ChannelCameraSet(long, CAMERA_STATUS, long) override { return E_NOTIMPL; }
    HRESULT SwapWindow(long, long) override { return E_NOTIMPL; }
    HRESULT PosSelectCH(long) override { return E_NOTIMPL; }
    HRESULT SnapshotFullView(QPainter*, unsigned long, unsigned long) override { return E_NOTIMPL; }
    HRESULT SetImage(long, const DEVICE_IMAGE*) override { return E_NOTIMPL; }
    HRESULT SetCHStatus(long, long) override { return E_NOTIMPL; }
    HRESULT SetMotion2Zoom(long, long, long) override { return E_NOTIMPL; }
    HRESULT SetMotion2ZoomLock(long, long, long) override { return E_NOTIMPL; }
    HRESULT SetMotion2ZoomUnlock(long, long, long) override { return E_NOTIMPL; }
    HRESULT GetMotion2ZoomLockPosCH(long, long*) override { return E_NOTIMPL; }
    HRESULT SetLineCrossing(long, LINE_CROSSING_INFO) override { return E_NOTIMPL; }
    HRESULT SetMissingObj(long, MISSING_OBJECT_INFO) override { return E_NOTIMPL; }
    HRESULT SetUnattendedObj(long, UNATTENDED_OBJECT_INFO) override { return E_NOTIMPL; }
    HRESULT SetFlowCounting(long, FLOW_COUNTING_INFO) override { return E_NOTIMPL; }
    HRESULT GetChannelResolution(long, CAMERA_RESOLUTION*) override { return E_NOTIMPL; }
    HRESULT get_StretchImage(long, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetStretchImage(long, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_StretchImageRate(long, long*) override { return E_NOTIMPL; }
    HRESULT SetStretchImageRate(long, long) override { return E_NOTIMPL; }
    HRESULT ZoomCenterSet(long, float, float) override { return E_NOTIMPL; }
    HRESULT GetImagePos(long, float*, float*) override { return E_NOTIMPL; }
    HRESULT SetIntelligentInvalid(VARIANT_BOOL) override { return E_NOTIMPL; }

private:
    long windows_;
};

}  // namespace

TEST(SnapshotViewer, NoWindowsGiveAnEmptyViewerAndAMissingPictureIsBlack) {
    // The view is declared before the form and is therefore destroyed after it.
    auto none = platform::MakeComObject<EmptyView>(0);
    TFORM_SnapShot empty;
    empty.Init(none.get());
    empty.show();
    EXPECT_EQ(empty.Count(), 0);
    // With no places to search, a press must neither choose a picture nor create a display image.
    empty.IMAGE_SnapShotMouseDown(10, 10);
    EXPECT_TRUE(empty.DisplayImage().isNull());

    auto broken = platform::MakeComObject<EmptyView>(4);
    TFORM_SnapShot black;
    black.Init(broken.get());
    black.show();
    // Windows whose picture fails are still counted, so the viewer keeps the number the view
    // reported.
    ASSERT_EQ(black.Count(), 4);
    black.IMAGE_SnapShotMouseDown(100, 100);
    EXPECT_EQ(black.Mode(), TFORM_SnapShot::kSingle);
    // A black picture takes the place of the missing one, so the display is not null as it is for
    // a view without windows.
    EXPECT_EQ(black.DisplayImage().pixel(5, 5), qRgb(0, 0, 0));
}
