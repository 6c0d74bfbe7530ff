/*
 * Lets the user tick entries of the opener's device list and writes the ticks back on OK. The list
 * goes into the frame at the first show and is read out of it in BITBTN_OKClick; Back and Cancel
 * end the dialog without that step. The array must stay alive until the dialog is done, as only
 * its address is kept.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TFORM_K7RSUI4AlarmEventSetup::TFORM_K7RSUI4AlarmEventSetup(QWidget* owner,
                                                           TFRAME_SelectDevice::DEVICE_STATUS* devices,
                                                           int deviceCount)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_devices(devices),
      m_deviceCount(deviceCount) {
    setObjectName("K7RSUI4AlarmEventSetup");
    setWindowTitle("Rule");
    setFixedSize(386, 486);

    LABEL_Title = new QLabel("Setup", this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->move(8, 8);
    auto bevel = [this](int y) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(4, y, 378, 2);
    };
    bevel(34);
    TFRAME_SelectDevice1 = new TFRAME_SelectDevice(this);
    TFRAME_SelectDevice1->setObjectName("TFRAME_SelectDevice1");
    TFRAME_SelectDevice1->setGeometry(0, 40, 385, 390);
    bevel(436);

    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, 448, 75, 28);
        return b;
    };
    BITBTN_Back = button("BITBTN_Back", "Back", 130);
    BITBTN_OK = button("BITBTN_OK", "OK", 215);
    BITBTN_Cancel = button("BITBTN_Cancel", "Cancel", 300);
    BITBTN_OK->setDefault(true);
    connect(BITBTN_Back, &QPushButton::clicked, this, [this] { done(kBack); });
    connect(BITBTN_OK, &QPushButton::clicked, this, &TFORM_K7RSUI4AlarmEventSetup::BITBTN_OKClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFORM_K7RSUI4AlarmEventSetup::~TFORM_K7RSUI4AlarmEventSetup() = default;

void TFORM_K7RSUI4AlarmEventSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filling again on a later show or a restore from the minimized state would replace ticks the
    // user has set but not confirmed.
    if (filled_ || event->spontaneous()) return;
    filled_ = true;
    // The frame takes 1 to 64 entries and builds nothing for any other
    // count.
    TFRAME_SelectDevice1->SetDeviceList(m_devices, m_deviceCount);
}

// The frame writes straight into the opener's array. If it reports failure the old count stays,
// and the dialog is accepted all the same.
void TFORM_K7RSUI4AlarmEventSetup::BITBTN_OKClick() {
    int count = 0;
    if (TFRAME_SelectDevice1->GetDeviceList(m_devices, &count)) m_deviceCount = count;
    accept();
}
