#pragma once

#include <string>

#include <QDialog>

#include "libcms/emap/CEmapGraph.h"
#include "platform/TextTable.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TImage;

// A link's name and the map it leads to: any map but the one the link lies
// on; the root selects nothing. GUI thread only.
class TFORM_SelectMap : public QDialog {
    Q_OBJECT

public:
    // `link` is the link being edited, null for a new one; `map` the map it
    // lies on.
    TFORM_SelectMap(QWidget* owner, CEmapNode* link, CEmapNode* map, CEmapGraph* graph);

    platform::FormTexts siLang1{"TFORM_SelectMap"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    QTreeWidget* TREEVIEW_LinkMap = nullptr;
    TImage* IMAGE_Map = nullptr;
    QLineEdit* EDIT_Name = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* Button2 = nullptr;

    CEmapGraph* m_Graph = nullptr;
    CEmapNode* m_MapNode = nullptr;
    CEmapNode* m_LinkNode = nullptr;
    std::string m_CurrentMapUuid;
    QTreeWidgetItem* m_SelectedEntry = nullptr;

    void TREEVIEW_LinkMapChange();
    void BUTTON_OKClick();
    std::string GetName() const;
    // The chosen map's NODE_UUID; "0" when none was chosen.
    std::string GetTargetUuid() const;
};
