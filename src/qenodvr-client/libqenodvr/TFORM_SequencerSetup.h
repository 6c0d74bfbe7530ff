#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"

class CDvrDevice;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// The tours of one saved view: the split they run in (1, 4 or 16 windows)
// and, by a press on a window's button, that window's cameras and their
// order. The caller passes a working copy of the view's 16 groups, which a
// window's edit replaces when it ends with OK, and the view's split code,
// written as soon as a split is picked, OK or not. GUI thread only.
class TFORM_SequencerSetup : public QDialog {
    Q_OBJECT

public:
    TFORM_SequencerSetup(QWidget* owner, std::vector<CDvrDevice*> devices, qenodvr::sequencer::Groups* groups,
                         int32_t* splitCode);

    platform::FormTexts siLang1{"TFORM_SequencerSetup"};

    QLabel* LABEL_SelSplit = nullptr;
    QComboBox* COMBOBOX_SelSplit = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QPushButton* BUTTON_Split1_1 = nullptr;
    std::vector<QPushButton*> BUTTON_Split4;
    std::vector<QPushButton*> BUTTON_Split16;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    void SetLanguage(int language) { siLang1.SetLanguage(language); }
    void FormShow();
    void COMBOBOX_SelSplitChange();
    // A window's button: the camera choice and the order of that window's
    // tour on a private copy of the groups, until OK or Cancel.
    void SplitButtonClick(int window);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<CDvrDevice*> devices_;
    qenodvr::sequencer::Groups* groups_;
    int32_t* splitCode_;
};
