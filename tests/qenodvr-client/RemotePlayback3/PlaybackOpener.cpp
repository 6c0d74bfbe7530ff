// A test opener of the playback window: it opens the window as the main
// window does (AddServer and Camname for each DVR, DefaultServer, show),
// then works it as an operator: picks a day in the calendar, chooses four
// cameras with the camera button's dialog, picks an hour in the hour tree
// and a minute on the track bar, and plays at 1.0x and then at 8.0x with
// the Fast button. Without --seconds-1x, 1.0x lasts until each camera
// has shown a few pictures of the minute picked; without --seconds-8x, 8.0x
// lasts until those cameras have shown a few more and the minute track has
// moved on. It reports on standard output what the view shows:
//   frame <phase> <camera> <counter> <play time ms>   (each picture's marks)
//   minute <phase> <track position>                     (when it moves)
//   step <name>                                          (each operator step)
//   lasted <phase> <ms>                                  (each speed's time)
// and with --snapshot saves the window at the end. The picture options
// save the camera selection with the hour's strips, the event query with
// the DVR's log of the day, and (in a throw-away event database of the
// folder FOLDER) the alarm popup with a few alarms.
//
// playback_window_opener PORT[,PORT...] --dvr N --request YY MM DD
//     --day YYYY-MM-DD --cameras C,C,C,C --hour H --minute M
//     [--seconds-1x S] [--seconds-8x S] [--snapshot FILE]
//     [--selcam-picture FILE] [--event-query-picture FILE]
//     [--popup-picture FILE --popup-folder FOLDER]

#include "cmsmain/PlaybackWindowAdapter.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "controls/TImageBtn.h"
#include "controls/TMousebar.h"
#include "LiveVideo.h"
#include "platform/ConnectionPoint.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"
#include "qenodvr-client/RemotePlayback3/TFORM_RemoteEventQuery.h"
#include "qenodvr-client/RemotePlayback3/TFORM_SelCam.h"
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"
#include "tovik/module/DllExports.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<int> ports;
    int dvr = 0;
    int year2000 = 24, month = 3, day = 9;
    int pickYear = 2024, pickMonth = 3, pickDay = 8;
    std::vector<long> cameras = {0, 1, 2, 4};
    int hour = 12;
    int minute = 20;
    int seconds1x = 0;  // 0: until enough pictures were shown
    int seconds8x = 0;
    QString snapshot;
    QString selcamPicture;
    QString eventQueryPicture;
    QString popupPicture;
    QString popupFolder;
};

std::string g_phase = "open";
// The play time of the minute picked, and the pictures of each camera from
// it on in the current phase.
double g_startMs = 0;
std::map<long, int> g_shown;

// Pictures each camera shows at a speed before the next step.
constexpr int kPicturesPerPhase = 5;

// Reads the simulator's marks from every picture the view takes.
class FrameReporter final : public platform::ComObject<FrameReporter, _IMultiChannelPlaybackViewEvents> {
public:
    HRESULT OnSelectChannel(long) override { return S_OK; }
    HRESULT OnDeselectChannel(long) override { return S_OK; }
    HRESULT OnExclusive(long, long) override { return S_OK; }
    HRESULT OnKeyUp(long, long) override { return S_OK; }
    HRESULT OnKeyDown(long, long) override { return S_OK; }
    HRESULT OnMouseDown(long, long) override { return S_OK; }
    HRESULT OnReceivedImage(long camera, const DEVICE_IMAGE* image) override {
        if (!image || image->Image.isNull()) return S_OK;
        const QImage grey = image->Image.convertToFormat(QImage::Format_Grayscale8);
        dvrsim::FrameMarks marks;
        if (dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) {
            std::printf("frame %s %ld %d %.0f\n", g_phase.c_str(), camera, marks.counter,
                        image->TimeStampMilliseconds);
            std::fflush(stdout);
            if (image->TimeStampMilliseconds >= g_startMs) ++g_shown[camera];
        }
        return S_OK;
    }
};

// Whether each camera has shown enough pictures in this phase.
bool EachCameraShown(const std::vector<long>& cameras) {
    for (long c : cameras) {
        if (g_shown[c] < kPicturesPerPhase) return false;
    }
    return true;
}

void Step(const char* name) {
    std::printf("step %s\n", name);
    std::fflush(stdout);
}

bool ParseDay(const QString& text, int& y, int& m, int& d) {
    const QStringList parts = text.split('-');
    if (parts.size() != 3) return false;
    y = parts[0].toInt();
    m = parts[1].toInt();
    d = parts[2].toInt();
    return y > 2000 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool ParseOptions(const QStringList& args, Options& o) {
    if (args.size() < 2) return false;
    for (const QString& p : args[1].split(',')) o.ports.push_back(p.toInt());
    for (int i = 2; i < args.size(); ++i) {
        const QString a = args[i];
        const auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--dvr") {
            o.dvr = next().toInt();
        } else if (a == "--request") {
            o.year2000 = next().toInt();
            o.month = next().toInt();
            o.day = next().toInt();
        } else if (a == "--day") {
            if (!ParseDay(next(), o.pickYear, o.pickMonth, o.pickDay)) return false;
        } else if (a == "--cameras") {
            o.cameras.clear();
            for (const QString& c : next().split(',')) o.cameras.push_back(c.toLong());
        } else if (a == "--hour") {
            o.hour = next().toInt();
        } else if (a == "--minute") {
            o.minute = next().toInt();
        } else if (a == "--seconds-1x") {
            o.seconds1x = next().toInt();
        } else if (a == "--seconds-8x") {
            o.seconds8x = next().toInt();
        } else if (a == "--snapshot") {
            o.snapshot = next();
        } else if (a == "--selcam-picture") {
            o.selcamPicture = next();
        } else if (a == "--event-query-picture") {
            o.eventQueryPicture = next();
        } else if (a == "--popup-picture") {
            o.popupPicture = next();
        } else if (a == "--popup-folder") {
            o.popupFolder = next();
        } else {
            return false;
        }
    }
    return !o.ports.empty() && o.popupPicture.isEmpty() == o.popupFolder.isEmpty();
}

// The calendar cell of a day of the month the calendar shows.
bool ClickDay(TFCalendar& calendar, int day) {
    const playback::MonthGrid& grid = calendar.Grid();
    for (int row = 1; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            if (grid.cellDay[column][row] != day || !grid.cellMarked[column][row]) continue;
            QTest::mouseClick(calendar.DrawGrid1, Qt::LeftButton, {}, calendar.CellRect(column, row).center());
            return true;
        }
    }
    return false;
}

QTreeWidgetItem* HourNode(QTreeWidget& tree, int hour) {
    const QString text = QString("%1:00").arg(hour, 2, 10, QChar('0'));
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (tree.topLevelItem(i)->text(0) == text) return tree.topLevelItem(i);
    }
    return nullptr;
}

// Ticks the cameras wanted (and nothing else), shows the hour's strips and
// confirms.
void ChooseCameras(TFORM_SelCam& dialog, const Options& o) {
    for (QCheckBox* box : dialog.CHECKBOX_cam) {
        if (box->isChecked()) box->click();
    }
    for (long camera : o.cameras) {
        if (camera >= 0 && camera < long(dialog.CHECKBOX_cam.size())) dialog.CHECKBOX_cam[std::size_t(camera)]->click();
    }
    // The hour is left for the window's hour tree unless the strips are
    // pictured.
    if (!o.selcamPicture.isEmpty()) {
        if (QTreeWidgetItem* node = HourNode(*dialog.TREEVIEW_Union, o.hour)) dialog.TREEVIEW_Union->setCurrentItem(node);
        dialog.grab().save(o.selcamPicture);
    }
    dialog.ImageBtn1->OnClick(dialog.ImageBtn1);
}

// A few unacknowledged alarms of DVR 1 in a throw-away event database, and
// the popup over them.
bool PictureAlarmPopup(const Options& o) {
    TFORM_Event event;
    FORM_Event = &event;
    const cms::OpenOutcome outcome = event.OpenEventDatabase(o.popupFolder.toStdString());
    const bool opened = outcome == cms::OpenOutcome::kCreated || outcome == cms::OpenOutcome::kOpened;
    auto list = std::make_unique<DVR_LIST>();
    (*list)[0].NAME = "DVR 1";
    (*list)[0].IP = "127.0.0.1";
    (*list)[0].CAM_COUNT = 8;
    event.DvrList = std::make_unique<DVR_LIST>(*list);
    struct Alarm {
        int type, start, camera;
        const char* memo;
    };
    // Newest first in the popup: the selected alarm shows its memo.
    for (const Alarm& a : {Alarm{1, 1, 0, "Door opened after hours"}, Alarm{5, 1, 2, ""}, Alarm{9, 1, 4, ""},
                           Alarm{6, 1, 3, ""}, Alarm{1, 1, 1, "Hall: motion at the back stairs"}}) {
        event.WriteLog(1, a.type, a.start, 0, 1, 0, a.camera, 0, 1, "", a.memo, "", 0, 1, 0);
    }
    bool saved = false;
    {
        TFORM_AlarmPopup popup;
        popup.SetServerList(list.get());
        popup.ShowAt(0, 0, 1024, 768);
        QTest::qWaitForWindowExposed(&popup);
        QCoreApplication::processEvents();
        saved = opened && popup.isVisible() && popup.grab().save(o.popupPicture);
    }
    FORM_Event = nullptr;
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Options o;
    if (!ParseOptions(app.arguments(), o)) {
        std::fprintf(stderr, "usage: see the file's head\n");
        return 2;
    }
    // The device library announces its classes when it is loaded.
    (void)&DllGetClassObject;

    // As the main window opens it.
    std::unique_ptr<cmsmain::PlaybackWindow> opened = cmsmain::MakePlaybackWindow(nullptr, 1);
    for (std::size_t i = 0; i < o.ports.size(); ++i) {
        const int n = static_cast<int>(i);
        opened->AddServer(n, "DVR " + std::to_string(n + 1), "127.0.0.1", o.ports[i], "admin", "admin");
        opened->Camname(n, {"Door", "Hall", "Yard", "Store", "Dock", "Gate", "Roof", "Lift"});
    }
    opened->DefaultServer(o.dvr, o.cameras.front(), o.year2000, o.month, o.day, 0, 0, 0);
    auto* window = qobject_cast<Thxrplaybackcm*>(opened->Widget());
    if (!window) return 3;
    window->show();

    g_startMs = double(QDateTime(QDate(o.pickYear, o.pickMonth, o.pickDay), QTime(o.hour, o.minute), Qt::UTC)
                           .toMSecsSinceEpoch());
    auto reporter = platform::MakeComObject<FrameReporter>();
    DWORD cookie = 0;
    platform::AdviseSink(window->CMultiChannelPlaybackView1.get(), DIID__IMultiChannelPlaybackViewEvents,
                         reporter.get(), &cookie);

    // The operator, one step at a time once the window is ready for it.
    enum class Stage { Day, Cameras, Choosing, Hour, Minute, Play1x, Play8x, EventQuery, EventRows, Done };
    Stage stage = Stage::Day;
    QElapsedTimer since;
    since.start();
    int lastMinute = -1;
    int exitCode = 0;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        if (window->TrackPosition() != lastMinute && (stage == Stage::Play1x || stage == Stage::Play8x)) {
            lastMinute = window->TrackPosition();
            std::printf("minute %s %d\n", g_phase.c_str(), lastMinute);
            std::fflush(stdout);
        }
        switch (stage) {
        case Stage::Day:
            // The calendar is enabled once the DVR's recorded days are known.
            if (!window->FCalendar1->isEnabled() || window->FCalendar1->Month != o.pickMonth) break;
            if (!ClickDay(*window->FCalendar1, o.pickDay)) break;
            Step("day");
            stage = Stage::Cameras;
            break;
        case Stage::Cameras: {
            if (!window->IsPlaying()) break;
            window->BUTTON_splitmodeClick();  // four positions
            // The dialog runs its own loop, in which this timer's tick does
            // not come again: a timer of its own works the dialog.
            stage = Stage::Choosing;
            QTimer chooser;
            QObject::connect(&chooser, &QTimer::timeout, [&] {
                if (auto* dialog = qobject_cast<TFORM_SelCam*>(QApplication::activeModalWidget())) {
                    chooser.stop();
                    ChooseCameras(*dialog, o);
                }
            });
            chooser.start(100);
            QTest::mouseClick(window->IMAGEBTN_SelectCam, Qt::LeftButton);
            if (window->ShownCameras != o.cameras) {
                std::fprintf(stderr, "the camera selection did not show the cameras chosen\n");
                QCoreApplication::exit(6);
                stage = Stage::Done;
                break;
            }
            Step("cameras");
            stage = Stage::Hour;
            break;
        }
        case Stage::Choosing: break;
        case Stage::Hour:
            // The day's hours arrive with the stream's next list.
            if (QTreeWidgetItem* node = HourNode(*window->TREEVIEW_Show, o.hour)) {
                window->TREEVIEW_Show->scrollToItem(node);
                QTest::mouseClick(window->TREEVIEW_Show->viewport(), Qt::LeftButton, {},
                                  window->TREEVIEW_Show->visualItemRect(node).center());
                if (window->CurrentHourNumber() != o.hour) break;
                Step("hour");
                stage = Stage::Minute;
            }
            break;
        case Stage::Minute:
            // Dragged to the minute and let go.
            window->TRACKBAR_TrackMouseDown();
            window->TRACKBAR_Track->setValue(o.minute);
            window->TRACKBAR_TrackMouseUp();
            Step("minute");
            g_phase = "1x";
            g_shown.clear();
            since.restart();
            stage = Stage::Play1x;
            break;
        case Stage::Play1x:
            if (o.seconds1x > 0 ? since.elapsed() < o.seconds1x * 1000 : !EachCameraShown(o.cameras)) break;
            std::printf("lasted 1x %lld\n", static_cast<long long>(since.elapsed()));
            while (window->LABEL_PlaySpeed->text() != "8.0x") {
                const QString before = window->LABEL_PlaySpeed->text();
                QTest::mouseClick(window->IMAGEBTN_Fast, Qt::LeftButton);
                if (window->LABEL_PlaySpeed->text() == before) {
                    exitCode = 4;
                    break;
                }
            }
            Step("fast");
            g_phase = "8x";
            g_shown.clear();
            since.restart();
            stage = Stage::Play8x;
            break;
        case Stage::Play8x:
            if (o.seconds8x > 0 ? since.elapsed() < o.seconds8x * 1000
                                : !EachCameraShown(o.cameras) || window->TrackPosition() <= o.minute)
                break;
            std::printf("lasted 8x %lld\n", static_cast<long long>(since.elapsed()));
            if (!o.snapshot.isEmpty()) window->grab().save(o.snapshot);
            stage = Stage::EventQuery;
            break;
        case Stage::EventQuery:
            if (o.eventQueryPicture.isEmpty()) {
                stage = Stage::Done;
                Step("done");
                QCoreApplication::exit(exitCode);
                break;
            }
            QTest::mouseClick(window->IMAGEBTN_EventQuery, Qt::LeftButton);
            if (!window->EventQueryWindow) break;
            window->EventQueryWindow->IMAGEBTN_QueryClick();
            stage = Stage::EventRows;
            break;
        case Stage::EventRows:
            // The simulated DVR logs 120 events a day.
            if (window->EventQueryWindow->Logs.size() < 120) break;
            window->EventQueryWindow->STRINGGRID_LogList->selectRow(3);
            QCoreApplication::processEvents();
            window->EventQueryWindow->grab().save(o.eventQueryPicture);
            window->EventQueryExitClick();
            Step("done");
            stage = Stage::Done;
            QCoreApplication::exit(exitCode);
            break;
        case Stage::Done: break;
        }
    });
    operatorTimer.start(100);
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "the window did not get through its steps in time\n");
        QCoreApplication::exit(5);
    });
    int result = app.exec();
    if (result == 0 && !o.popupPicture.isEmpty() && !PictureAlarmPopup(o)) result = 7;
    platform::UnadviseSink(window->CMultiChannelPlaybackView1.get(), DIID__IMultiChannelPlaybackViewEvents, cookie);
    opened->CloseClick();
    opened.reset();
    return result;
}
