/*
 * Lets the user name a camera, input or output, and pick one of nine icons for a camera. The
 * constructor builds two icon panels on the same spot; Setup hides the one that does not fit the
 * group. Setup must run before the dialog does, because the OK check reads the graph, map and
 * start name it stores. BITBTN_OKClick closes the dialog only with a name that is not empty and is
 * either unchanged or free on the map. The caller then reads GetName and GetIcon.
 */
#include "quillet/TFORM_DeviceEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cassert>

#include "controls/Dialogs.h"
#include "libcms/forms/TImage.h"

namespace {

const platform::TextTableRegistration kDeviceEditTexts("TFORM_DeviceEdit", {
    {"IDS_0", "Message"},
    {"IDS_1", "The name is duplicate"},
    {"IDS_2", "Please input device name"},
});

}  // namespace

TFORM_DeviceEdit::TFORM_DeviceEdit(QWidget* owner) : QDialog(owner) {
    setObjectName("FORM_DeviceEdit");
    setWindowTitle("Please select icon type");
    setFixedSize(420, 230);
    PANEL_Cam = new QWidget(this);
    PANEL_Cam->setObjectName("PANEL_Cam");
    PANEL_Cam->setGeometry(8, 8, 404, 130);
    for (int i = 0; i < 9; ++i) {
        // Five icons go to a row: i = 6 falls in column 1 of row 1, so x = 88 and y = 68.
        const int x = 8 + (i % 5) * 80;
        const int y = 8 + (i / 5) * 60;
        auto* image = new TImage(PANEL_Cam);
        image->setObjectName(QString("IMAGE_IconCam%1").arg(i + 1));
        image->setGeometry(x, y, 26, 26);
        IMAGE_IconCam[static_cast<std::size_t>(i)] = image;
        auto* radio = new QRadioButton(QString::number(i + 1), PANEL_Cam);
        radio->setObjectName(QString("RADIOBUTTON_%1").arg(i + 1));
        radio->setGeometry(x, y + 30, 60, 20);
        // Images count from 0 and buttons from 1, so image i belongs to button i + 1; slot 0 of
        // the button array stays null.
        RADIOBUTTON[static_cast<std::size_t>(i + 1)] = radio;
    }
    PANEL_DIDO = new QWidget(this);
    PANEL_DIDO->setObjectName("PANEL_DIDO");
    PANEL_DIDO->setGeometry(8, 8, 404, 130);
    IMAGE_IconDI = new TImage(PANEL_DIDO);
    IMAGE_IconDI->setObjectName("IMAGE_IconDI");
    IMAGE_IconDI->setGeometry(20, 20, 15, 17);
    IMAGE_IconDO = new TImage(PANEL_DIDO);
    IMAGE_IconDO->setObjectName("IMAGE_IconDO");
    IMAGE_IconDO->setGeometry(120, 20, 15, 17);
    for (int tag : {10, 11}) {
        auto* radio = new QRadioButton(tag == 10 ? "DI" : "DO", PANEL_DIDO);
        radio->setObjectName(QString("RADIOBUTTON_%1").arg(tag));
        radio->setGeometry(tag == 10 ? 40 : 140, 18, 60, 20);
        RADIOBUTTON[static_cast<std::size_t>(tag)] = radio;
    }
    auto* caption = new QLabel("Name", this);
    caption->setGeometry(8, 150, 60, 22);
    EDIT_Name = new QLineEdit(this);
    EDIT_Name->setObjectName("EDIT_Name");
    EDIT_Name->setGeometry(70, 150, 240, 22);
    BITBTN_OK = new QPushButton("OK", this);
    BITBTN_OK->setObjectName("BITBTN_OK");
    BITBTN_OK->setGeometry(230, 194, 80, 26);
    BITBTN_OK->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");
    BITBTN_Cancel->setGeometry(320, 194, 80, 26);
    connect(BITBTN_OK, &QPushButton::clicked, this, [this] { BITBTN_OKClick(); });
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFORM_DeviceEdit::Setup(QWidget* mainWindow, CEmapGraph* graph, int iconType, const std::string& name, int group,
                             CEmapNodeContainer* map) {
    // Borrows a picture from the main window's image of that name; without a window or such an
    // image the result is a null picture.
    auto picture = [mainWindow](const QString& name) {
        const auto* t = mainWindow ? mainWindow->findChild<TImage*>(name) : nullptr;
        return t ? t->Picture() : QImage();
    };
    for (int i = 0; i < 9; ++i) IMAGE_IconCam[static_cast<std::size_t>(i)]->SetPicture(picture(QString("IMAGE_Icon%1").arg(i + 1)));
    IMAGE_IconDI->SetPicture(picture("IMAGE_DI"));
    IMAGE_IconDO->SetPicture(picture("IMAGE_DO"));
    assert((graph != nullptr) && (map != nullptr));
    m_Graph = graph;
    m_MapNode = map;
    m_Group = group;
    m_StartName = name;
    EDIT_Name->setText(QString::fromStdString(name));
    if (group == kInput) {
        PANEL_Cam->hide();
        // With its neighbour disabled, the checked button is the sole choice, so the kind of the
        // device cannot be changed here.
        RADIOBUTTON[11]->setEnabled(false);
        RADIOBUTTON[10]->setChecked(true);
    } else if (group == kOutput) {
        PANEL_Cam->hide();
        RADIOBUTTON[10]->setEnabled(false);
        RADIOBUTTON[11]->setChecked(true);
    } else {
        PANEL_DIDO->hide();
        // A type that has no button, such as 0 or 12, checks button 1, so the array is indexed
        // within 1..9.
        RADIOBUTTON[static_cast<std::size_t>(iconType >= 1 && iconType <= 9 ? iconType : 1)]->setChecked(true);
    }
}

std::string TFORM_DeviceEdit::GetName() const { return EDIT_Name->text().toStdString(); }

TFORM_DeviceEdit::Icon TFORM_DeviceEdit::GetIcon() const {
    // Inputs and outputs have no icon type, so it is 0; the size is what the caller needs to fit
    // the icon into the picture.
    if (m_Group == kInput) return {0, IMAGE_IconDI->width(), IMAGE_IconDI->height()};
    if (m_Group == kOutput) return {0, IMAGE_IconDO->width(), IMAGE_IconDO->height()};
    int type = 1;
    for (int tag = 1; tag <= 9; ++tag) {
        // The nine buttons share a parent, so Qt lets one at most be checked.
        if (RADIOBUTTON[static_cast<std::size_t>(tag)]->isChecked()) type = tag;
    }
    return {type, IMAGE_IconCam[0]->width(), IMAGE_IconCam[0]->height()};
}

void TFORM_DeviceEdit::BITBTN_OKClick() {
    const std::string name = GetName();
    if (name.empty()) {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_0"));
    } else if (name != m_StartName && !m_Graph->IsChildNameUnique(m_MapNode, name.c_str())) {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_0"));
    } else {
        accept();
    }
}
