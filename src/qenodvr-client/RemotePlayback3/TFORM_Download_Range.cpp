// The download dialog's time-range mode: the start, length and end boxes
// within the range the listed files cover, and the recording of the stretch
// through a private playback stream and the view on the panel.
#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"

#include "controls/Dialogs.h"
#include "controls/TImageBtn.h"
#include "platform/ConnectionPoint.h"
#include "tovik/playback/RemotePlaybackStream.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <filesystem>

namespace dl = playback::download;

namespace {

// Caption of the message boxes of a time-range capture, both when an old file cannot be replaced
// and when a capture saved nothing or only a part.
constexpr const char* kRangeDownloadEvent = "Download Event";

// Why a time-range capture saved nothing, for the operator.
std::string CaptureProblem(VQ5_CAPTURE_RESULT result, const std::string& file) {
    // Results not listed give an empty string, which the caller takes as nothing to report. The
    // caller also puts the text before the first line break into the waiting label, so that part
    // must make sense alone.
    switch (result) {
    case VQ5_CAPTURE_NO_FRAMES: return "No recording of this camera lies in the chosen time; nothing was saved.";
    case VQ5_CAPTURE_NOT_MPEG4:
        return "This camera does not record MPEG-4, the only video a VQ5 file holds; nothing was saved.\n"
               "Save the time as AVI instead.";
    case VQ5_CAPTURE_CANNOT_CREATE: return "The file could not be made in this folder; nothing was saved.";
    case VQ5_CAPTURE_WRITE_FAILED: return "Writing the file failed; the part written is kept as\n" + file;
    default: return std::string();
    }
}

}  // namespace

// Parsed anew on each call, so the limits follow RangeStart and RangeEnd as soon as those change.
// Their initial values span the whole day.
dl::RangeClock TFORM_Download::Clock() const { return dl::ClockOf({RangeStart, RangeEnd}); }

void TFORM_Download::SetBox(QLineEdit* box, const std::string& text) {
    // Writing a box runs its change handler, as typing does.
    if (box->text().toStdString() != text) box->setText(QString::fromStdString(text));
}

void TFORM_Download::ClampBox(QLineEdit* box, const dl::Bounds& bounds) {
    // ClampEdit takes the high limit before the low one, the reverse of StepEdit.
    const dl::Clamped clamped = dl::ClampEdit(box->text().toStdString(), bounds.high, bounds.low);
    SetBox(box, clamped.text);
    if (clamped.caretToEnd) box->setCursorPosition(int(box->text().size()));
}

void TFORM_Download::ShowEndTimeLabel() {
    const dl::EndTime end = dl::ShowEndTime(EDIT_StartTimeHour->text().toStdString(),
                                            EDIT_StartTimeMin->text().toStdString(), EDIT_Interval->text().toStdString());
    // The label is set before the interval box is reset: that write runs EDIT_IntervalChange,
    // which clamps the box and sets the label again, and that later label must be the one that
    // stays.
    LABEL_EndTime->setText(QString::fromStdString(end.label));
    if (end.resetInterval) SetBox(EDIT_Interval, "0");
}

namespace {
// The fallback stands in for a box whose text gives no number, such as one the operator has just
// emptied.
int NumberOr(const QLineEdit* box, int fallback) { return dl::BoxNumber(box->text().toStdString()).value_or(fallback); }
}  // namespace

void TFORM_Download::EDIT_StartTimeHourChange() {
    ClampBox(EDIT_StartTimeHour, dl::HourBounds(Clock()));
    ShowEndTimeLabel();
}

void TFORM_Download::EDIT_StartTimeMinChange() {
    const dl::RangeClock clock = Clock();
    // The minute limits depend on the hour chosen; without a readable hour they are those of the
    // range's first hour.
    ClampBox(EDIT_StartTimeMin, dl::MinuteBounds(clock, NumberOr(EDIT_StartTimeHour, clock.hs)));
    ShowEndTimeLabel();
}

void TFORM_Download::EDIT_IntervalChange() {
    const dl::RangeClock clock = Clock();
    // The longest stretch depends on both start boxes, so they must hold their new values before
    // this runs.
    ClampBox(EDIT_Interval, dl::IntervalBounds(clock, NumberOr(EDIT_StartTimeHour, clock.hs),
                                               NumberOr(EDIT_StartTimeMin, clock.ms)));
    ShowEndTimeLabel();
}

void TFORM_Download::SCROLLBAR_StartTimeHourScroll(dl::Spin code) {
    const dl::RangeClock clock = Clock();
    const dl::Bounds hours = dl::HourBounds(clock);
    SetBox(EDIT_StartTimeHour, dl::StepEdit(EDIT_StartTimeHour->text().toStdString(), code, hours.low, hours.high));
    // The hour is read back from the box, not taken from StepEdit, because the write above ran the
    // change handler, which may have clamped it.
    const int h = NumberOr(EDIT_StartTimeHour, clock.hs);
    // The minute moves to one that fits the new hour. With hs 8, ms 20, he 17 and me 45, hour 8
    // gives 20, hour 17 gives 44 and hours between give 0. If the range lies within one hour, the
    // start minute wins.
    SetBox(EDIT_StartTimeMin, std::to_string(h == clock.hs ? clock.ms : h == clock.he ? clock.me - 1 : 0));
}

void TFORM_Download::SCROLLBAR_StartTimeMinScroll(dl::Spin code) {
    const dl::RangeClock clock = Clock();
    const dl::Bounds minutes = dl::MinuteBounds(clock, NumberOr(EDIT_StartTimeHour, clock.hs));
    SetBox(EDIT_StartTimeMin, dl::StepEdit(EDIT_StartTimeMin->text().toStdString(), code, minutes.low, minutes.high));
}

void TFORM_Download::SCROLLBAR_IntervalScroll(dl::Spin code) {
    const dl::RangeClock clock = Clock();
    const dl::Bounds interval =
        dl::IntervalBounds(clock, NumberOr(EDIT_StartTimeHour, clock.hs), NumberOr(EDIT_StartTimeMin, clock.ms));
    SetBox(EDIT_Interval, dl::StepEdit(EDIT_Interval->text().toStdString(), code, interval.low, interval.high));
}

void TFORM_Download::LISTVIEW_MonoDownloadSelectItem(QTreeWidgetItem* item) {
    if (!item) return;
    const dl::Pick pick = dl::PickRow(item->text(0).toStdString(), item->text(1).toStdString());
    LABEL_EndTime->setText(QString::fromStdString(pick.endLabel));
    // Hour, minute, interval is the needed order: each write runs a handler that clamps against
    // the boxes before it, so the interval is measured from the picked row's start and not from
    // the previous one.
    SetBox(EDIT_StartTimeHour, pick.hour);
    SetBox(EDIT_StartTimeMin, pick.minute);
    SetBox(EDIT_Interval, pick.interval);
}

// --- recording the stretch ---

void TFORM_Download::StartRange() {
    IMAGEBUTTON_Exit->setEnabled(false);
    Running = true;
    PANEL_MonoDownload->show();
    // The file name is built from the boxes now, but the capture reads them again once the stream
    // is ready. Disabling the panel keeps the operator from making the two differ.
    PANEL_MonoDownload->setEnabled(false);
    PANEL_DownloadStatus->hide();
    PANEL_MutilDownload->hide();
    if (DownloadViewWidget) DownloadViewWidget->show();
    const std::string name = dl::RangeFileName(EDIT_StartTimeHour->text().toStdString(),
                                               EDIT_StartTimeMin->text().toStdString(),
                                               EDIT_Interval->text().toStdString(), COMBOBOX_DownloadType->currentIndex() != 0);
    TargetFile = (std::filesystem::path(TargetFolder) / dl::SafePathPart(name)).string();
    std::error_code error;
    // An earlier file of the same name is replaced without asking; only one that cannot be removed
    // stops the capture. The error_code overloads keep file system failures from throwing out of
    // the handler.
    if (std::filesystem::exists(TargetFile, error) && !std::filesystem::remove(TargetFile, error)) {
        cmsmain::ShowMessage(this, "Duplication file name!\n", kRangeDownloadEvent);
        ExitRange();
        Running = false;
        IMAGEBUTTON_Exit->setToolTip("Exit");
        // Exit must stay usable: it is the only way out of the dialog.
        IMAGEBUTTON_Exit->setEnabled(true);
        return;
    }
    auto stream = platform::MakeComObject<RemotePlaybackStream>();
    if (!stream) return;
    // This second reference keeps the stream alive when RangeStream is later pointed at another
    // one.
    streams_.push_back(stream);
    RangeStream = stream;
    // Events are advised before Connect so that no state change is missed; the capture itself
    // starts from one of them, in PlaybackStreamStateChanged.
    AdviseStream(RangeStream.get());
    RangeStream->Connect(Host, Port, UserName, Password);
}

void TFORM_Download::ExitRange() {
    // Writing is stopped before the target is deleted below. Whatever stands at TargetFile goes, a
    // complete recording too, so this is for abandoned captures only.
    if (SINGALCHANNELPLAYBACKVIEW_DownloadView) SINGALCHANNELPLAYBACKVIEW_DownloadView->StopDownloadToAvi();
    PANEL_MonoDownload->setEnabled(true);
    COMBOBOX_DownloadType->setEnabled(true);
    IMAGEBTN_Save->setEnabled(true);
    // An AVI file being written is the target itself; a VQ5 capture's part
    // was removed by the stream.
    std::error_code ignored;
    if (!TargetFile.empty()) std::filesystem::remove(TargetFile, ignored);
}

void TFORM_Download::PlaybackStreamStateChanged(RMPB_STATE oldState, RMPB_STATE newState) {
    switch (newState) {
    case RMPB_STATE_INIT:
        LABEL_Waiting->setText("Play Ready");
        IMAGEBUTTON_Exit->setEnabled(true);
        break;
    case RMPB_STATE_CONNECTING: LABEL_Waiting->setText("Play Connecting..."); break;
    case RMPB_STATE_RUNNING:
    case RMPB_STATE_AV_RUNNING:
        LABEL_Waiting->setText("Play Running");
        IMAGEBUTTON_Exit->setEnabled(true);
        break;
    case RMPB_STATE_PAUSE:
        LABEL_Waiting->setText("Play Pause");
        // Only the first pause after connecting starts the capture; a pause reached from another
        // state must not start a second one over the same file.
        if (oldState == RMPB_STATE_CONNECTING && SINGALCHANNELPLAYBACKVIEW_DownloadView && RangeStream) {
            // The stream has its time map: record the stretch from the boxes
            // as they are now.
            auto* view = SINGALCHANNELPLAYBACKVIEW_DownloadView.get();
            // The view needs its stream before either download call. An empty camera list has
            // index -1, which becomes 0.
            view->SetPlaybackStream(RangeStream.get(), std::max(0, ComboBox_CameraName->currentIndex()));
            const long h = NumberOr(EDIT_StartTimeHour, 0), m = NumberOr(EDIT_StartTimeMin, 0),
                       i = NumberOr(EDIT_Interval, 1);
            // Index 0 is VQ5 and every other index AVI, the same test that chose the file name in
            // StartRange.
            if (COMBOBOX_DownloadType->currentIndex() == 0) {
                view->DownloadToVq5(TargetFile, DayText, h, m, 0, DST_TYPE_OUT, i);
            } else {
                view->DownloadToAvi(TargetFile, DayText, h, m, 0, DST_TYPE_OUT, i);
            }
        }
        break;
    case RMPB_STATE_FAILED:
        LABEL_Waiting->setText("Play Failed");
        IMAGEBUTTON_Exit->setEnabled(true);
        break;
    case RMPB_STATE_BUFFERING:
        LABEL_Waiting->setText("Buffering...");
        IMAGEBUTTON_Exit->setEnabled(true);
        break;
    default: IMAGEBUTTON_Exit->setEnabled(true); break;
    }
}

void TFORM_Download::DownloadViewDownloadStatus(DOWNLOAD_EXECSTATE status) {
    switch (status) {
    case RMPV_DL_STATE_INIT: LABEL_Waiting->setText("Download Init..."); return;
    case RMPV_DL_STATE_READY: LABEL_Waiting->setText("Download Ready"); return;
    case RMPV_DL_STATE_DOWNLOADING: LABEL_Waiting->setText("File Downloading..."); return;
    case RMPV_DL_STATE_FINISHED:
        LABEL_Waiting->setText("Download Finished");
        Running = false;
        return;
    case RMPV_DL_STATE_CANCELED: {
        LABEL_Waiting->setText("Download Canceled");
        IMAGEBTN_Save->setEnabled(true);
        PANEL_MonoDownload->setEnabled(true);
        // A capture that saved nothing, or only a part, says why.
        VQ5_CAPTURE_RESULT result = VQ5_CAPTURE_NONE;
        std::string file;
        // Only a VQ5 capture leaves a result on the stream. If the query fails or the result stays
        // VQ5_CAPTURE_NONE, the label keeps "Download Canceled".
        if (RangeStream && COMBOBOX_DownloadType->currentIndex() == 0 &&
            SUCCEEDED(RangeStream->get_DownloadVq5Result(&result, &file))) {
            const std::string problem = CaptureProblem(result, file);
            if (!problem.empty()) {
                // The label has room for one line: for a camera without MPEG-4 it ends at "nothing
                // was saved.", while the message box adds the advice to use AVI.
                LABEL_Waiting->setText(QString::fromStdString(problem).section('\n', 0, 0));
                cmsmain::PostMessage(this, problem, kRangeDownloadEvent);
            }
        }
        return;
    }
    default:
        IMAGEBTN_Save->setEnabled(true);
        PANEL_MonoDownload->setEnabled(true);
        return;
    }
}
