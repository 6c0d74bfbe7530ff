#pragma once

// The event matrix of one alarm rule: rows are sources (DIs, cameras, or
// the two kinds of system event), columns action targets (DOs or cameras),
// and a cell marked "Y" is one event of the rule. The layout follows the
// rule's type description at the time the dialog is shown. Selecting a data
// cell flips its mark; OK replaces the rule's events of the layout's source
// by the marked cells and ends with Accepted, unless the rule then has no
// event at all (a message; the dialog stays, the source's events already
// gone). Back ends with 4, Cancel with Rejected, neither touching the rule.
//
// The rule and the setup object stay the opener's. GUI thread only.

#include <QDialog>

#include <string>

#include "platform/TextTable.h"
#include "tovik/typelib/SetupTypes.h"

class QLabel;
class QPushButton;
class QTableWidget;
class RemoteSetup4;

class TFORM_K7RSUI4AlarmEventNormal : public QDialog {
    Q_OBJECT

public:
    static constexpr int kBack = 4;
    // One of the twelve layouts (rows, columns, source and action).
    struct Layout;

    TFORM_K7RSUI4AlarmEventNormal(QWidget* owner, ALARM_RULE* rule, RemoteSetup4* setup, int diCount, int doCount);
    ~TFORM_K7RSUI4AlarmEventNormal() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmEventNormal"};

    QLabel* LABEL_Title = nullptr;
    QTableWidget* STRINGGRID_Normal = nullptr;
    QPushButton* BITBTN_Back = nullptr;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    void ShowMatrix();
    void BITBTN_OkClick();
    void STRINGGRID_NormalSelectCell(int row, int column);
    int GetSourceIndex(const std::string& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Layout* CurrentLayout() const;
    int CameraCount() const;
    void ShowSourceGrid(int sourceIndex);
    void ShowDiCameraGrid();
    void SaveGrid(const Layout& layout, int rows, int columns);
    void SaveSystemEventGrid(int columns);
    void FitColumns();

    ALARM_RULE* m_rule;
    RemoteSetup4* m_setup;
    int m_diCount;
    int m_doCount;
    bool shown_ = false;
};

// Deletes from the rule's event list every event whose SourceIndex is
// `sourceIndex`.
void RemoveSourceEvents(ALARM_RULE* rule, RemoteSetup4* setup, int sourceIndex);
