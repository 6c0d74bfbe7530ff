#pragma once

#include <QDialog>

#include "libcms/config/CmsConfigSet.h"
#include "platform/TextTable.h"

class QPushButton;
class QTableWidget;

// The order of one window's tour: its entries in position order, moved one
// place up or down. "Back" closes with kModalBack, to return to the camera
// choice. Works on the caller's group in place. GUI thread only.
class TFORM_SequencerOrderSet : public QDialog {
    Q_OBJECT

public:
    // The class library's retry result.
    static constexpr int kModalBack = 4;

    TFORM_SequencerOrderSet(QWidget* owner, SEQUENCER_GROUP* group);

    platform::FormTexts siLang1{"TFORM_SequencerOrderSet"};

    QTableWidget* LISTVIEW_OrderView = nullptr;
    QPushButton* BITBTN_OrderUp = nullptr;
    QPushButton* BITBTN_OrderDown = nullptr;
    QPushButton* Back = nullptr;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    void FormShow();
    void BITBTN_OrderUpClick();
    void BITBTN_OrderDownClick();

    int SelectedRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void SelectRow(int row);

    SEQUENCER_GROUP* group_;
};
