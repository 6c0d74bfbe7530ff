/*
 * Lets the user name a link and choose the map it leads to. The constructor fills the tree from
 * the graph and, for an existing link, selects its present target. TREEVIEW_LinkMapChange records
 * each chosen map in m_SelectedEntry and previews its picture, and BUTTON_OKClick checks that
 * choice and the name before accepting. The link itself is only read here; the result is handed
 * out by GetName and GetTargetUuid.
 */
#include "quillet/TFORM_SelectMap.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cassert>

#include "controls/Dialogs.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TImage.h"

namespace {

const platform::TextTableRegistration kSelectMapTexts("TFORM_SelectMap", {
    {"IDS_0", "Please select map"},
    {"IDS_1", "Don't select current map"},
    {"IDS_2", "Name is dulpicated."},
    {"IDS_3", "Message"},
    {"IDS_4", "Please input a name"},
    {"IDS_5", "EMAP Editor"},
});

}  // namespace

TFORM_SelectMap::TFORM_SelectMap(QWidget* owner, CEmapNode* link, CEmapNode* map, CEmapGraph* graph)
    : QDialog(owner), m_Graph(graph), m_MapNode(map), m_LinkNode(link) {
    // The link may be null, but graph and map are dereferenced below and must be given.
    assert((graph != nullptr) && (map != nullptr));
    setObjectName("FORM_SelectMap");
    setWindowTitle("Please Select Link Map");
    setFixedSize(400, 290);
    auto* group = new QGroupBox("Maps", this);
    group->setGeometry(8, 8, 384, 200);
    TREEVIEW_LinkMap = new QTreeWidget(group);
    TREEVIEW_LinkMap->setObjectName("TREEVIEW_LinkMap");
    TREEVIEW_LinkMap->setHeaderHidden(true);
    TREEVIEW_LinkMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREEVIEW_LinkMap->setGeometry(8, 20, 240, 172);
    QPalette black = TREEVIEW_LinkMap->palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    TREEVIEW_LinkMap->setPalette(black);
    IMAGE_Map = new TImage(group);
    IMAGE_Map->setObjectName("IMAGE_Map");
    IMAGE_Map->Stretch = true;
    IMAGE_Map->setGeometry(256, 20, 121, 105);
    auto* caption = new QLabel("Name", this);
    caption->setGeometry(8, 218, 60, 22);
    EDIT_Name = new QLineEdit(this);
    EDIT_Name->setObjectName("EDIT_Name");
    EDIT_Name->setGeometry(70, 218, 200, 22);
    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    BUTTON_OK->setGeometry(220, 254, 80, 26);
    BUTTON_OK->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(310, 254, 80, 26);
    connect(BUTTON_OK, &QPushButton::clicked, this, [this] { BUTTON_OKClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Set before the change handler can run, since the handler compares each chosen map with it.
    m_CurrentMapUuid = map->NodeUuid();
    forms::LoadFromGraph(graph->Root(), nullptr, TREEVIEW_LinkMap, forms::kTreeShowRoot, true);
    // Connected after the tree is filled, so filling it does not reach the handler, but before the
    // preselection below, which relies on the handler to set m_SelectedEntry and the preview.
    connect(TREEVIEW_LinkMap, &QTreeWidget::currentItemChanged, this, [this] { TREEVIEW_LinkMapChange(); });
    if (link) {
        assert(link->GetType() == TYPE_LINK && "LinkNode != NULL");
        EDIT_Name->setText(QString::fromStdString(link->Name()));
        const std::string target = static_cast<CEmapNodeLink*>(link)->LinkMap();
        // If no entry carries the target's uuid, nothing is preselected and m_SelectedEntry stays
        // null.
        for (QTreeWidgetItem* item : forms::TreeItemsInOrder(TREEVIEW_LinkMap)) {
            const CEmapNode* node = forms::TreeItemNode(item);
            if (node && node->NodeUuid() == target) {
                TREEVIEW_LinkMap->setCurrentItem(item);
                break;
            }
        }
    }
    if (QTreeWidgetItem* first = TREEVIEW_LinkMap->topLevelItem(0)) {
        TREEVIEW_LinkMap->expandRecursively(TREEVIEW_LinkMap->indexFromItem(first));
    }
}

void TFORM_SelectMap::TREEVIEW_LinkMapChange() {
    QTreeWidgetItem* entry = TREEVIEW_LinkMap->currentItem();
    const CEmapNode* node = forms::TreeItemNode(entry);
    // The root branch below can leave the tree without a current entry; a change to no entry ends
    // here.
    if (!entry || !node) return;
    if (node->GetType() != TYPE_MAP) {
        // The root is no target: the selection goes to its parent, which
        // it has none.
        TREEVIEW_LinkMap->setCurrentItem(entry->parent());
        if (!entry->parent()) TREEVIEW_LinkMap->clearSelection();
        return;
    }
    m_SelectedEntry = entry;
    // The map the link lies on cannot be confirmed as its own target. BUTTON_OKClick tests this
    // again and also covers the case where no map was chosen yet.
    BUTTON_OK->setEnabled(node->NodeUuid() != m_CurrentMapUuid);
    // The type check above is what allows this cast. Bytes that are empty or not a JPEG leave the
    // image null, so the preview is not given the previous map's picture.
    const std::vector<unsigned char>& bytes = static_cast<const CEmapNodeContainer*>(node)->Picture();
    QImage picture;
    picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPEG");
    IMAGE_Map->SetPicture(picture);
}

// The checks run in order and the first that fails shows its message and keeps the dialog open.
// The name must be unique among the children of the map the link lies on, but an edited link may
// keep its own: a link "Hall" that only changes its target would otherwise collide with itself.
void TFORM_SelectMap::BUTTON_OKClick() {
    const std::string name = GetName();
    const CEmapNode* target = forms::TreeItemNode(m_SelectedEntry);
    if (!target) {
        cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_5"));
    } else if (target->NodeUuid() == m_CurrentMapUuid) {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_5"));
    } else if (name.empty()) {
        cmsmain::ShowMessage(this, siLang1("IDS_4"), siLang1("IDS_3"));
    } else if (m_Graph->IsChildNameUnique(static_cast<CEmapNodeContainer*>(m_MapNode), name.c_str()) ||
               (m_LinkNode && m_LinkNode->Name() == name)) {
        accept();
    } else {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_3"));
    }
}

std::string TFORM_SelectMap::GetName() const { return EDIT_Name->text().toStdString(); }

// Follows the recorded entry, which belongs to the tree, so it must be called while the dialog
// still exists.
std::string TFORM_SelectMap::GetTargetUuid() const {
    const CEmapNode* target = forms::TreeItemNode(m_SelectedEntry);
    return target ? target->NodeUuid() : "0";
}
