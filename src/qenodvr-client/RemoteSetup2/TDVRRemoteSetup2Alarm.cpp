// Generation 2's alarm notice page: its dialog's rows of four sources,
// hidden row by row by the DVR's camera and DI counts, and a stored source
// mark that selects only as "1".
#include <QPlainTextEdit>

#include "controls/TogglePanel.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup2/TFORM_Alarm.h"
#include "qenodvr-client/RemoteSetup3/TypedLimits.h"

namespace alarm2 = remotesetup3::alarm;

void TDVRRemoteSetup2::SaveAlarm() { WriteAlarmSenders(); }

void TDVRRemoteSetup2::SaveAlarmSender() { SaveAlarm(); }

void TDVRRemoteSetup2::ShowAlarmNotice() {
    const alarm2::UsedSources used = FillAlarmList();
    for (std::size_t n = 0; n < std::size_t(alarm2::kSources); ++n) {
        CamAlarmUsed[n] = used.camera[n] ? 1 : 0;
        DiAlarmUsed[n] = used.di[n] ? 1 : 0;
    }
    SysErrAlarmUsed = used.sysErr ? 1 : 0;
    SysWarnAlarmUsed = used.sysWarn ? 1 : 0;
}

alarm2::UsedSources TDVRRemoteSetup2::Used() const {
    alarm2::UsedSources used;
    for (std::size_t n = 0; n < std::size_t(alarm2::kSources); ++n) {
        used.camera[n] = CamAlarmUsed[n] == 1;
        used.di[n] = DiAlarmUsed[n] == 1;
    }
    used.sysErr = SysErrAlarmUsed == 1;
    used.sysWarn = SysWarnAlarmUsed == 1;
    return used;
}

void TDVRRemoteSetup2::AlarmDialogSetup() {
    TFORM_Alarm* dialog = FORM_Alarm;
    if (!dialog) return;
    // The DVRs come with 4, 8, 12 or 16 of each: the rows beyond go; any
    // other count leaves every row.
    auto rowsShown = [](int count) { return count == 4 || count == 8 || count == 12 ? count / 4 : 4; };
    for (int row = rowsShown(m_cameras); row < 4; ++row) dialog->PANEL_Row[std::size_t(row)]->hide();
    const int diCount = AlarmDiCount();
    if (diCount == 0) dialog->PANEL_DIEVENT->hide();
    for (int row = rowsShown(diCount); row < 4; ++row) dialog->PANEL_D[std::size_t(row)]->hide();
    TakeUsedSources(*dialog, Used());
}

AlarmNoticeDialog* TDVRRemoteSetup2::MakeAlarmDialog() {
    FORM_Alarm = new TFORM_Alarm(this);
    return FORM_Alarm;
}

AlarmNoticeDialog* TDVRRemoteSetup2::AlarmDialog() const { return FORM_Alarm; }

void TDVRRemoteSetup2::ForgetAlarmDialog() { FORM_Alarm = nullptr; }

void TDVRRemoteSetup2::FillNoticeDialog(int position) {
    if (FORM_Alarm) FillAlarmDialog(*FORM_Alarm, position, Used(), alarm2::MarkReading::kExactlyOne);
}

void TDVRRemoteSetup2::MEMO_SubjectChange() {
    // The same rule as the memo's bound filter, for a caller that changed
    // the text itself.
    const auto f = qenodvr::setupfilters::Apply(qenodvr::setupfilters::Rule::kMemo, MEMO_Subject->toPlainText());
    if (f.text != MEMO_Subject->toPlainText()) remotesetup3::SetMemoText(MEMO_Subject, f.text);
    if (f.caretToEnd) MEMO_Subject->moveCursor(QTextCursor::End);
}
