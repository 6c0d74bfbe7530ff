#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "libcms/config/CmsConfig.h"
#include "libcms/emap/CEmapGraph.h"
#include "libcms/forms/TImage.h"
#include "platform/TextTable.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class TShape;

namespace quillet {

// What the editor's window takes from the program; tests hand in their own.
struct EditorServices {
    // Ends the program (the profile dialog was left without a profile, or
    // with the view-only password three times); null: quits the event loop.
    std::function<void()> endProgram;
    // The first activation opens the profile dialog (tests call
    // SelectProfile themselves).
    bool selectProfileOnActivate = true;
};

// The drag formats of the editor: a device of the device tree ("<slot>
// <group> <index>") and the door symbol.
inline constexpr const char* kDeviceMime = "application/x-velmora-emap-device";
inline constexpr const char* kDoorMime = "application/x-velmora-emap-door";

// One icon of the editor's pool: the map-tree entry of its node.
class EditorIcon : public TImage {
    Q_OBJECT

public:
    using TImage::TImage;
    QTreeWidgetItem* entry = nullptr;
};

}  // namespace quillet

// quillet's main window: the open profile's e-map graph as a tree, the
// picture of the selected map with one icon per camera, input, output and
// link, and the profile's DVRs with their devices. Devices and links are
// dragged onto the picture; icons are moved with the mouse; maps and nodes
// are added, edited, deleted and reordered. "Do you want to save ?" is asked
// whenever the window closes or opens another profile.
//
// GUI thread only. The dialogs run modally through cmsmain::CurrentDialogs,
// so tests answer them without nested loops; the drag handlers that finish
// a drop take (target, X, Y) and are called by the drop or by tests.
class TFORM_Map : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kPoolSize = 100;

    explicit TFORM_Map(QWidget* owner = nullptr, quillet::EditorServices services = {});
    ~TFORM_Map() override;

    platform::FormTexts siLang1{"TFORM_Map"};

    // Left panel.
    QWidget* PANEL_List = nullptr;
    QTreeWidget* TREEVIEW_Map = nullptr;
    QPushButton* SPEEDBUTTON_Edit = nullptr;
    QPushButton* SPEEDBUTTON_Del = nullptr;
    QPushButton* SPEEDBUTTON_Add = nullptr;
    QPlainTextEdit* MEMO_Info = nullptr;
    QWidget* Panel10 = nullptr;
    TImage* IMAGE_Preview = nullptr;
    // Middle.
    QWidget* Panel4 = nullptr;
    TImage* IMAGE_Door = nullptr;
    QScrollArea* SCROLLBOX_Map = nullptr;
    QWidget* MapContent = nullptr;
    TImage* IMAGE_Map = nullptr;
    TShape* SHAPE_Main = nullptr;
    QWidget* PANEL_ICONS = nullptr;
    // Right.
    QTreeWidget* TREEVIEW_Server = nullptr;
    QStatusBar* STATUSBAR_Status = nullptr;
    std::array<QLabel*, 4> StatusPanels{};
    // Menus.
    QAction* LoadProfile1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* POPUPMENU_Rb = nullptr;
    QAction* MenuItemUp = nullptr;
    QAction* MenuItemDown = nullptr;
    QAction* MenuItemAdd = nullptr;
    QAction* MenuItemDel = nullptr;
    QAction* MenuItemEdit = nullptr;
    QAction* MenuItemExpand = nullptr;
    QAction* MenuItemCollapse = nullptr;
    QMenu* POPUPMENU_RBIcon = nullptr;

    // The open profile.
    std::unique_ptr<CMS_CONFIG> m_Config;
    std::filesystem::path m_RootPath;
    std::string m_ProfileName;
    std::filesystem::path m_EmapPath;
    std::unique_ptr<DVR_LIST> m_DvrList;
    int m_DvrCount = 0;
    std::unique_ptr<CEmapGraph> m_EmapGraph;

    QTreeWidgetItem* m_TREEVIEW_MapSelectedNode = nullptr;
    std::array<quillet::EditorIcon*, kPoolSize> m_IMAGE_MapIcons{};
    quillet::EditorIcon* m_IMAGE_MapCurrentIcon = nullptr;
    bool m_Dragging = false;
    int m_DragStartX = 0;
    int m_DragStartY = 0;

    // Start-up and profiles.
    void FormActivate();
    void SelectProfile();
    void LoadProfileEmap(const DVR_LIST& dvrs, int count);

    // The map tree and the shown map.
    void TREEVIEW_MapChange();
    QTreeWidgetItem* TREEVIEW_MapGetMapNode() const;
    void ShowCurrentMap();
    void DrawMapIcons();
    void ShowNodeStatus();
    int FindDvrByUuid(const std::string& uuid) const;

    // Moving icons.
    void IMAGE_IconrefMouseDown(QObject* sender, int x, int y);
    // The device list's entry of a DVR slot's camera, input or output.
    QTreeWidgetItem* DeviceEntryAt(int slot, int group, int index) const;
    void IMAGE_IconrefMouseMove(QObject* sender, int x, int y);
    void IMAGE_IconrefMouseUp(QObject* sender);
    void IMAGE_MapMouseMove(int x, int y);
    void IMAGE_MapMouseUp();
    bool IMAGE_IconrefDragOver() const;
    bool IMAGE_MapDragOver() const;
    void SCROLLBOX_MapEnter();
    void SCROLLBOX_MapExit();
    void SHAPE_MainContextPopup(QPoint at);

    // The device tree, placing devices and links.
    void FillDeviceTree();
    void AddDeviceGroups(QTreeWidgetItem* dvrEntry, int slot);
    void MarkPlacedDevices();
    void TREEVIEW_ServerMouseDown(QTreeWidgetItem* entry);
    // False when the drag must end at once (the shown map is full).
    bool TREEVIEW_ServerStartDrag();
    void TREEVIEW_ServerEndDrag(QObject* target, int x, int y);
    void TREEVIEW_ServerExit();
    void IMAGE_DoorMouseMove();
    bool IMAGE_DoorStartDrag();
    void IMAGE_DoorEndDrag(QObject* target, int x, int y);
    void Select_LinkMap(int status, int x, int y);

    // Editing.
    void POPUPMENU_RbPopup();
    void SPEEDBUTTON_AddClick();
    void SPEEDBUTTON_EditClick();
    void SPEEDBUTTON_DelClick();
    void MenuItemUpClick();
    void MenuItemDownClick();
    void MenuItemExpandClick();
    void MenuItemCollapseClick();

    // Saving and closing.
    // False, with the error box, when the file could not be written.
    bool Save1Click();
    void LoadProfile1Click();
    void Exit1Click();
    // Asks "Do you want to save ?"; true when the window may close.
    bool FormCloseQuery();
    // A request to end from outside: the close with the question's default
    // answer (the e-map is saved) and without its boxes.
    bool EndWithoutAsking();

    // The device entry at (slot, group, index): group 0 cameras, 1 inputs,
    // 2 outputs.
    QTreeWidgetItem* DeviceEntry(int slot, int group, int index) const;
    CEmapNode* EntryNode(const QTreeWidgetItem* entry) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTemplates();
    void BuildMenus();
    void EndProgram();
    void ResetWindow();
    void ParkShape();
    void FollowCurrentIcon();
    void SetButtons(EmapNodeType type);
    void WriteStatus(const std::string& text);
    QImage IconPicture(const CEmapNode& node) const;
    CEmapNodeContainer* ShownMap() const;
    QTreeWidgetItem* MapEntryOf(const CEmapNode* node) const;
    int CountIconsOnShownMap() const;
    void MoveEntry(int direction);
    void StartDeviceDrag(QTreeWidgetItem* entry);
    void StartDoorDrag();
    void RunDrag(const char* mime, const QByteArray& data, const QImage& picture,
                 const std::function<void(QObject*, int, int)>& endDrag);
    void LoadCheckedEmap(const std::vector<std::string>& uuids);
    std::optional<std::vector<unsigned char>> PictureBytesOf(const std::filesystem::path& file, bool replacing);

    quillet::EditorServices services_;
    // The emap.xml that could not be read or set aside when the profile
    // opened: saving would replace it, so it is refused.
    std::string saveBlockedBy_;
    bool activated_ = false;
    bool serverMouseDown_ = false;
    bool deleting_ = false;
    bool endingWithoutQuestion_ = false;
    QObject* dropTarget_ = nullptr;
    QPoint dropPoint_;
};
