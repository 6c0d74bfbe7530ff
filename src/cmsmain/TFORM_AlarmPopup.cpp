#include "cmsmain/TFORM_AlarmPopup.h"

TFORM_AlarmPopup* FORM_AlarmPopup = nullptr;

TFORM_AlarmPopup::TFORM_AlarmPopup(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName("FORM_AlarmPopup");
    setWindowTitle("Alarm Popup");
}

TFORM_AlarmPopup::~TFORM_AlarmPopup() {
    if (FORM_AlarmPopup == this) FORM_AlarmPopup = nullptr;
}
