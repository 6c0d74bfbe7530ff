// The main window's digital zoom: the enlarged camera's picture magnified
// inside the video grid at a rate from the list, stepped by the zoom
// buttons or a click into the picture, moved by a drag in the picture or of
// the overview's rectangle. The rules of the steps and drags are
// qenodvr::digital_zoom's, shared with the monitor windows.
#include "cmsmain/TFORM_Main.h"

#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/DigitalZoomPage.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"

namespace dz = qenodvr::digital_zoom;

namespace {

// Property on PANEL_Control that ZoomPageActive reads; the value 1 is the one that lets the
// picture be zoomed with the mouse.
constexpr const char* kZoomTag = "Tag";

// Has to run before BuildZoomControls asks siLang1 for these keys. The menu keys also serve as the
// object names of their actions.
void RegisterZoomTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"TABSHEET_DigitalZoom", "Digital Zoom"},
        {"ZoomIn1", "Zoom In"},
        {"ZoomOut1", "Zoom Out"},
        {"OriginalSize1", "Original Size"},
        {"ChangetoPTZControl1", "Change to PTZ Control"},
        {"ExitDigitalZoomMode1", "Exit Digital Zoom Mode"},
        {"DigitalZoom1", "Digital Zoom"},
    });
}

// The tab strip and the pages report mouse moves for the tabs' hint.
class TabHintFilter final : public QObject {
public:
    // The window is the filter's parent, so Qt deletes the filter along with it and window_ does
    // not outlive its target.
    explicit TabHintFilter(TFORM_Main* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every path returns false: the filter only listens, and the tab strip and the pages still
        // handle their events.
        if (event->type() != QEvent::MouseMove) return false;
        if (watched == window_->PAGECONTROL_Control->tabBar()) {
            // The cast is valid because the type was tested above. The position is relative to the
            // tab strip, which is what tabAt expects.
            window_->PageControl1MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else {
            window_->TABSHEET_PtzMouseMove();
        }
        return false;
    }

private:
    TFORM_Main* window_;
};

}  // namespace

// Creates the zoom tab, its page and both popup menus. PAGECONTROL_Control with the PTZ page as
// tab 0, and the PTZ panels, must exist already. zoomPage_ is built first, because the members set
// after it point at its controls.
void TFORM_Main::BuildZoomControls() {
    RegisterZoomTexts();
    TABSHEET_DigitalZoom = new QWidget;
    TABSHEET_DigitalZoom->setObjectName("TABSHEET_DigitalZoom");
    PAGECONTROL_Control->addTab(TABSHEET_DigitalZoom, siLang1.q("TABSHEET_DigitalZoom"));
    // These tips are never shown by the tab strip's index alone: PageControl1MouseMove reads them
    // and copies the one under the mouse to the whole page control.
    PAGECONTROL_Control->tabBar()->setTabToolTip(0, siLang1.q("TABSHEET_Ptz"));
    PAGECONTROL_Control->tabBar()->setTabToolTip(1, siLang1.q("TABSHEET_DigitalZoom"));

    zoomPage_.Build(TABSHEET_DigitalZoom, siLang1.q("ZoomIn1"), siLang1.q("ZoomOut1"));
    // Handed over as functions, so the page asks for the monitor and the window at the time of
    // use; both can change or be missing later.
    zoomPage_.Attach([this] { return VCL_Monitor.get(); }, [this] { return ZoomChannel(); });
    // This and the next three are second names for zoomPage_'s own controls, not separate widgets.
    COMBOBOX_DigitalRate = zoomPage_.rate;
    IMAGEBTN_ZoomIn = zoomPage_.zoomIn;
    IMAGEBTN_ZoomOut = zoomPage_.zoomOut;
    TFRAME_DigitalZoom1 = zoomPage_.frame;
    TFRAME_DigitalZoom1->OnShape1MouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) {
        TFRAME_DigitalZoom1Shape1MouseMove(x, y);
    };
    // Qt sends activated only for a choice by the user, so a rate set from code does not come back
    // here as a new choice.
    connect(COMBOBOX_DigitalRate, &QComboBox::activated, this, [this] { COMBOBOX_DigitalRateChange(); });
    IMAGEBTN_ZoomIn->OnClick = [this](QObject*) { ZoomIn1Click(); };
    IMAGEBTN_ZoomOut->OnClick = [this](QObject*) { ZoomOut1Click(); };

    POPUPMENU_DigitalZoom = new QMenu(this);
    POPUPMENU_DigitalZoom->setObjectName("POPUPMENU_DigitalZoom");
    // Makes one menu entry; name is at once the key of its text and its object name.
    auto add = [this](QMenu* menu, const char* name, void (TFORM_Main::*handler)()) {
        QAction* item = menu->addAction(siLang1.q(name));
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    ZoomIn1 = add(POPUPMENU_DigitalZoom, "ZoomIn1", &TFORM_Main::ZoomIn1Click);
    ZoomOut1 = add(POPUPMENU_DigitalZoom, "ZoomOut1", &TFORM_Main::ZoomOut1Click);
    POPUPMENU_DigitalZoom->addSeparator();
    OriginalSize1 = add(POPUPMENU_DigitalZoom, "OriginalSize1", &TFORM_Main::OriginalSize1Click);
    ChangetoPTZControl1 = add(POPUPMENU_DigitalZoom, "ChangetoPTZControl1", &TFORM_Main::ChangetoPTZControl1Click);
    ExitDigitalZoomMode1 = add(POPUPMENU_DigitalZoom, "ExitDigitalZoomMode1", &TFORM_Main::ExitDigitalZoomMode1Click);
    // The entries are adjusted each time the menu is about to open, since the PTZ panel's state
    // may have changed.
    connect(POPUPMENU_DigitalZoom, &QMenu::aboutToShow, this, [this] { POPUPMENU_DigitalZoomPopup(); });
    POPUPMENU_PtzControl = new QMenu(this);
    POPUPMENU_PtzControl->setObjectName("POPUPMENU_PtzControl");
    DigitalZoom1 = add(POPUPMENU_PtzControl, "DigitalZoom1", &TFORM_Main::DigitalZoom1Click);

    // Every way of changing the tab, by mouse or through setCurrentWidget from the menus, arrives
    // here, so the page handlers need no other caller.
    connect(PAGECONTROL_Control, &QTabWidget::currentChanged, this, [this](int) {
        if (PAGECONTROL_Control->currentWidget() == TABSHEET_Ptz) TABSHEET_PtzShow();
        if (PAGECONTROL_Control->currentWidget() == TABSHEET_DigitalZoom) TABSHEET_DigitalZoomShow();
    });
    auto* hints = new TabHintFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and the hint would not
    // follow the mouse.
    PAGECONTROL_Control->tabBar()->setMouseTracking(true);
    PAGECONTROL_Control->tabBar()->installEventFilter(hints);
    // Each widget gets its own mouse moves, so each needs the tracking and the filter; a move over
    // one of them clears the tab hint.
    for (QWidget* page : {TABSHEET_Ptz, TABSHEET_DigitalZoom, PANEL_PtzNoSupport, PANEL_PTZPOS}) {
        page->setMouseTracking(true);
        page->installEventFilter(hints);
    }
}

void TFORM_Main::ArrangeZoomControls() {
    // Lets the layout code call this before BuildZoomControls has run.
    if (!TABSHEET_DigitalZoom) return;
    // Leaves 8 pixels of the control's width: 200 gives 192, and a width below 8 gives 0 instead
    // of a negative size.
    zoomPage_.Arrange(std::max(0, PAGECONTROL_Control->width() - 8));
}

// The grid window that holds the enlarged camera, or -1 when none is enlarged or its numbers are
// unset. zoomPage_ asks through this each time.
int TFORM_Main::ZoomChannel() const {
    if (m_ExclusiveMode == 0 || m_ExclusiveDvr < 0 || m_ExclusiveCamera < 0) return -1;
    return m_Live.WindowOf(m_ExclusiveDvr, m_ExclusiveCamera);
}

// Decides whether mouse input in the picture belongs to the zoom. A property that was never set
// reads as 0 and so counts as inactive.
bool TFORM_Main::ZoomPageActive() const {
    return PANEL_Control && PANEL_Control->property(kZoomTag).toInt() == 1 && PAGECONTROL_Control &&
           PAGECONTROL_Control->currentWidget() == TABSHEET_DigitalZoom && !m_FullScreen;
}

void TFORM_Main::COMBOBOX_DigitalRateChange() { zoomPage_.RateChanged(); }

void TFORM_Main::ZoomIn1Click() { zoomPage_.ZoomIn(); }

void TFORM_Main::ZoomOut1Click() { zoomPage_.ZoomOut(); }

void TFORM_Main::ResetDigitalZoom() { zoomPage_.Reset(); }

// Both show handlers use the same call; true means the PTZ page came to the front, false the zoom
// page.
void TFORM_Main::TABSHEET_PtzShow() { zoomPage_.PageShown(true); }

void TFORM_Main::TABSHEET_DigitalZoomShow() { zoomPage_.PageShown(false); }

void TFORM_Main::ZoomStepAtClick() {
    if (!ZoomPageActive()) return;
    // The time of the press is compared with the present one, and the page is told whether the
    // step is still due.
    zoomPage_.StepAtClick(dz::StepStillDue(m_ZoomPressTick, TickCount()));
}

void TFORM_Main::ZoomPanAtDrag() {
    if (ZoomPageActive()) zoomPage_.PanAtDrag();
}

// Carries out what the grid's input handling decided. A press is remembered even while the zoom
// page is inactive; the step and the drag check ZoomPageActive first.
void TFORM_Main::ZoomAfterGridInput(qenodvr::ZoomAction action) {
    switch (action) {
        case qenodvr::ZoomAction::kRememberPress: zoomPage_.RememberPress(); break;
        case qenodvr::ZoomAction::kStepAtClick: ZoomStepAtClick(); break;
        case qenodvr::ZoomAction::kPanAtDrag: ZoomPanAtDrag(); break;
        case qenodvr::ZoomAction::kNone: break;
    }
}

void TFORM_Main::TFRAME_DigitalZoom1Shape1MouseMove(int x, int y) { zoomPage_.FrameMouseMove(x, y); }

void TFORM_Main::OriginalSize1Click() { zoomPage_.OriginalSize(); }

// Changing the tab is enough: currentChanged then runs TABSHEET_PtzShow, which informs zoomPage_.
void TFORM_Main::ChangetoPTZControl1Click() { PAGECONTROL_Control->setCurrentWidget(TABSHEET_Ptz); }

void TFORM_Main::DigitalZoom1Click() { PAGECONTROL_Control->setCurrentWidget(TABSHEET_DigitalZoom); }

void TFORM_Main::ExitDigitalZoomMode1Click() {
    // The layout's own split button again: the enlarged window ends.
    for (TImageBtn* button : {IMAGEBTN_1, IMAGEBTN_2, IMAGEBTN_3, IMAGEBTN_4, IMAGEBTN_5, IMAGEBTN_6, IMAGEBTN_7,
                              IMAGEBTN_8, IMAGEBTN_9, IMAGEBTN_10}) {
        // Buttons are matched by Tag with the grid's present layout. The first match ends the
        // search, as the click may change m_SplitMode; with no match nothing happens.
        if (button && button->Tag == m_Live.m_SplitMode) {
            IMAGEBTN_1Click(button);
            return;
        }
    }
}

void TFORM_Main::POPUPMENU_DigitalZoomPopup() {
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false when
    // merely a parent is not on screen, for instance behind another tab.
    ChangetoPTZControl1->setVisible(PANEL_PTZPOS && !PANEL_PTZPOS->isHidden());
}

void TFORM_Main::PageControl1MouseMove(const QPoint& at) {
    const int tab = PAGECONTROL_Control->tabBar()->tabAt(at);
    // tabAt gives -1 beside the tabs, which empties the hint.
    PAGECONTROL_Control->setToolTip(tab >= 0 ? PAGECONTROL_Control->tabBar()->tabToolTip(tab) : QString());
}

void TFORM_Main::TABSHEET_PtzMouseMove() { PAGECONTROL_Control->setToolTip(QString()); }

// The menu follows the page in front. popup() returns at once, so the caller does not wait for a
// choice.
void TFORM_Main::PopupExclusiveMenu() {
    if (PAGECONTROL_Control->currentWidget() == TABSHEET_Ptz) POPUPMENU_PtzControl->popup(QCursor::pos());
    if (PAGECONTROL_Control->currentWidget() == TABSHEET_DigitalZoom) POPUPMENU_DigitalZoom->popup(QCursor::pos());
}

void TFORM_Main::EndDigitalZoom() { zoomPage_.End(); }

// Takes pictures of whichever camera the caller has and lets only those of the enlarged one
// through to the overview.
void TFORM_Main::FeedDigitalZoom(int dvr, int camera, const QImage& picture) {
    // Only the page that shows the overview draws into it.
    if (m_ExclusiveMode == 0 || dvr != m_ExclusiveDvr || camera != m_ExclusiveCamera || !TFRAME_DigitalZoom1 ||
        PAGECONTROL_Control->currentWidget() != TABSHEET_DigitalZoom) {
        return;
    }
    zoomPage_.DrawOverview(picture);
}
