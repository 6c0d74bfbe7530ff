// The playback window's digital zoom of an enlarged camera on a manual
// clock: the zoom tab, clicks that step, drags that pan, the menus and the
// thumbnail, with real mouse input on the real view.
#include "PlaybackWindowFixture.h"

#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"
#include "tovik/view/CMultiChannelPlaybackView.h"

#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

using namespace playback_test;

namespace {

// Gives the expected centre for one axis, with the dragged distance cut to a whole number. The
// table below pins the rule to constants, so the drag test further down can use this function for
// its own expected values.
float Pan(float press, float release) {
    return qenodvr::digital_zoom::PanAxis(press, release, qenodvr::digital_zoom::PanDistance::kCut);
}

// The new centre is press + (press - release), with the difference cut toward zero and the result
// held within 0 to 100. From 20 to 35.9 the difference is -15.9, cut to -15, which gives 5;
// rounding down would give 4. From 95 to 80 the sum is 110, held at 100.
TEST(PlaybackZoomRules, ADragMovesTheCentreAwayFromWhereItEnds) {
    struct Case {
        float press, release, centre;
    } cases[] = {
        {50.0f, 37.4f, 62.0f},  // 12.6 cut to 12
        {95.0f, 80.0f, 100.0f},
        {10.0f, 30.5f, 0.0f},
        {20.0f, 35.9f, 5.0f},
        {40.0f, 40.0f, 40.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.press) + " -> " + std::to_string(c.release));
        EXPECT_EQ(Pan(c.press, c.release), c.centre);
    }
}

class PlaybackZoom : public PlaybackWindow {
protected:
    // The order matters: the window must be exposed before it can take real mouse input, and
    // connected before the split is stepped to four and the cameras are bound. Each camera then
    // gets a picture. The running state is set last, since a click steps the zoom while running or
    // buffering but not while paused.
    void SetUp() override {
        PlaybackWindow::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->COMBOBOX_ServerChange();
        Connected();
        do {
            window->BUTTON_splitmodeClick();
        } while (Windows() != 4);
        window->ShownCameras = {0, 1, 2, 3};
        window->BindCameras(window->ShownCameras);
        for (long camera = 0; camera < 4; ++camera) stream->Queue(camera, Picture(Qt::darkGray));
        stream->DeliverAll();
        stream->state = RMPB_STATE_RUNNING;
    }

    static QImage Picture(QColor colour) {
        QImage picture(352, 240, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }

    QWidget* View() { return window->ViewWidget; }
    // Sends the move directly, so it has been handled when this returns. It reports no button
    // held, even when Press calls it between pressing and releasing.
    void Hover(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), View()->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(View(), &move);
    }
    tovik::view::PlaybackSplitView* Split() {
        return static_cast<CMultiChannelPlaybackView*>(window->CMultiChannelPlaybackView1.get())->View();
    }

    // Camera 0, top left of the 2 x 2 split, enlarged by a double click.
    void Enlarge() {
        // A quarter of the width and height is the middle of the top left cell. The assertions at
        // the end leave just this helper when they fail, and the calling test goes on.
        const QPoint at(View()->width() / 4, View()->height() / 4);
        QTest::mouseClick(View(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(View(), Qt::LeftButton, {}, at);
        ASSERT_EQ(window->ExclusiveMode, 1);
        ASSERT_EQ(window->ZoomCamera, 0);
    }

    void ZoomTab() { window->PageControl1->setCurrentWidget(window->TABSHEET_DigitalZoom); }

    // The picture point under `at`, as the view reads it once it has drawn
    // the enlarged picture where it stands.
    QPointF ImagePoint(QPoint at) {
        // GetImagePos is given a camera but no position: it answers for the place the mouse was
        // last over. That is why the hover has to follow the repaint and come before the call.
        View()->repaint();
        Hover(at);
        float x = 0, y = 0;
        window->CMultiChannelPlaybackView1->GetImagePos(0, &x, &y);
        return {x, y};
    }

    // The manual clock moves between press and release, so no real time passes. The time held
    // decides what the gesture means: 250 ms is a click, 900 ms a drag and exactly 400 ms neither.
    void Press(QPoint from, QPoint to, long long heldMs) {
        Hover(from);
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        Advance(heldMs);
        Hover(to);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
    }

    // Rate is the position in the list and ViewRate the percentage the view uses. The steps are
    // uneven: index 0 is 100, index 1 is 125, index 7 is 350 and index 15 is 1600.
    int Rate() { return window->COMBOBOX_DigitalRate->currentIndex(); }
    int ViewRate() { return Split()->Bitmap(0).zoomRate; }
};

TEST_F(PlaybackZoom, TheZoomTabOffersItsControlsOnlyForAnEnlargedCamera) {
    ZoomTab();
    EXPECT_FALSE(window->PANEL_DigitalZoomNoSupport->isHidden());
    EXPECT_TRUE(window->PANEL_DigitalZoom->isHidden());
    Enlarge();
    EXPECT_TRUE(window->PANEL_DigitalZoomNoSupport->isHidden());
    EXPECT_FALSE(window->PANEL_DigitalZoom->isHidden());
    EXPECT_EQ(window->COMBOBOX_DigitalRate->count(), 16);
    EXPECT_EQ(window->COMBOBOX_DigitalRate->itemText(15), "1600%");
    EXPECT_TRUE(Split()->Bitmap(0).zoom);

    // The thumbnail follows the enlarged camera's pictures only.
    stream->Queue(1, Picture(Qt::blue));
    stream->DeliverAll();
    // Black shows two things at once: the dark grey picture from SetUp went when the camera was
    // enlarged, and the blue one of camera 1 was not taken.
    EXPECT_EQ(window->TFRAME_DigitalZoom1->Picture().pixel(2, 2), qRgb(0, 0, 0)) << "cleared when enlarged";
    stream->Queue(0, Picture(Qt::red));
    stream->DeliverAll();
    EXPECT_EQ(window->TFRAME_DigitalZoom1->Picture().pixel(2, 2), qRgb(255, 0, 0));

    // Exit Digital Zoom Mode returns the split chosen last.
    window->ExitDigitalZoomMode1Click();
    EXPECT_EQ(Windows(), 4);
    EXPECT_EQ(window->ExclusiveMode, 0);
    // No zoomed camera is -1, because 0 is a valid camera.
    EXPECT_EQ(window->ZoomCamera, -1);
    EXPECT_FALSE(window->PANEL_DigitalZoomNoSupport->isHidden());
    EXPECT_FALSE(Split()->Bitmap(0).zoom);
}

TEST_F(PlaybackZoom, AShortClickStepsAroundThePointClickedUpToEitherEnd) {
    Enlarge();
    ZoomTab();
    EXPECT_TRUE(window->IMAGEBTN_ZoomIn->Down());
    const QPoint at(View()->width() / 3, View()->height() / 3);
    // Read before the press, because the step that follows changes which picture point lies under
    // the same pixel.
    const QPointF point = ImagePoint(at);
    Press(at, at, 250);
    EXPECT_EQ(Rate(), 1);
    EXPECT_EQ(ViewRate(), 125);
    EXPECT_FLOAT_EQ(window->TFRAME_DigitalZoom1->Geometry().StoredCenterX(), float(point.x()));
    EXPECT_FLOAT_EQ(window->TFRAME_DigitalZoom1->Geometry().StoredCenterY(), float(point.y()));
    float cx = 0, cy = 0;
    window->TFRAME_DigitalZoom1->GetZoomCenter(&cx, &cy);
    // The view takes whole numbers, so the thumbnail's centre is compared after its fraction is
    // cut.
    EXPECT_EQ(Split()->Bitmap(0).zoomX, int(cx)) << "the view zooms around the thumbnail's centre";

    // Exactly 400 ms is neither a click nor a drag.
    Press(at, at, 400);
    EXPECT_EQ(Rate(), 1);

    struct Case {
        const char* name;
        bool zoomIn;
        int from;
        RMPB_STATE state;
        int to;
    } cases[] = {
        {"no step past 1600%", true, 15, RMPB_STATE_RUNNING, 15},
        {"no step below 100%", false, 0, RMPB_STATE_RUNNING, 0},
        {"Zoom Out steps back", false, 5, RMPB_STATE_BUFFERING, 4},
        {"no step while paused", true, 3, RMPB_STATE_PAUSE, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button that is down decides the direction of the next click, so it is chosen before
        // the rate and the state. Buffering counts as playing here: from index 5, Zoom Out still
        // steps to 4.
        c.zoomIn ? window->ZoomIn1Click() : window->ZoomOut1Click();
        window->COMBOBOX_DigitalRate->setCurrentIndex(c.from);
        stream->state = c.state;
        Press(at, at, 250);
        EXPECT_EQ(Rate(), c.to);
    }
}

TEST_F(PlaybackZoom, ALongPressPansAwayFromWhereItIsReleasedAlsoWhilePaused) {
    Enlarge();
    ZoomTab();
    window->COMBOBOX_DigitalRate->setCurrentIndex(4);
    // The handler is called so that the view really stands at the new rate before the picture
    // points of the drag are read.
    window->COMBOBOX_DigitalRateChange();
    stream->state = RMPB_STATE_PAUSE;
    const QPoint from(View()->width() / 2, View()->height() / 2);
    const QPoint to(from.x() - View()->width() / 8, from.y() + View()->height() / 10);
    // Both ends are read ahead of the drag, since the pan moves the picture under them.
    const QPointF a = ImagePoint(from);
    const QPointF b = ImagePoint(to);
    Press(from, to, 900);
    const float x = Pan(float(a.x()), float(b.x()));
    const float y = Pan(float(a.y()), float(b.y()));
    EXPECT_GT(x, float(a.x())) << "dragged left, the picture moves with the hand";
    // After a drag ZoomPressX and ZoomPressY hold the new centre and no longer the point pressed.
    // The view gets the same centre without its fraction.
    EXPECT_EQ(window->ZoomPressX, x);
    EXPECT_EQ(window->ZoomPressY, y);
    EXPECT_EQ(Split()->Bitmap(0).zoomX, int(x));
    EXPECT_EQ(Split()->Bitmap(0).zoomY, int(y));
    EXPECT_EQ(Rate(), 4) << "a drag does not step";
}

TEST_F(PlaybackZoom, ADoubleClickWhileZoomingStaysOnTheCamera) {
    Enlarge();
    ZoomTab();
    const QPoint at(View()->width() / 2, View()->height() / 2);
    window->ZoomOut1Click();
    // A double click normally leaves the enlarged camera. While zooming, two quick clicks are two
    // steps, so the double click must not also change the split.
    QTest::mouseDClick(View(), Qt::LeftButton, {}, at);
    EXPECT_EQ(window->ExclusiveMode, 1) << "Zoom Out down";
    window->ZoomIn1Click();
    QTest::mouseDClick(View(), Qt::LeftButton, {}, at);
    EXPECT_EQ(window->ExclusiveMode, 1) << "Zoom In down on the zoom tab";

    // On the time map tab Zoom In is down again, and a double click leaves.
    window->ChangetoTimemapClick();
    QTest::mouseDClick(View(), Qt::LeftButton, {}, at);
    EXPECT_EQ(window->ExclusiveMode, 0);
    EXPECT_EQ(Windows(), 4);
}

TEST_F(PlaybackZoom, ShowingATabResetsTheRateAndZoomIn) {
    Enlarge();
    ZoomTab();
    window->ZoomOut1Click();
    window->COMBOBOX_DigitalRate->setCurrentIndex(7);
    window->COMBOBOX_DigitalRateChange();
    EXPECT_EQ(ViewRate(), 350);
    window->ChangetoTimemapClick();
    // Changing tabs starts the zoom afresh: the list returns to index 0, the view from 350 to 100
    // and Zoom In is the button that is down, whatever was chosen before.
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TABSHEET_Timemap);
    EXPECT_EQ(Rate(), 0);
    EXPECT_EQ(ViewRate(), 100);
    EXPECT_TRUE(window->IMAGEBTN_ZoomIn->Down());
    EXPECT_FALSE(window->IMAGEBTN_ZoomOut->Down());
    window->DigitalZoom1Click();
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TABSHEET_DigitalZoom);

    window->COMBOBOX_DigitalRate->setCurrentIndex(9);
    window->OriginalSize1Click();
    EXPECT_EQ(ViewRate(), 100);
}

TEST_F(PlaybackZoom, TheRightButtonOfAnEnlargedCameraOpensTheTabsMenu) {
    Enlarge();
    // The same call opens a different menu depending on the tab shown. Each menu is hidden before
    // the next check, so a menu left open cannot satisfy it.
    window->CMultiChannelPlaybackView1MouseDown(-1, 0);
    EXPECT_TRUE(window->POPUPMENU_Timemap->isVisible());
    window->POPUPMENU_Timemap->hide();
    ZoomTab();
    window->CMultiChannelPlaybackView1MouseDown(-1, 0);
    EXPECT_TRUE(window->POPUPMENU_DigitalZoom->isVisible());
    window->POPUPMENU_DigitalZoom->hide();
    EXPECT_FALSE(window->PopupMenu_Deinterlace->isVisible());
}

TEST_F(PlaybackZoom, TheThumbnailsRectangleFollowsADragExceptWhilePaused) {
    Enlarge();
    ZoomTab();
    window->COMBOBOX_DigitalRate->setCurrentIndex(8);
    window->COMBOBOX_DigitalRateChange();
    const int left = window->TFRAME_DigitalZoom1->Geometry().Left();
    // The press stays in force across both moves. The first, from x = 5 to 25, is ignored while
    // paused; the same move while running shifts the rectangle by the full 20 pixels. A drag on
    // the picture itself, by contrast, pans while paused too.
    window->TFRAME_DigitalZoom1->Shape1MouseDown(5, 5);
    stream->state = RMPB_STATE_PAUSE;
    window->TFRAME_DigitalZoom1Shape1MouseMove(25, 5);
    EXPECT_EQ(window->TFRAME_DigitalZoom1->Geometry().Left(), left);
    stream->state = RMPB_STATE_RUNNING;
    window->TFRAME_DigitalZoom1Shape1MouseMove(25, 5);
    EXPECT_EQ(window->TFRAME_DigitalZoom1->Geometry().Left(), left + 20);
    float cx = 0, cy = 0;
    window->TFRAME_DigitalZoom1->GetZoomCenter(&cx, &cy);
    EXPECT_EQ(Split()->Bitmap(0).zoomX, int(cx));
    window->TFRAME_DigitalZoom1->Shape1MouseUp();
}

TEST_F(PlaybackZoom, TheSplitButtonTakesTheZoomControlsAway) {
    Enlarge();
    // Leaving the enlarged camera through the split button has to swap the two panels just as the
    // menu's exit does.
    window->BUTTON_splitmodeClick();
    EXPECT_FALSE(window->PANEL_DigitalZoomNoSupport->isHidden());
    EXPECT_TRUE(window->PANEL_DigitalZoom->isHidden());
}

}  // namespace
