#pragma once

#include <vector>

#include <QDialog>

#include "libcms/config/CmsConfigSet.h"

class QComboBox;
class QPushButton;

// Page 3 of the rule wizard ("Monitor"): the screen whose window calls the
// rule's cameras up. Ends with 1 (OK), 4 (Back) or 2 (Cancel). GUI thread
// only.
class TFORM_AlarmEventMotionMonitor : public QDialog {
    Q_OBJECT

public:
    TFORM_AlarmEventMotionMonitor(QWidget* owner, const std::vector<USER_MONITOR_DATA>* screens,
                                  CMS_ALARM_RULE* rule);

    void SetLanguage(int) {}
    void ShowMonitors();

    QComboBox* COMBOBOX_MultiMonitor = nullptr;
    QPushButton* BITBTN_Back = nullptr;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

public slots:
    void FormShow();
    void BITBTN_OkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const std::vector<USER_MONITOR_DATA>* screens_;
    CMS_ALARM_RULE* rule_;
    bool shown_ = false;
};
