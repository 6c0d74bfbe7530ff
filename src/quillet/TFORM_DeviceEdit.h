#pragma once

#include <array>
#include <string>

#include <QDialog>

#include "libcms/emap/CEmapGraph.h"
#include "platform/TextTable.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TImage;

// A camera's, input's or output's name and, for a camera, its icon (types
// 1 to 9). A new name must be free among the map's children; the name the
// dialog started with is always allowed. GUI thread only.
class TFORM_DeviceEdit : public QDialog {
    Q_OBJECT

public:
    enum Group { kCamera = 0, kInput = 1, kOutput = 2 };
    struct Icon {
        int type = 0;
        int width = 0;
        int height = 0;
    };

    explicit TFORM_DeviceEdit(QWidget* owner);

    platform::FormTexts siLang1{"TFORM_DeviceEdit"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    QWidget* PANEL_Cam = nullptr;
    std::array<TImage*, 9> IMAGE_IconCam{};
    QWidget* PANEL_DIDO = nullptr;
    TImage* IMAGE_IconDI = nullptr;
    TImage* IMAGE_IconDO = nullptr;
    // RADIOBUTTON_1 .. RADIOBUTTON_11 at [1] .. [11]; their tags are their numbers.
    std::array<QRadioButton*, 12> RADIOBUTTON{};
    QLineEdit* EDIT_Name = nullptr;
    QPushButton* BITBTN_OK = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    CEmapGraph* m_Graph = nullptr;
    CEmapNodeContainer* m_MapNode = nullptr;
    int m_Group = kCamera;
    std::string m_StartName;

    // Takes the icon pictures of the main window's templates; a camera's
    // type outside 1..9 (a hand-made file) preselects type 1.
    void Setup(QWidget* mainWindow, CEmapGraph* graph, int iconType, const std::string& name, int group,
               CEmapNodeContainer* map);
    std::string GetName() const;
    Icon GetIcon() const;
    void BITBTN_OKClick();
};
