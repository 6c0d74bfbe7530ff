#pragma once

#include <QDialog>

#include "cmsmain/AlarmRuleEditing.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "platform/TextTable.h"

class NumberBox;
class QComboBox;
class QPushButton;
class QTableWidget;

// Page 2 of the rule wizard: per DVR, the cameras (type 0) or the inputs and
// the camera each calls up (type 1), and the zoom duration. Marks of every
// DVR are kept in a selection table while the page lives; Next turns them
// into the rule's events. Ends with 1 (Next), 4 (Back) or 2 (Cancel). GUI
// thread only.
class TFORM_AlarmEventMotionToZoom : public QDialog {
    Q_OBJECT

public:
    // `index`: the rule's position in the list (kept for the caller).
    TFORM_AlarmEventMotionToZoom(QWidget* owner, int index, const DVR_LIST* dvrs, CMS_ALARM_RULE* rule);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }
    void ShowEvents();

    platform::FormTexts siLang1{"TFORM_AlarmEventMotionToZoom"};

    QComboBox* COMBOBOX_DvrList = nullptr;
    QTableWidget* STRINGGRID_Event = nullptr;
    NumberBox* CSPINEDIT_Duration = nullptr;
    QPushButton* BITBTN_Back = nullptr;
    QPushButton* BITBTN_Next = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    // The text of grid cell (column, row); row 0 and column 0 are the
    // headers.
    QString Cell(int column, int row) const;
    const cmsmain::RuleSelection& Selection() const { return selection_; }
    int RuleIndex() const { return index_; }

public slots:
    void FormShow();
    void STRINGGRID_EventSelectCell(int column, int row);
    void COMBOBOX_DvrListChange();
    void BITBTN_NextClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LayOutGrid(int slot);
    void ShowSlot(int slot);
    void StoreGrid(int slot);
    void SetCell(int column, int row, const QString& text);

    int index_;
    const DVR_LIST* dvrs_;
    CMS_ALARM_RULE* rule_;
    cmsmain::RuleSelection selection_;
    int current_ = -1;
    bool shown_ = false;
};
