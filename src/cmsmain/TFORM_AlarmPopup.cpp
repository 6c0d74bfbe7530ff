#include "cmsmain/TFORM_AlarmPopup.h"

#include <QApplication>

TFORM_AlarmPopup* FORM_AlarmPopup = nullptr;

TFORM_AlarmPopup::TFORM_AlarmPopup(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName("FORM_AlarmPopup");
    setWindowTitle("Alarm Popup");
}

TFORM_AlarmPopup::~TFORM_AlarmPopup() {
    if (FORM_AlarmPopup == this) FORM_AlarmPopup = nullptr;
}

void TFORM_AlarmPopup::ShowAt(int left, int top, int width, int height) {
    move(left + (width - this->width()) / 2, top + (height - this->height()) / 2);
    if (isVisible()) return;
    if (SuppressNextShow) {
        SuppressNextShow = false;
        return;
    }
    if (QApplication::activeModalWidget()) return;
    show();
    raise();
}
