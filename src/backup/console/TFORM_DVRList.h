#pragma once

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "backup/console/TFORM_Modify.h"
#include "platform/TextTable.h"

class QPushButton;
class QTableWidget;

namespace fennick {

// "Setup Schedule": the profile's configured DVRs (up to the first slot
// without an IP) with whether each one's backup schedule is on; opens the
// schedule editor for the selected DVR or switches its schedule off. Works
// on the configuration in memory and saves nothing: `changed` is set to 1
// whenever a schedule changed (never cleared here), and the main window then
// saves server.xml, and `services.keepRange` carries the editor's answers
// about files outside a period to the next reconciliation. GUI thread only.
class TFORM_DVRList : public QDialog {
    Q_OBJECT

public:
    TFORM_DVRList(QWidget* owner, unsigned char* changed, REMOTE_BACKUP_GLOBAL* global,
                  std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>* schedules,
                  std::array<DVR_CONFIG, MAX_SERVERS>* dvrs, ScheduleServices services = {});

    void SetLanguage(int language);

    platform::FormTexts siLang1{"TFORM_DVRList"};

    QTableWidget* STRINGGRID_DVRList = nullptr;
    QPushButton* BUTTON_Modify = nullptr;
    QPushButton* BUTTON_Remove = nullptr;
    QPushButton* BUTTON_Exit = nullptr;

    // The number of configured DVRs: the slots before the first empty IP.
    static int ConfiguredDvrs(const std::array<DVR_CONFIG, MAX_SERVERS>& dvrs);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void CleanNames();
    void FillList();
    void STRINGGRID_DVRListClick();
    void STRINGGRID_DVRListMouseMove(const QPoint& position);
    void BUTTON_ModifyClick();
    void BUTTON_RemoveClick();
    void BUTTON_ExitClick() { accept(); }
    int SelectedDvr() const;

    unsigned char* changed_;
    REMOTE_BACKUP_GLOBAL* global_;
    std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>* schedules_;
    std::array<DVR_CONFIG, MAX_SERVERS>* dvrs_;
    ScheduleServices services_;
};

}  // namespace fennick
