#pragma once

// The last wizard step of a "DI -> Camera PTZ" rule: a DI x camera grid of
// the preset points the rule's events choose, and "Setup" opening the
// preset dialog for the selected DI. The grid keeps one row selected at all
// times. OK needs at least one event; Back ends with 4, Cancel rejects.
// Events whose DI or camera lies outside the grid are not shown. GUI thread
// only.

#include <QDialog>

#include <string>

#include "platform/TextTable.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class RemoteSetup4;
struct ALARM_RULE;

class TFORM_K7RSUI4AlarmEventDiToPtz : public QDialog {
    Q_OBJECT

public:
    static constexpr int kBack = 4;

    TFORM_K7RSUI4AlarmEventDiToPtz(QWidget* owner, const std::string& host, int port, const std::string& userName,
                                   const std::string& password, int cameraCount, int diCount, RemoteSetup4* setup,
                                   ALARM_RULE* rule, int language = 1);

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmEventDiToPtz"};

    QLabel* LABEL_Title = nullptr;
    QTreeWidget* LISTVIEW_DiToPtz = nullptr;
    QPushButton* BUTTON_Setup = nullptr;
    QPushButton* BITBTN_Back = nullptr;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    void ShowEvents();
    void BUTTON_SetupClick();
    void BITBTN_OkClick();
    int RememberedRow() const { return m_row; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectRow(int row);
    void SelectionChanged();

    std::string m_host;
    int m_port;
    std::string m_userName;
    std::string m_password;
    int m_cameraCount;
    int m_diCount;
    RemoteSetup4* m_setup;
    ALARM_RULE* m_rule;
    int m_row = 0;
    bool shown_ = false;
};
