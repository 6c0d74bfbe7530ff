#pragma once

// The record setup page's controls every generation's form has. A form
// derives from it, so the controls keep the names the form is designed
// with, and hands it to the page's shared work (RecordPage.h).

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace remotesetup4 {

struct RecordPageControls {
    // Panel3 the settings, Panel2 the picture, the OSD preview and the
    // page's buttons (the camera, resolution and name corner lists and the
    // snapshot frame are the frame's).
    QWidget* TabSheet1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* PANEL_NoCam = nullptr;
    QLineEdit* EDIT_Cameraname = nullptr;
    QComboBox* COMBOBOX_CamStatus = nullptr;
    QLabel* LABEL_Camres = nullptr;
    QLabel* LABEL_Signal = nullptr;
    QComboBox* COMBOBOX_Format = nullptr;
    QLabel* LABEL_Format = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* COMBOBOX_Quality_new = nullptr;
    QComboBox* COMBOBOX_DS = nullptr;
    QLabel* LABEL_SDS = nullptr;
    QComboBox* COMBOBOX_SDS = nullptr;
    QLabel* LABEL_Audio = nullptr;
    QComboBox* COMBOBOX_Audio = nullptr;
    QComboBox* COMBOBOX_TimePos = nullptr;
    QPushButton* BUTTON_CopyCam = nullptr;
    // The OSD preview: LT1, RT1, LT2, RT2, LB1, RB1, LB2, RB2.
    QWidget* Panel4 = nullptr;
    std::array<QLabel*, 8> LABEL_Preview{};
};

}  // namespace remotesetup4
