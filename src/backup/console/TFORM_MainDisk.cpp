// The main window's drive list, its "Storage Information" page and the disk
// alarm.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

#include "backup/console/TFORM_Main.h"
#include "controls/Dialogs.h"
#include "libcms/config/CmsConfig.h"

namespace fennick {

void TFORM_Main::RefreshDriveList(bool clear) {
    if (clear) m_DriveAlarm.Clear();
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
    SetTimerEnabled(kTimerHDInfo, true, 2000);
}

void TFORM_Main::TIMER_HDInfoTimer() {
    RefreshDriveList(false);
    // The figures of each drive, measured through a folder it holds.
    std::map<std::string, std::string> folders;
    const int count = std::clamp(m_Config ? m_Config->DVR_COUNT : 0, 0, 64);
    for (int i = 0; i < count; ++i) {
        const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)];
        if (schedule.BACKUP_ENABLE != "1" || schedule.DIR.empty()) continue;
        const std::optional<DiskFigures> figures = services_.disk(schedule.DIR);
        folders.emplace(figures ? figures->drive : schedule.DIR, schedule.DIR);
    }
    auto measure = [&](const std::string& drive) -> std::optional<DiskFigures> {
        auto at = folders.find(drive);
        if (at == folders.end()) return std::nullopt;
        std::optional<DiskFigures> figures = services_.disk(at->second);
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
    auto* box = new QDialog(this);
    box->setObjectName("FORM_AlarmMessage");
    box->setWindowTitle("Fennick Warning");
    auto* layout = new QVBoxLayout(box);
    auto* label = new QLabel(QString::fromStdString(text), box);
    label->setObjectName("LABEL_Message");
    auto* ok = new QPushButton("OK", box);
    ok->setObjectName("BitBtn1");
    QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    m_DiskAlarmBox = box;
    // The timer goes on meanwhile; m_DiskAlarmBox keeps a second box away.
    cmsmain::CurrentDialogs().Exec(*box);
    if (!self) return;
    delete m_DiskAlarmBox.data();
    m_DiskAlarmBox = nullptr;
}

}  // namespace fennick
