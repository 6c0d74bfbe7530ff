// The playback window's dialogs: camera selection, picture saving and the
// DVR's event query.
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include <QComboBox>
#include <QImage>

#include "controls/Dialogs.h"
#include "controls/TImagePlus.h"
#include "controls/TImageBtn.h"
#include "controls/TMousebar.h"
#include "qenodvr-client/RemotePlayback3/SaveImageLogic.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"
#include "qenodvr-client/RemotePlayback3/TFORM_RemoteEventQuery.h"
#include "qenodvr-client/RemotePlayback3/TFORM_SelCam.h"
#include "qenodvr-client/RemotePlayback3/TSaveImage.h"

namespace {
// The most cameras a playback shows at once.
constexpr int kMaxPlayCameras = 16;
}  // namespace

// Opens the camera selection on what is playing now. selection and hour are both the dialog's
// starting values and what ApplyCameraSelection receives after it is accepted. A calendar day
// without recordings is handed over as 0.
void Thxrplaybackcm::BUTTON_selcamClick() {
    if (!IsPlaying()) return;
    const DATE day = CalendarDay().value_or(0);
    long windows = 1;
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->GetSplitWindows(&windows);
    // Only cameras that fit the split start out selected: with six shown and four windows, the
    // first four. Clamping at 0 keeps a negative count from putting the end before the beginning.
    std::vector<long> selection(ShownCameras.begin(),
                                ShownCameras.begin() + std::min<std::ptrdiff_t>(std::max(windows, 0L),
                                                                                 ShownCameras.size()));
    int hour = CurrentHourNumber();
    // The playback window may close while the dialog runs: the dialog is its
    // child on the heap, and the window is checked before it is used.
    const QPointer<Thxrplaybackcm> self(this);
    cmsmain::OwnedDialog<TFORM_SelCam> dialog(this, RemotePlaybackStream1.get(),
                                              Servers.CameraNames(COMBOBOX_Server->currentIndex()), day, selection,
                                              static_cast<int>(windows), hour);
    dialog->siLang1.SetLanguage(siLang1.language());
    if (cmsmain::CurrentDialogs().Exec(*dialog) != QDialog::Accepted || !self) return;
    ApplyCameraSelection(selection, hour);
}

void Thxrplaybackcm::IMAGEBTN_SnapShotClick() {
    long windows = 1;
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->GetSplitWindows(&windows);
    cmsmain::OwnedDialog<TSaveImage> dialog(this, ShownCameras, static_cast<int>(windows));
    dialog->siLang1.SetLanguage(siLang1.language());
    dialog->ArrangeSlots();
    if (ShownCameras.empty()) {
        dialog->IMAGE_Snapshot[0]->Tag = 1;
        cmsmain::ShowMessage(this, siLang1("IDS_100"), siLang1("IDS_8"));
        return;
    }
    for (std::size_t k = 0; k < ShownCameras.size() && k < dialog->IMAGE_Snapshot.size(); ++k) {
        const long camera = ShownCameras[k];
        long w = 0;
        long h = 0;
        // The first call passes no picture and only asks for the camera's size. Without a view the
        // size stays 0 by 0, so the test below also keeps the second SnapShotEx from running on a
        // null pointer.
        if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->SnapShotEx(camera, nullptr, &w, &h);
        TImagePlus* slot = dialog->IMAGE_Snapshot[k];
        TImagePlus* twin = dialog->IMAGE_SnapshotTwin[k];
        if (w <= 0 || h <= 0) {
            slot->Tag = 1;
            continue;
        }
        QImage picture(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
        picture.fill(Qt::black);
        CMultiChannelPlaybackView1->SnapShotEx(camera, &picture, &w, &h);
        // A field of an interlaced frame is shown, saved and printed at the
        // frame's height, its lines doubled; the twin keeps the same, so
        // taking a crossing out back shows the same picture again.
        if (playback::IsFieldSize(static_cast<int>(w), static_cast<int>(h))) {
            picture = picture.scaled(picture.width(), picture.height() * 2, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
        }
        slot->SetNormalImage(picture);
        twin->SetNormalImage(picture);
    }
    cmsmain::CurrentDialogs().Exec(*dialog);
}

// Keeps one query window at a time: while EventQueryWindow is set, a click only restores or
// minimizes it. A new one is built only after EventQueryExitClick has nulled the pointer.
void Thxrplaybackcm::IMAGEBTN_EventQueryClick() {
    if (EventQueryWindow) {
        if (EventQueryWindow->isMinimized() || EventQueryWindow->isMaximized()) {
            EventQueryWindow->showNormal();
        } else {
            EventQueryWindow->showMinimized();
        }
        return;
    }
    const PLAYBACK_SERVER* server = SelectedServer();
    // The DVR's own count when its stream knows it, else its named cameras.
    long cameras = 0;
    if (RemotePlaybackStream1) RemotePlaybackStream1->get_CameraCount(&cameras);
    if (cameras <= 0 && server) cameras = Servers.CameraNames(COMBOBOX_Server->currentIndex()).count;
    EventQueryWindow = new TFORM_RemoteEventQuery(this, static_cast<int>(cameras), kMaxPlayCameras);
    EventQueryWindow->siLang1.SetLanguage(siLang1.language());
    playback::QueryInfo info;
    if (server) {
        info.Host = server->host;
        info.Port = server->port;
        info.UserName = server->user;
        info.Password = server->password;
    }
    info.Date = FCalendar1->DateText();
    info.Language = siLang1.language();
    // On the scale where 640 is 6.40, the flag is true from 620 up and false for 619. It is false
    // too when no DVR is chosen.
    EventQueryWindow->SetQueryInfo(info, server && server->apiVersion > 619);
    EventQueryWindow->IMAGEBTN_Play->OnClick = [this](QObject*) { EventQueryPlayClick(); };
    EventQueryWindow->IMAGEBTN_Exit->OnClick = [this](QObject*) { EventQueryExitClick(); };
    EventQueryWindow->show();
}

void Thxrplaybackcm::EventQueryExitClick() {
    if (!EventQueryWindow) return;
    EventQueryWindow->close();
    // Released once its button's click is over.
    EventQueryWindow->deleteLater();
    EventQueryWindow = nullptr;
}

// Moves the playback to the start chosen in the query window. The calendar is set first because
// the hour tree, the minute strips and the seek all read its date. With no camera picked the date
// still changes, but nothing is bound or sought.
void Thxrplaybackcm::EventQueryPlayClick() {
    if (!EventQueryWindow) return;
    int yy = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!EventQueryWindow->GetPlayStart(&yy, &month, &day, &hour, &minute, &second)) return;
    FCalendar1->SetDate(yy, month, day);
    FCalendar1DrawGrid1Click();

    int cameras[16] = {};
    int count = 0;
    if (EventQueryWindow->GetPlayCameras(cameras, &count) && count > 0) {
        long windows = 1;
        // The window count is read again before each press, so the loop stops at the first split
        // that holds all the cameras, such as 16 windows for five. The limit of three ends it when
        // enough windows are never reported.
        for (int presses = 0; presses < 3; ++presses) {
            if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->GetSplitWindows(&windows);
            if (windows >= count) break;
            BUTTON_splitmodeClick();
        }
        ShownCameras.clear();
        for (int i = 0; i < count; ++i) {
            // The query window counts cameras from 1, ShownCameras from 0. Cameras without records
            // drop out and the rest close up: if 1, 3 and 4 are picked and 3 has none, the list is
            // {0, 3}, on positions 0 and 1.
            if (CameraHasRecords(cameras[i] - 1)) ShownCameras.push_back(cameras[i] - 1);
        }
        BindCameras(ShownCameras);
        CurrentHour = std::to_string(hour);
        TRACKBAR_Track->setValue(minute);
        // Needs the new binding and CurrentHour, since the maps are read for that hour and drawn
        // by view position. The strip refresh after it also sets the labels, which LoadMinuteMaps
        // leaves alone.
        LoadMinuteMaps();
        SCROLLBAR_timamapChange();
        CurrentMinute = minute;
        SeekSecond = second;
        SeekToSelection();
        // The seconds count for this seek alone: an event at 14:25:37 starts there, while a later
        // seek from the track bar goes to a whole minute again.
        SeekSecond = 0;
    }
    hourTreeHooked_ = false;
    EventQueryWindow->showMinimized();
    hourTreeHooked_ = true;
}
