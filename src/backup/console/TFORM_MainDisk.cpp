// The main window's drive list, its "Storage Information" page and the disk
// alarm.
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>

#include <stdexcept>

#include <map>

#include "backup/console/TFORM_AlarmMessage.h"
#include "backup/console/TFORM_AlarmSetup.h"
#include "backup/console/TFORM_Bandwidth.h"
#include "backup/console/TFORM_GC.h"
#include "backup/console/TFORM_Main.h"
#include "backup/engine/EngineMessages.h"
#include "controls/Dialogs.h"
#include "libcms/config/CmsConfig.h"

namespace fennick {

// Adds the drive behind each enabled schedule that has a folder. With clear set the list is
// emptied first; otherwise names already there stay, so a drive whose schedule has since been
// disabled is not taken off here. TIMER_HDInfoTimer passes false on each tick.
void TFORM_Main::RefreshDriveList(bool clear) {
    if (clear) m_DriveAlarm.Clear();
    // A missing profile counts as no DVRs, and the clamp holds the schedule index between 0 and 63
    // whatever DVR_COUNT says.
    const int count = std::clamp(m_Config ? m_Config->DVR_COUNT : 0, 0, 64);
    for (int i = 0; i < count; ++i) {
        const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)];
        if (schedule.BACKUP_ENABLE != "1" || schedule.DIR.empty()) continue;
        // A drive is the file system holding the folder, named as the
        // engine's disk messages name it; a folder whose file system does
        // not answer stands for itself.
        const std::optional<DiskFigures> figures = services_.disk(schedule.DIR);
        m_DriveAlarm.Add(figures ? figures->drive : schedule.DIR);
    }
    STRINGGRID_HDInfo->setRowCount(std::max<int>(1, static_cast<int>(m_DriveAlarm.size())));
    // The timer's own handler comes through here too, so each tick sets the timer again.
    SetTimerEnabled(kTimerHDInfo, true, 2000);
}

// Measures the listed drives, lets RunDiskAlarmTick judge them, then paints its rows, plays its
// sounds and shows its box. The box comes last because ShowDiskAlarmBox waits for the operator,
// and the window may be gone when it returns.
void TFORM_Main::TIMER_HDInfoTimer() {
    RefreshDriveList(false);
    // The figures of each drive, measured through a folder it holds.
    std::map<std::string, std::string> folders;
    const int count = std::clamp(m_Config ? m_Config->DVR_COUNT : 0, 0, 64);
    for (int i = 0; i < count; ++i) {
        const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)];
        if (schedule.BACKUP_ENABLE != "1" || schedule.DIR.empty()) continue;
        const std::optional<DiskFigures> figures = services_.disk(schedule.DIR);
        // emplace keeps the first entry for a key, so when two schedules share a drive it is
        // measured through the folder of the lower-numbered one.
        folders.emplace(figures ? figures->drive : schedule.DIR, schedule.DIR);
    }
    auto measure = [&](const std::string& drive) -> std::optional<DiskFigures> {
        auto at = folders.find(drive);
        // A drive kept from an earlier pass may have no enabled schedule left, and so no folder to
        // measure it through.
        if (at == folders.end()) return std::nullopt;
        std::optional<DiskFigures> figures = services_.disk(at->second);
        // The answer may have changed since the map was built: a folder silent then is keyed by
        // its own name, and if it now reports a drive the figures would land in the wrong row.
        if (figures && figures->drive != drive) return std::nullopt;
        return figures;
    };
    DiskAlarmTexts texts;
    texts.ok = siLang1("IDS_126");
    texts.stopped = siLang1("IDS_147");
    texts.alarm = siLang1.Format("IDS_148", {m_AlarmSize});
    const DiskAlarmTick tick =
        RunDiskAlarmTick(m_DriveAlarm, measure, DiskAlarmSettings{m_AlarmEnable, m_AlarmSize}, m_DiskAlarmBox != nullptr,
                         texts);
    for (std::size_t k = 0; k < tick.rows.size(); ++k) {
        const int row = static_cast<int>(k);
        // Columns 0 to 4 are rewritten on each tick, while column 5 changes only when the tick
        // supplies information, so its last text otherwise remains. item() gives null for a cell
        // not yet filled; setItem hands the new item to the table.
        for (int column = 0; column < 5; ++column) {
            QTableWidgetItem* item = STRINGGRID_HDInfo->item(row, column);
            if (!item) STRINGGRID_HDInfo->setItem(row, column, item = new QTableWidgetItem);
            item->setText(QString::fromStdString(tick.rows[k].figures[static_cast<std::size_t>(column)]));
        }
        if (tick.rows[k].information) {
            QTableWidgetItem* item = STRINGGRID_HDInfo->item(row, 5);
            if (!item) STRINGGRID_HDInfo->setItem(row, 5, item = new QTableWidgetItem);
            item->setText(QString::fromStdString(*tick.rows[k].information));
        }
    }
    for (int i = 0; i < tick.sounds; ++i) PlayAlarmSound();
    if (tick.box) ShowDiskAlarmBox(*tick.box);
}

void TFORM_Main::PlayAlarmSound() {
    if (services_.hasSoundDevice()) services_.playAlarm(m_AlarmFile);
}

void TFORM_Main::ShowDiskAlarmBox(const std::string& text) {
    QPointer<TFORM_Main> self(this);
    auto* box = new TFORM_AlarmMessage(this);
    // Set before Exec, because the timer and OnBackupStatus look at it while the box is open.
    m_DiskAlarmBox = box;
    box->SetMessage(text);
    box->SetLanguage(siLang1.language());
    // The timer goes on meanwhile; m_DiskAlarmBox keeps a second box away,
    // and a recycling report may close this one.
    cmsmain::CurrentDialogs().Exec(*box);
    // If the window was destroyed meanwhile, its child box went with it and no member may be
    // touched.
    if (!self) return;
    delete m_DiskAlarmBox.data();
    m_DiskAlarmBox = nullptr;
}

// --- the "&Options" commands ------------------------------------------------------------
//
// Each logs its entry line (the status code posted first, so a Cancel logs
// it too), runs its dialog on the profile's global settings and acts on OK.

namespace {

constexpr int kEnterBandwidthSetup = 6310;
constexpr int kEnterRecycleSetup = 6320;
constexpr int kEnterAlarmSetup = 6330;

// Surrounding blanks are allowed: ' 12 ' gives 12, while '1.5' or an empty field throws.
// BandwidthSetup catches the exception and shows its text.
int IntegerOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

double NumberOf(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) throw std::invalid_argument("'" + text.toStdString() + "' is not a valid floating point value");
    return value;
}

}  // namespace

void TFORM_Main::BandwidthSetup1Click() { BandwidthSetup(); }

void TFORM_Main::BandwidthSetup() {
    QPointer<TFORM_Main> self(this);
    try {
        QPointer<TFORM_Bandwidth> dialog = new TFORM_Bandwidth(this, &m_Config->BACKUP_GLOBAL);
        PostToSelf(backup::kMsgStatus, kEnterBandwidthSetup, 0);
        dialog->SetLanguage(siLang1.language());
        const int result = cmsmain::CurrentDialogs().Exec(*dialog);
        if (!self) return;
        if (result == QDialog::Accepted && dialog) {
            // The texts are copied out first because the edit fields die with the dialog.
            const QString maxTask = dialog->EDIT_MaxTask->text();
            const QString bandwidth = dialog->EDIT_BandWidth->text();
            delete dialog.data();
            SaveConfig();
            if (m_TaskCenter) {
                m_TaskCenter->SetMaxTask(IntegerOf(maxTask));
                m_TaskCenter->SetBandwidth(NumberOf(bandwidth));
            }
        }
        // Covers the Cancel path. After OK the QPointer is already null, and deleting null does
        // nothing.
        delete dialog.data();
    } catch (const std::exception& e) {
        if (self) Box(e.what(), "");
    }
}

void TFORM_Main::AlarmSetup1Click() {
    QPointer<TFORM_Main> self(this);
    QPointer<TFORM_AlarmSetup> dialog = new TFORM_AlarmSetup(this, &m_Config->BACKUP_GLOBAL);
    PostToSelf(backup::kMsgStatus, kEnterAlarmSetup, 0);
    dialog->SetLanguage(siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    if (!self) return;
    delete dialog.data();
    if (result != QDialog::Accepted) return;
    SaveConfig();
    LoadDiskSettings();
}

void TFORM_Main::GCSetup1Click() {
    QPointer<TFORM_Main> self(this);
    QPointer<TFORM_GC> dialog = new TFORM_GC(this, &m_Config->BACKUP_GLOBAL);
    PostToSelf(backup::kMsgStatus, kEnterRecycleSetup, 0);
    dialog->SetLanguage(siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    if (!self) return;
    delete dialog.data();
    if (result != QDialog::Accepted) return;
    SaveConfig();
    // SetGC below is given the window's m_GcEnable and m_GcStartSize, not the profile's fields, so
    // the reload has to come first.
    LoadDiskSettings();
    if (!self) return;
    // The scheduler runs its disk check at once with the new settings.
    if (m_TaskCenter) m_TaskCenter->SetGC(m_GcEnable, m_GcStartSize, 1);
}

}  // namespace fennick
