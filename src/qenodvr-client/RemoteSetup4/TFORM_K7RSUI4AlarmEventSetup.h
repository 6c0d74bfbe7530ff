#pragma once

// A small modal picker of entries, mostly cameras: the opener's list of
// TFRAME_SelectDevice::DEVICE_STATUS entries shown as check boxes under
// "Set All" and "Clear All". OK writes the ticks back into the entries and
// ends with QDialog::Accepted; Back ends with 4 (back to the rule wizard),
// Cancel with Rejected, both leaving the entries as they were.
//
// The entries stay the opener's: the dialog neither copies nor frees them.
// The opener may set the caption, hide LABEL_Title and BITBTN_Back and set
// the language of the dialog and of its frame before it runs the dialog.
// GUI thread only.

#include <QDialog>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

class QLabel;
class QPushButton;

class TFORM_K7RSUI4AlarmEventSetup : public QDialog {
    Q_OBJECT

public:
    static constexpr int kBack = 4;

    TFORM_K7RSUI4AlarmEventSetup(QWidget* owner, TFRAME_SelectDevice::DEVICE_STATUS* devices, int deviceCount);
    ~TFORM_K7RSUI4AlarmEventSetup() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmEventSetup"};

    QLabel* LABEL_Title = nullptr;
    TFRAME_SelectDevice* TFRAME_SelectDevice1 = nullptr;
    QPushButton* BITBTN_Back = nullptr;
    QPushButton* BITBTN_OK = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    void BITBTN_OKClick();
    // The entries as the frame reads them back; after OK, the boxes read.
    int DeviceCount() const { return m_deviceCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFRAME_SelectDevice::DEVICE_STATUS* m_devices;
    int m_deviceCount;
    bool filled_ = false;
};
