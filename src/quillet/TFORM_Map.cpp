/*
 * Main window of the e-map editor: it ties a tree of maps, a scrolled picture with icons and a
 * tree of devices to one CEmapGraph. SelectProfile chooses a profile, fills the device tree and
 * loads its emap.xml. Tree entries and icons merely point into the graph, so they let go of a node
 * before it is deleted. The selected map entry leads the rest: TREEVIEW_MapChange follows it,
 * ShowCurrentMap redraws from it, and edits and deletions act on it. Changes stay in memory until
 * the e-map is saved.
 */
#include "quillet/TFORM_Map.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QPointer>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "libcms/emap/EmapFile.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TShape.h"
#include "libcms/profiles/ProfileName.h"
#include "quillet/EditorLogic.h"
#include "quillet/PictureFiles.h"
#include "quillet/TFORM_DeviceEdit.h"
#include "quillet/TFORM_LoadPictureDialog.h"
#include "quillet/TFORM_Profile.h"
#include "quillet/TFORM_SelectMap.h"

Q_LOGGING_CATEGORY(lcQuillet, "velmora.quillet.map")

namespace {

using quillet::EditorIcon;

const platform::TextTableRegistration kMapTexts("TFORM_Map", {
    {"IDS_0", "NAME: %s\nSize: %dx%d\nNote: %s\n"},
    {"IDS_1", "Name:%s"},
    {"IDS_4", "%s Link to MAP ->%s"},
    {"IDS_5", "[Not Set]"},
    {"IDS_6", "DVR: %s    CAMERA: %s"},
    {"IDS_7", "DVR: %s   DI: %s"},
    {"IDS_8", "DVR: %s   DO: %s"},
    {"IDS_9", "Do you want to save ?"},
    {"IDS_10", "Message"},
    {"IDS_14", "Map could only set 100 components"},
    {"IDS_18", "If you want to create map link between two maps, there are two maps at least in the map list."},
    {"IDS_19", "Size:%dx%d"},
    {"IDS_23", "Press OK to delete data."},
    {"IDS_24", "Delete"},
    {"IDS_25", "Edit"},
    {"IDS_26", "Picture format is incorrect."},
    {"IDS_28", "Link"},
    {"IDS_29", "DVR could not be found"},
    {"IDS_30", "EMAP Editor"},
    // The note of the information memo: the window defines no text for it.
    {"IDS_88", ""},
    {"IDS_NoPermission", "No permission"},
    {"IDS_Wait", "Wait...."},
    // Messages of this system's own checks.
    {"IDS_EmapKept", "%s is no e-map (%s). It is kept as %s, and this profile starts with a new e-map."},
    {"IDS_EmapNotKept", "%s is no e-map (%s) and could not be set aside (%s). It is not replaced."},
    {"IDS_EmapUnreadable", "%s cannot be read (%s). It is left as it is and not replaced."},
    {"IDS_EmapNotSaved", "The e-map is not saved: %s could not be read when the profile was opened."},
});

// Icons without a node and the selection frame are moved to this coordinate, far off the picture,
// instead of being hidden; a new geometry is enough to bring them back.
constexpr int kParked = -3000;
// This array and the ones below share an index: 0 for cameras, 1 for inputs, 2 for outputs, the
// same order in which AddDeviceGroups creates the groups. A device row starts with kDeviceImage
// and gets kPlacedImage or kFreeImage once MarkPlacedDevices has run.
constexpr int kDeviceImage[3] = {8, 12, 16};
constexpr int kGroupImage[3] = {20, 12, 16};
constexpr int kPlacedImage[3] = {22, 14, 18};
constexpr int kFreeImage[3] = {23, 15, 19};
constexpr EmapNodeType kGroupType[3] = {TYPE_CAM, TYPE_DI, TYPE_DO};
constexpr const char* kGroupText[3] = {"CAM", "DI", "DO"};

// Counts come from the profile and become indexes into ALIAS_NAME, so they are held to 0 ..
// kMaxChannels: a count of -1 gives no rows at all.
int Bounded(int count) { return std::clamp(count, 0, cms::kMaxChannels); }

// Number of ancestors, 0 for a top-level entry and for null. In the device tree a DVR has depth 0,
// a group 1 and a device 2, which is how the handlers recognise a device.
int Depth(const QTreeWidgetItem* item) {
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent()) ++depth;
    return depth;
}

// Null picture for null, for the root, for a leaf, and for bytes that do not decode as JPEG. The
// type is tested before the cast because only a TYPE_MAP node is read for its picture here.
QImage Decoded(const CEmapNode* map) {
    QImage picture;
    if (map && map->GetType() == TYPE_MAP) {
        const std::vector<unsigned char>& bytes = static_cast<const CEmapNodeContainer*>(map)->Picture();
        picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPEG");
    }
    return picture;
}

// A question box with its buttons, run through the program's dialogs.
int Ask(QWidget* owner, const std::string& text, const std::string& caption, QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                    owner);
    return cmsmain::CurrentDialogs().Exec(box);
}

}  // namespace

// BuildControls comes first because the templates are put under MapContent, which it creates. The
// frame is raised last: it has to lie above the icons to be seen around the selected one.
TFORM_Map::TFORM_Map(QWidget* owner, quillet::EditorServices services)
    : QMainWindow(owner),
      m_Config(std::make_unique<CMS_CONFIG>()),
      m_DvrList(std::make_unique<DVR_LIST>()),
      services_(std::move(services)) {
    setObjectName("FORM_Map");
    setWindowTitle("EMAP Editor");
    setMinimumSize(1024, 768);
    BuildControls();
    BuildTemplates();
    BuildMenus();
    SHAPE_Main->raise();
    ParkShape();
}

TFORM_Map::~TFORM_Map() {
    // Watched widgets tell of their own end while their scroll areas are
    // half gone: the filter must not look at them then.
    SCROLLBOX_Map->removeEventFilter(this);
    TREEVIEW_Server->viewport()->removeEventFilter(this);
    TREEVIEW_Server->removeEventFilter(this);
    // The trees hold pointers into the graph: they go before it.
    TREEVIEW_Map->blockSignals(true);
    // With signals blocked, clearing cannot run TREEVIEW_MapChange on entries that are just going
    // away.
    TREEVIEW_Map->clear();
    TREEVIEW_Server->clear();
}

// Builds the three columns and connects their events. The picture, the pool icons and the frame
// all feed the same few drag handlers, so a move goes on whichever of them receives the mouse.
void TFORM_Map::BuildControls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    QPalette black = palette();
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Text, Qt::white);

    PANEL_List = new QWidget(central);
    PANEL_List->setObjectName("PANEL_List");
    PANEL_List->setFixedWidth(215);
    auto* listLayout = new QVBoxLayout(PANEL_List);
    listLayout->setContentsMargins(4, 4, 4, 4);
    listLayout->addWidget(new QLabel("MAP List", PANEL_List));
    TREEVIEW_Map = new QTreeWidget(PANEL_List);
    TREEVIEW_Map->setObjectName("TREEVIEW_Map");
    TREEVIEW_Map->setHeaderHidden(true);
    TREEVIEW_Map->setPalette(black);
    TREEVIEW_Map->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREEVIEW_Map->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(TREEVIEW_Map, 1);
    auto* buttons = new QHBoxLayout;
    SPEEDBUTTON_Edit = new QPushButton("Edit", PANEL_List);
    SPEEDBUTTON_Edit->setObjectName("SPEEDBUTTON_Edit");
    SPEEDBUTTON_Del = new QPushButton("Del", PANEL_List);
    SPEEDBUTTON_Del->setObjectName("SPEEDBUTTON_Del");
    SPEEDBUTTON_Add = new QPushButton("Add", PANEL_List);
    SPEEDBUTTON_Add->setObjectName("SPEEDBUTTON_Add");
    for (QPushButton* b : {SPEEDBUTTON_Edit, SPEEDBUTTON_Del, SPEEDBUTTON_Add}) buttons->addWidget(b);
    listLayout->addLayout(buttons);
    MEMO_Info = new QPlainTextEdit(PANEL_List);
    MEMO_Info->setObjectName("MEMO_Info");
    MEMO_Info->setReadOnly(true);
    MEMO_Info->setFixedHeight(64);
    listLayout->addWidget(MEMO_Info);
    Panel10 = new QWidget(PANEL_List);
    Panel10->setObjectName("Panel10");
    Panel10->setFixedSize(199, 167);
    Panel10->setAutoFillBackground(true);
    Panel10->setPalette(black);
    IMAGE_Preview = new TImage(Panel10);
    IMAGE_Preview->setObjectName("IMAGE_Preview");
    IMAGE_Preview->Stretch = true;
    IMAGE_Preview->setGeometry(6, 6, 187, 155);
    listLayout->addWidget(Panel10);

    auto* middle = new QWidget(central);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 4, 0, 4);
    Panel4 = new QWidget(middle);
    Panel4->setObjectName("Panel4");
    Panel4->setFixedHeight(34);
    IMAGE_Door = new TImage(Panel4);
    IMAGE_Door->setObjectName("IMAGE_Door");
    IMAGE_Door->AutoSize = true;
    IMAGE_Door->SetPicture(controls::SkinImage("emap/door"));
    IMAGE_Door->move(4, 4);
    IMAGE_Door->setCursor(Qt::PointingHandCursor);
    IMAGE_Door->setToolTip(siLang1.q("IDS_28"));
    // The drag begins on the press itself, without waiting for movement; RunDrag does not return
    // until the door is dropped or the drag is given up.
    IMAGE_Door->OnMouseDown = [this](QObject*, controls::MouseButton button, controls::ShiftState, int, int) {
        if (button == controls::MouseButton::Left) StartDoorDrag();
    };
    IMAGE_Door->OnMouseMove = [this](QObject*, controls::ShiftState, int, int) { IMAGE_DoorMouseMove(); };
    middleLayout->addWidget(Panel4);
    SCROLLBOX_Map = new QScrollArea(middle);
    SCROLLBOX_Map->setObjectName("SCROLLBOX_Map");
    // The content keeps the size ShowCurrentMap gives it, that of the picture, so the scroll range
    // matches the picture and icon positions can be picture coordinates.
    SCROLLBOX_Map->setWidgetResizable(false);
    SCROLLBOX_Map->setFocusPolicy(Qt::StrongFocus);
    // Watched for focus changes, which recolour the selection frame.
    SCROLLBOX_Map->installEventFilter(this);
    MapContent = new QWidget;
    MapContent->setObjectName("MapContent");
    MapContent->resize(0, 0);
    SCROLLBOX_Map->setWidget(MapContent);
    middleLayout->addWidget(SCROLLBOX_Map, 1);

    IMAGE_Map = new TImage(MapContent);
    IMAGE_Map->setObjectName("IMAGE_Map");
    IMAGE_Map->AutoSize = true;
    IMAGE_Map->move(0, 0);
    IMAGE_Map->OnMouseMove = [this](QObject*, controls::ShiftState, int x, int y) { IMAGE_MapMouseMove(x, y); };
    IMAGE_Map->OnMouseUp = [this](QObject*, controls::MouseButton, controls::ShiftState, int, int) {
        IMAGE_MapMouseUp();
    };
    // The picture takes this editor's two kinds of drag and nothing else, and only while a map
    // other than the root is shown.
    IMAGE_Map->OnDragOver = [this](QObject*, const QMimeData& data, int, int) {
        return (data.hasFormat(quillet::kDeviceMime) || data.hasFormat(quillet::kDoorMime)) && IMAGE_MapDragOver();
    };
    // A drop just notes where it happened. RunDrag reads both values once the drag is over and
    // passes them on later, so no dialog opens inside the drop event.
    IMAGE_Map->OnDragDrop = [this](QObject* sender, const QMimeData&, int x, int y) {
        dropTarget_ = sender;
        dropPoint_ = QPoint(x, y);
    };
    // The icons are created once and reused for each map. DrawMapIcons deals them out in the order
    // of the map's children and parks the rest.
    for (int k = 0; k < kPoolSize; ++k) {
        auto* icon = new EditorIcon(MapContent);
        icon->AutoSize = true;
        icon->setGeometry(kParked, kParked, 0, 0);
        icon->OnMouseDown = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int x, int y) {
            IMAGE_IconrefMouseDown(sender, x, y);
        };
        icon->OnMouseMove = [this](QObject* sender, controls::ShiftState, int x, int y) {
            IMAGE_IconrefMouseMove(sender, x, y);
        };
        icon->OnMouseUp = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
            IMAGE_IconrefMouseUp(sender);
        };
        icon->OnDragOver = [this](QObject*, const QMimeData&, int, int) { return IMAGE_IconrefDragOver(); };
        icon->OnDragDrop = [this](QObject* sender, const QMimeData&, int x, int y) {
            dropTarget_ = sender;
            dropPoint_ = QPoint(x, y);
        };
        m_IMAGE_MapIcons[static_cast<std::size_t>(k)] = icon;
    }
    SHAPE_Main = new TShape(MapContent);
    SHAPE_Main->setObjectName("SHAPE_Main");
    SHAPE_Main->BrushColor = Qt::yellow;
    SHAPE_Main->PenColor = Qt::red;
    SHAPE_Main->PenWidth = 2;
    // The frame covers the selected icon and gets the mouse in its place, so it passes presses,
    // moves and releases to the icon's handlers.
    SHAPE_Main->OnMouseDown = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int x, int y) {
        IMAGE_IconrefMouseDown(sender, x, y);
    };
    SHAPE_Main->OnMouseMove = [this](QObject* sender, controls::ShiftState, int x, int y) {
        IMAGE_IconrefMouseMove(sender, x, y);
    };
    SHAPE_Main->OnMouseUp = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
        IMAGE_IconrefMouseUp(sender);
    };
    SHAPE_Main->OnContextPopup = [this](QObject*, QPoint at) { SHAPE_MainContextPopup(at); };

    auto* right = new QWidget(central);
    right->setFixedWidth(215);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    rightLayout->addWidget(new QLabel("DVR List", right));
    TREEVIEW_Server = new QTreeWidget(right);
    TREEVIEW_Server->setObjectName("TREEVIEW_Server");
    TREEVIEW_Server->setHeaderHidden(true);
    TREEVIEW_Server->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt sends mouse presses of an item view to its viewport but focus events to the view itself,
    // so both are watched.
    TREEVIEW_Server->viewport()->installEventFilter(this);
    TREEVIEW_Server->installEventFilter(this);
    rightLayout->addWidget(TREEVIEW_Server, 1);

    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PANEL_List);
    layout->addWidget(middle, 1);
    layout->addWidget(right);

    STATUSBAR_Status = statusBar();
    STATUSBAR_Status->setObjectName("STATUSBAR_Status");
    for (int i = 0; i < 4; ++i) {
        // Four status fields; the last one stretches over the remaining width and is where
        // WriteStatus puts its text.
        StatusPanels[static_cast<std::size_t>(i)] = new QLabel(STATUSBAR_Status);
        STATUSBAR_Status->addWidget(StatusPanels[static_cast<std::size_t>(i)], i == 3 ? 1 : 0);
    }

    // The handler takes no item from the signal: it compares the tree's current item with the
    // selection it remembers itself.
    connect(TREEVIEW_Map, &QTreeWidget::currentItemChanged, this, [this] { TREEVIEW_MapChange(); });
    connect(TREEVIEW_Map, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click first selects the entry under the mouse, so that the menu, whose items
        // depend on the selected node's type, fits what was clicked. A click on empty space keeps
        // the selection.
        if (QTreeWidgetItem* item = TREEVIEW_Map->itemAt(at)) TREEVIEW_Map->setCurrentItem(item);
        POPUPMENU_RbPopup();
        POPUPMENU_Rb->popup(TREEVIEW_Map->viewport()->mapToGlobal(at));
    });
    connect(SPEEDBUTTON_Add, &QPushButton::clicked, this, [this] { SPEEDBUTTON_AddClick(); });
    connect(SPEEDBUTTON_Edit, &QPushButton::clicked, this, [this] { SPEEDBUTTON_EditClick(); });
    connect(SPEEDBUTTON_Del, &QPushButton::clicked, this, [this] { SPEEDBUTTON_DelClick(); });
}

// Fills a hidden panel with one named image for each icon picture. IconPicture and
// TFORM_DeviceEdit::Setup find them by object name, so a name changed here has to change in both.
void TFORM_Map::BuildTemplates() {
    PANEL_ICONS = new QWidget(MapContent);
    PANEL_ICONS->setObjectName("PANEL_ICONS");
    PANEL_ICONS->hide();
    auto add = [this](const QString& name, const std::string& skin) {
        auto* t = new TImage(PANEL_ICONS);
        t->setObjectName(name);
        t->AutoSize = true;
        t->SetPicture(controls::SkinImage(skin));
    };
    // Type 3 gives IMAGE_Icon3 from "emap/camera_3" and IMAGE_Icon3_Invalid from
    // "emap/camera_3_invalid".
    for (int type = 1; type <= 9; ++type) {
        add(QString("IMAGE_Icon%1").arg(type), "emap/camera_" + std::to_string(type));
        add(QString("IMAGE_Icon%1_Invalid").arg(type), "emap/camera_" + std::to_string(type) + "_invalid");
    }
    add("IMAGE_DI", "emap/di");
    add("IMAGE_DI_Invalid", "emap/di_invalid");
    add("IMAGE_DO", "emap/do");
    add("IMAGE_DO_Invalid", "emap/do_invalid");
}

// Menu items and buttons end in the same click methods, so a check added to one of those methods
// holds for both ways in.
void TFORM_Map::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    LoadProfile1 = file->addAction("&Load");
    Save1 = file->addAction("&Save");
    file->addSeparator();
    Exit1 = file->addAction("&Exit");
    connect(LoadProfile1, &QAction::triggered, this, [this] { LoadProfile1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });

    POPUPMENU_Rb = new QMenu(this);
    POPUPMENU_Rb->setObjectName("POPUPMENU_Rb");
    MenuItemUp = POPUPMENU_Rb->addAction("Up");
    MenuItemDown = POPUPMENU_Rb->addAction("Down");
    POPUPMENU_Rb->addSeparator();
    MenuItemAdd = POPUPMENU_Rb->addAction("Add");
    MenuItemDel = POPUPMENU_Rb->addAction("Del");
    MenuItemEdit = POPUPMENU_Rb->addAction("Edit");
    POPUPMENU_Rb->addSeparator();
    MenuItemExpand = POPUPMENU_Rb->addAction("Expand");
    MenuItemCollapse = POPUPMENU_Rb->addAction("Collapse");
    connect(MenuItemUp, &QAction::triggered, this, [this] { MenuItemUpClick(); });
    connect(MenuItemDown, &QAction::triggered, this, [this] { MenuItemDownClick(); });
    connect(MenuItemAdd, &QAction::triggered, this, [this] { SPEEDBUTTON_AddClick(); });
    connect(MenuItemDel, &QAction::triggered, this, [this] { SPEEDBUTTON_DelClick(); });
    connect(MenuItemEdit, &QAction::triggered, this, [this] { SPEEDBUTTON_EditClick(); });
    connect(MenuItemExpand, &QAction::triggered, this, [this] { MenuItemExpandClick(); });
    connect(MenuItemCollapse, &QAction::triggered, this, [this] { MenuItemCollapseClick(); });

    POPUPMENU_RBIcon = new QMenu(this);
    POPUPMENU_RBIcon->setObjectName("POPUPMENU_RBIcon");
    connect(POPUPMENU_RBIcon->addAction("Del"), &QAction::triggered, this, [this] { SPEEDBUTTON_DelClick(); });
    connect(POPUPMENU_RBIcon->addAction("Edit"), &QAction::triggered, this, [this] { SPEEDBUTTON_EditClick(); });
}

// ---- start-up and profiles ----

void TFORM_Map::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events can come more than once; the flag lets the profile dialog open by itself for the
    // first one only, and not at all when the services do not ask for it.
    if (activated_ || !services_.selectProfileOnActivate) return;
    activated_ = true;
    // The profile dialog opens once the window is on screen.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFORM_Map::FormActivate() {
    showMaximized();
    SelectProfile();
}

// Runs the profile dialog until it is accepted with access level 1, then replaces the window's
// whole content with that profile. Cancelling returns to the profile already open, or ends the
// program if there is none. The third refusal ends the program in either case.
void TFORM_Map::SelectProfile() {
    // Nothing may be edited while the content is exchanged. Each path on which the program goes on
    // enables the window and the list panel again.
    setEnabled(false);
    PANEL_List->setEnabled(false);
    TFORM_Profile dialog(this, m_Config.get());
    int failures = 0;
    for (;;) {
        // The same dialog object serves each round, so the level is reset first; otherwise the
        // result of an earlier round could decide this one.
        dialog.m_AccessLevel = 999;
        dialog.SetLanguage(siLang1.language());
        if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) {
            // The profile name stays empty until a first profile has been accepted, so it tells a
            // start-up from a later change of profile.
            if (!m_ProfileName.empty()) {
                setEnabled(true);
                PANEL_List->setEnabled(true);
                return;
            }
            EndProgram();
            return;
        }
        if (dialog.m_AccessLevel == 1) break;
        cmsmain::ShowMessage(this, siLang1("IDS_NoPermission"), siLang1("IDS_30"));
        if (++failures >= 3) {
            EndProgram();
            return;
        }
    }
    // A top-level label that stands over the window's centre during the load. It is a local
    // variable, so it is gone when the function ends.
    QLabel wait(siLang1.q("IDS_Wait"), nullptr, Qt::Window | Qt::FramelessWindowHint);
    QFont large = wait.font();
    large.setPointSize(20);
    wait.setFont(large);
    wait.setMargin(12);
    wait.adjustSize();
    wait.move(geometry().center() - wait.rect().center());
    wait.show();

    m_RootPath = dialog.m_RootPath;
    m_ProfileName = dialog.m_ProfileName;
    // The old trees, icons and graph must go before the new DVR list and e-map come in;
    // LoadProfileEmap asserts that no graph is left.
    ResetWindow();
    *m_DvrList = m_Config->DVR;
    // The count limits later loops over the DVR slots, so it is held to the size MAX_SERVERS
    // allows.
    m_DvrCount = std::clamp(m_Config->DVR_COUNT, 0, MAX_SERVERS);
    // The device rows have to exist before the e-map is loaded: loading selects the first map
    // entry, and drawing that map marks the placed devices in these rows.
    FillDeviceTree();
    LoadProfileEmap(*m_DvrList, m_DvrCount);
    wait.hide();
    setEnabled(true);
    PANEL_List->setEnabled(true);
    if (m_TREEVIEW_MapSelectedNode) ShowCurrentMap();
}

// An endProgram service, when one is given, takes the place of the program's normal request to
// terminate.
void TFORM_Map::EndProgram() {
    if (services_.endProgram) {
        services_.endProgram();
        return;
    }
    cmsmain::RequestTerminate();
}

// Returns the window to its state without a profile. The remembered selection and the icons'
// entries are cleared along with the trees they point into, and the graph goes after the entries
// that hold its nodes. The save block belongs to the old file and ends with it.
void TFORM_Map::ResetWindow() {
    IMAGE_Map->Clear();
    MapContent->resize(0, 0);
    m_TREEVIEW_MapSelectedNode = nullptr;
    m_IMAGE_MapCurrentIcon = nullptr;
    // Clearing moves the tree's current item; unblocked, TREEVIEW_MapChange would run in the
    // middle of the reset.
    TREEVIEW_Map->blockSignals(true);
    TREEVIEW_Map->clear();
    TREEVIEW_Map->blockSignals(false);
    TREEVIEW_Server->clear();
    for (EditorIcon* icon : m_IMAGE_MapIcons) {
        icon->setGeometry(kParked, kParked, 0, 0);
        icon->setToolTip(QString());
        icon->entry = nullptr;
    }
    ParkShape();
    m_EmapGraph.reset();
    saveBlockedBy_.clear();
}

// Sets the e-map's path, gets a graph and builds the map tree from it. If the profile yields no
// folder the path stays empty: the editor then works on a new graph, saving does nothing and
// closing asks no question.
void TFORM_Map::LoadProfileEmap(const DVR_LIST& dvrs, int count) {
    const std::optional<std::filesystem::path> folder = cms::ProfileFolder(m_RootPath, m_ProfileName);
    m_EmapPath = folder ? *folder / "emap.xml" : std::filesystem::path();
    assert(m_EmapGraph == nullptr);
    std::vector<std::string> uuids;
    for (int i = 0; i < std::clamp(count, 0, MAX_SERVERS); ++i) uuids.push_back(dvrs[static_cast<std::size_t>(i)].UUID);
    LoadCheckedEmap(uuids);
    forms::LoadFromGraph(m_EmapGraph->Root(), nullptr, TREEVIEW_Map, forms::kTreeShowRoot | forms::kTreeShowLinks,
                         false);
    assert(TREEVIEW_Map->topLevelItemCount() != 0);
    QTreeWidgetItem* first = TREEVIEW_Map->topLevelItem(0);
    // The selection signal runs TREEVIEW_MapChange, which draws this entry's map and sets the
    // buttons, so no separate call is needed here.
    TREEVIEW_Map->setCurrentItem(first);
    TREEVIEW_Map->expandRecursively(TREEVIEW_Map->indexFromItem(first));
}

// Leaves a graph in m_EmapGraph whatever happens to the file. A broken file is set aside and a new
// graph takes its place; if setting aside fails, or the file cannot be read, its name goes into
// saveBlockedBy_ and Save1Click refuses to write. With any other result that brings no graph, the
// new one is made without a message.
void TFORM_Map::LoadCheckedEmap(const std::vector<std::string>& uuids) {
    emap::LoadReport report;
    if (!m_EmapPath.empty()) m_EmapGraph = LoadEmapFile(m_EmapPath, uuids, &report);
    if (m_EmapGraph) return;
    const std::string file = m_EmapPath.string();
    // A file that exists and does not load is never silently replaced by the
    // next save.
    if (report.result == emap::LoadResult::kBroken) {
        std::string why;
        if (std::optional<std::filesystem::path> kept = emap::KeepBrokenFile(m_EmapPath, &why)) {
            cmsmain::ShowMessage(this, siLang1.Format("IDS_EmapKept", {file, report.problem, kept->string()}),
                                 siLang1("IDS_30"), cmsmain::Dialogs::Icon::kWarning);
        } else {
            // Editing stays possible, but the file on disk keeps its content until another profile
            // load clears the block.
            saveBlockedBy_ = file;
            cmsmain::ShowMessage(this, siLang1.Format("IDS_EmapNotKept", {file, report.problem, why}),
                                 siLang1("IDS_30"), cmsmain::Dialogs::Icon::kWarning);
        }
    } else if (report.result == emap::LoadResult::kUnreadable) {
        saveBlockedBy_ = file;
        cmsmain::ShowMessage(this, siLang1.Format("IDS_EmapUnreadable", {file, report.problem}), siLang1("IDS_30"),
                             cmsmain::Dialogs::Icon::kWarning);
    }
    m_EmapGraph = std::make_unique<CEmapGraph>(m_ProfileName, quillet::Guid());
}

// ---- the map tree and the shown map ----

CEmapNode* TFORM_Map::EntryNode(const QTreeWidgetItem* entry) const { return forms::TreeItemNode(entry); }

// Entry of the map the picture shows: the selected entry itself if it is a container, else its
// parent. With a camera selected below a map, the result is that map's entry. Null without a
// selection.
QTreeWidgetItem* TFORM_Map::TREEVIEW_MapGetMapNode() const {
    QTreeWidgetItem* selected = m_TREEVIEW_MapSelectedNode;
    const CEmapNode* node = EntryNode(selected);
    if (!node) return nullptr;
    return node->IsContainer() ? selected : selected->parent();
}

// Node of the shown map. It can be the root, which has no picture, so code that places devices
// tests the type as well.
CEmapNodeContainer* TFORM_Map::ShownMap() const {
    CEmapNode* node = EntryNode(TREEVIEW_MapGetMapNode());
    return node && node->IsContainer() ? static_cast<CEmapNodeContainer*>(node) : nullptr;
}

// Follows the tree's current item. The picture is redrawn only if the shown map changes: going
// from one camera to another on the same map moves the frame and updates buttons and status,
// nothing more.
void TFORM_Map::TREEVIEW_MapChange() {
    QTreeWidgetItem* selected = TREEVIEW_Map->currentItem();
    if (selected == m_TREEVIEW_MapSelectedNode) return;
    // Must be read before the next line, since TREEVIEW_MapGetMapNode works from the member that
    // is about to change.
    const QTreeWidgetItem* oldMap = TREEVIEW_MapGetMapNode();
    m_TREEVIEW_MapSelectedNode = selected;
    const CEmapNode* node = EntryNode(selected);
    if (!node) return;
    if (TREEVIEW_MapGetMapNode() != oldMap) ShowCurrentMap();
    SetButtons(node->GetType());
    if (node->IsContainer()) {
        ParkShape();
        m_IMAGE_MapCurrentIcon = nullptr;
    } else {
        // Each icon carries the tree entry it was drawn for, so this search depends on
        // DrawMapIcons having run for the shown map; that is why the redraw stands above.
        for (EditorIcon* icon : m_IMAGE_MapIcons) {
            if (icon->entry != selected) continue;
            m_IMAGE_MapCurrentIcon = icon;
            SHAPE_Main->setGeometry(icon->geometry());
            SHAPE_Main->setToolTip(icon->toolTip());
            break;
        }
    }
    ShowNodeStatus();
}

void TFORM_Map::SetButtons(EmapNodeType type) {
    const quillet::Commands c = quillet::CommandsFor(type);
    SPEEDBUTTON_Add->setEnabled(c.addButton);
    SPEEDBUTTON_Del->setEnabled(c.delEditButtons);
    SPEEDBUTTON_Edit->setEnabled(c.delEditButtons);
}

// A parked frame means that no icon is selected; it leaves nothing on the view to press.
void TFORM_Map::ParkShape() {
    SHAPE_Main->setGeometry(kParked, kParked, 1, 1);
    SHAPE_Main->setToolTip(QString());
}

// Redraws picture, icons, device marks, preview and information text from the graph. It needs a
// selected entry, so callers that may have none test for it first.
void TFORM_Map::ShowCurrentMap() {
    QTreeWidgetItem* mapEntry = TREEVIEW_MapGetMapNode();
    assert(mapEntry != nullptr && "ImageNode != NULL");
    const CEmapNode* map = EntryNode(mapEntry);
    const QImage picture = Decoded(map);
    IMAGE_Map->SetPicture(picture);
    IMAGE_Map->resize(picture.size());
    // The root and a map whose picture does not decode give a size of 0 x 0, which empties the
    // scroll area.
    MapContent->resize(picture.size());
    // Comes after the picture is set, because icon positions are fitted to the size of the picture
    // in IMAGE_Map.
    DrawMapIcons();
    MarkPlacedDevices();
    IMAGE_Preview->SetPicture(picture);
    const quillet::Fit fit = quillet::FitPreview(picture.width(), picture.height());
    // A fit without a width leaves the preview at its last geometry.
    if (fit.width > 0) IMAGE_Preview->setGeometry(fit.left, fit.top, fit.width, fit.height);
    MEMO_Info->setPlainText(QString::fromStdString(
        siLang1.Format("IDS_0", {map->Name(), picture.width(), picture.height(), siLang1("IDS_88")})));
}

// Chooses the template for a node by name: an invalid camera of type 4 uses IMAGE_Icon4_Invalid. A
// link borrows the door's picture, and a container gives a null picture.
QImage TFORM_Map::IconPicture(const CEmapNode& node) const {
    const bool invalid = node.Invalid();
    QString name;
    switch (node.GetType()) {
        case TYPE_CAM: {
            int type = 1;
            node.GetCamType(&type);
            // A type no template shows (a hand-made file) draws as type 1.
            if (type < 1 || type > 9) type = 1;
            name = QString("IMAGE_Icon%1%2").arg(type).arg(invalid ? "_Invalid" : "");
            break;
        }
        case TYPE_DI: name = invalid ? "IMAGE_DI_Invalid" : "IMAGE_DI"; break;
        case TYPE_DO: name = invalid ? "IMAGE_DO_Invalid" : "IMAGE_DO"; break;
        case TYPE_LINK: return IMAGE_Door->Picture();
        default: return {};
    }
    const auto* t = findChild<TImage*>(name);
    return t ? t->Picture() : QImage();
}

// Deals the pool icons out to the leaves of the shown map. Sub-maps take none: with the children
// map, camera, link, camera the pool icons 0, 1 and 2 are used and the rest are parked. It runs
// after each change to the children, because an icon's link to its entry holds only for the order
// it was drawn in.
void TFORM_Map::DrawMapIcons() {
    if (!m_TREEVIEW_MapSelectedNode) return;
    QTreeWidgetItem* mapEntry = TREEVIEW_MapGetMapNode();
    const QSize picture = IMAGE_Map->Picture().size();
    std::size_t k = 0;
    for (int i = 0; mapEntry && i < mapEntry->childCount(); ++i) {
        QTreeWidgetItem* entry = mapEntry->child(i);
        const CEmapNode* node = EntryNode(entry);
        if (!node || node->IsContainer()) continue;
        // Once the pool is used up, further leaves stay in the tree and the graph but get no icon.
        if (k == m_IMAGE_MapIcons.size()) break;
        EditorIcon* icon = m_IMAGE_MapIcons[k++];
        const auto& leaf = static_cast<const CEmapNodeEnd&>(*node);
        icon->SetPicture(IconPicture(*node));
        // Read after SetPicture, as the size depends on the node's type and state.
        const QSize size = icon->Picture().size();
        // A node beyond the picture keeps its position and is drawn inside.
        icon->setGeometry(quillet::DrawnPosition(leaf.PosX(), picture.width(), size.width()),
                          quillet::DrawnPosition(leaf.PosY(), picture.height(), size.height()), size.width(),
                          size.height());
        icon->setToolTip(QString::fromStdString(node->Name()));
        icon->entry = entry;
    }
    // Unused icons lose their entry as well as their place; a pointer left over from the last map
    // could refer to an entry that is gone.
    for (; k < m_IMAGE_MapIcons.size(); ++k) {
        EditorIcon* icon = m_IMAGE_MapIcons[k];
        icon->setGeometry(kParked, kParked, 0, 0);
        icon->setToolTip(QString());
        icon->entry = nullptr;
    }
}

// Slot of the DVR with this UUID, or -1. An empty UUID matches nothing, so a device without one is
// not tied to the first slot that has none either.
int TFORM_Map::FindDvrByUuid(const std::string& uuid) const {
    if (uuid.empty()) return -1;
    for (int i = 0; i < m_DvrCount; ++i) {
        if ((*m_DvrList)[static_cast<std::size_t>(i)].UUID == uuid) return i;
    }
    return -1;
}

void TFORM_Map::WriteStatus(const std::string& text) { StatusPanels[3]->setText(QString::fromStdString(text)); }

// Describes the selected node in the status bar: nothing for a container, the target for a link,
// DVR and device for the others.
void TFORM_Map::ShowNodeStatus() {
    const CEmapNode* node = EntryNode(m_TREEVIEW_MapSelectedNode);
    if (!node || node->IsContainer()) {
        WriteStatus({});
        return;
    }
    if (node->GetType() == TYPE_LINK) {
        // A link holds only its target's UUID, so the name is looked up anew and a renamed target
        // shows its present name. An unknown UUID gives the "not set" text.
        const CEmapNode* target =
            m_EmapGraph->FindNodeByUuid(static_cast<const CEmapNodeLink*>(node)->LinkMap().c_str());
        WriteStatus(siLang1.Format("IDS_4", {node->Name(), target ? target->Name() : siLang1("IDS_5")}));
        return;
    }
    const auto& leaf = static_cast<const CEmapNodeEnd&>(*node);
    const int dvr = FindDvrByUuid(leaf.DvrUuid());
    // The node names a DVR that the open profile does not have.
    if (dvr < 0) {
        WriteStatus(siLang1("IDS_29"));
        return;
    }
    const DVR_CONFIG& slot = (*m_DvrList)[static_cast<std::size_t>(dvr)];
    const int number = leaf.DeviceNo();
    switch (node->GetType()) {
        case TYPE_CAM:
            // The device number is checked before it indexes ALIAS_NAME; outside 0 .. kMaxChannels
            // - 1 the camera's name is left empty.
            WriteStatus(siLang1.Format(
                "IDS_6", {slot.NAME, number >= 0 && number < cms::kMaxChannels ? slot.ALIAS_NAME[std::size_t(number)] : ""}));
            break;
        // Device numbers count from 0 in the graph and from 1 on screen: number 0 is shown as 1.
        case TYPE_DI: WriteStatus(siLang1.Format("IDS_7", {slot.NAME, std::to_string(number + 1)})); break;
        default: WriteStatus(siLang1.Format("IDS_8", {slot.NAME, std::to_string(number + 1)})); break;
    }
}

// ---- moving icons ----

void TFORM_Map::IMAGE_IconrefMouseDown(QObject* sender, int x, int y) {
    if (auto* icon = qobject_cast<EditorIcon*>(sender)) m_IMAGE_MapCurrentIcon = icon;
    // A press on the frame keeps the icon it frames; the frame is parked
    // off the view whenever there is none.
    if (!m_IMAGE_MapCurrentIcon || !m_IMAGE_MapCurrentIcon->entry) return;
    SHAPE_Main->setGeometry(m_IMAGE_MapCurrentIcon->geometry());
    SHAPE_Main->setToolTip(m_IMAGE_MapCurrentIcon->toolTip());
    m_Dragging = true;
    // The grab point inside the pressed icon or frame; IMAGE_IconrefMouseMove measures the
    // movement from it.
    m_DragStartX = x;
    m_DragStartY = y;
    // Taking the focus turns the frame cyan through eventFilter.
    SCROLLBOX_Map->setFocus();
    // If the entry was not selected yet, this runs TREEVIEW_MapChange. The map stays the same, so
    // the icons are not dealt out again under the running drag.
    TREEVIEW_Map->setCurrentItem(m_IMAGE_MapCurrentIcon->entry);
    ShowNodeStatus();
}

// Moves the held icon by the distance between the mouse and the grab point. An icon at x 250 with
// the view scrolled by 100 is passed as 150; grabbed at 5 with the mouse now at 12, it is to move
// by 7. The scroll offset is added back to the result, since the icon lives in the scrolled
// content.
void TFORM_Map::IMAGE_IconrefMouseMove(QObject*, int x, int y) {
    if (!m_Dragging || !m_IMAGE_MapCurrentIcon) return;
    EditorIcon* icon = m_IMAGE_MapCurrentIcon;
    const int scrollX = SCROLLBOX_Map->horizontalScrollBar()->value();
    const int scrollY = SCROLLBOX_Map->verticalScrollBar()->value();
    const QSize view = SCROLLBOX_Map->viewport()->size();
    const QSize picture = IMAGE_Map->Picture().size();
    const int left = quillet::ClampIconMove(icon->x() - scrollX, x - m_DragStartX, picture.width(), icon->width(),
                                            scrollX, view.width());
    const int top = quillet::ClampIconMove(icon->y() - scrollY, y - m_DragStartY, picture.height(), icon->height(),
                                           scrollY, view.height());
    icon->move(left + scrollX, top + scrollY);
    // The frame moves in step with the icon. As the pressed control travels along, the next event
    // measures from its new place and the shifts do not add up.
    SHAPE_Main->setGeometry(icon->geometry());
}

// Used when the picture itself gets the mouse during a move: the icon is centred on the mouse, so
// at x 200 an icon 26 wide has its left edge at 187, with the picture at 0.
void TFORM_Map::IMAGE_MapMouseMove(int x, int y) {
    if (!m_Dragging || !m_IMAGE_MapCurrentIcon) return;
    EditorIcon* icon = m_IMAGE_MapCurrentIcon;
    icon->move(x + IMAGE_Map->x() - icon->width() / 2, y + IMAGE_Map->y() - icon->height() / 2);
    SHAPE_Main->setGeometry(icon->geometry());
}

void TFORM_Map::IMAGE_IconrefMouseUp(QObject*) { IMAGE_MapMouseUp(); }

// Ends a move and writes the position to the graph. Until then only the icon's control has moved
// and the node keeps its old place.
void TFORM_Map::IMAGE_MapMouseUp() {
    if (!m_Dragging) return;
    m_Dragging = false;
    CEmapNode* node = EntryNode(m_TREEVIEW_MapSelectedNode);
    if (!m_IMAGE_MapCurrentIcon || !node) return;
    const int scrollX = SCROLLBOX_Map->horizontalScrollBar()->value();
    const int scrollY = SCROLLBOX_Map->verticalScrollBar()->value();
    const int left = m_IMAGE_MapCurrentIcon->x() - scrollX;
    const int top = m_IMAGE_MapCurrentIcon->y() - scrollY;
    if (left >= 0 && top >= 0) {
        // Picture coordinates: independent of scrolling.
        node->SetPos(left + scrollX, top + scrollY);
        MarkPlacedDevices();
    }
}

// An icon accepts a drop only while there is a current icon. Starting a device drag clears it, so
// devices can land on the picture but not on an icon.
bool TFORM_Map::IMAGE_IconrefDragOver() const { return m_IMAGE_MapCurrentIcon != nullptr; }

// The root has no picture, so nothing can be placed on it.
bool TFORM_Map::IMAGE_MapDragOver() const {
    const CEmapNodeContainer* map = ShownMap();
    return map && map->GetType() != TYPE_ROOT;
}

// The frame's colour tells whether the map view has the keyboard focus: cyan with it, red without.
void TFORM_Map::SCROLLBOX_MapEnter() { SHAPE_Main->SetPenColor(Qt::cyan); }

void TFORM_Map::SCROLLBOX_MapExit() { SHAPE_Main->SetPenColor(Qt::red); }

void TFORM_Map::SHAPE_MainContextPopup(QPoint) { POPUPMENU_RBIcon->popup(QCursor::pos()); }

// Fits the frame to the current icon after a redraw, which may have changed its size, place or
// tool tip. An icon without an entry stands for nothing, so the frame is parked then.
void TFORM_Map::FollowCurrentIcon() {
    if (m_IMAGE_MapCurrentIcon && m_IMAGE_MapCurrentIcon->entry) {
        SHAPE_Main->setGeometry(m_IMAGE_MapCurrentIcon->geometry());
        SHAPE_Main->setToolTip(m_IMAGE_MapCurrentIcon->toolTip());
    } else {
        ParkShape();
    }
}

// Watches the map view and the device tree. It consumes just one kind of event, a left press on a
// device row; the rest goes on to its usual receiver.
bool TFORM_Map::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SCROLLBOX_Map) {
        if (event->type() == QEvent::FocusIn) SCROLLBOX_MapEnter();
        if (event->type() == QEvent::FocusOut) SCROLLBOX_MapExit();
    } else if (watched == TREEVIEW_Server && event->type() == QEvent::FocusOut) {
        TREEVIEW_ServerExit();
    } else if (watched == TREEVIEW_Server->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = TREEVIEW_Server->itemAt(mouse->position().toPoint());
        // Depth 2 limits this to device rows. Presses on a DVR or a group stay with the tree,
        // which opens and closes them.
        if (mouse->button() == Qt::LeftButton && item && Depth(item) == 2) {
            // The tree does not see this press, so the row has to be made current by hand; the
            // drag methods read it from currentItem.
            TREEVIEW_Server->setCurrentItem(item);
            TREEVIEW_ServerMouseDown(item);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- the device tree ----

void TFORM_Map::FillDeviceTree() {
    TREEVIEW_Server->clear();
    // One top-level row for each slot, in slot order. Other methods take a row's index as its slot
    // number, so no row may be left out or sorted elsewhere.
    for (int slot = 0; slot < m_DvrCount; ++slot) {
        const DVR_CONFIG& dvr = (*m_DvrList)[static_cast<std::size_t>(slot)];
        auto* entry = new QTreeWidgetItem(TREEVIEW_Server,
                                          QStringList(QString::fromStdString(quillet::DvrEntryText(slot, dvr.NAME))));
        AddDeviceGroups(entry, slot);
    }
}

// Creates the three groups even when a group has no devices, because a group's position below the
// DVR is read back as its kind.
void TFORM_Map::AddDeviceGroups(QTreeWidgetItem* dvrEntry, int slot) {
    const DVR_CONFIG& dvr = (*m_DvrList)[static_cast<std::size_t>(slot)];
    const int counts[3] = {Bounded(dvr.CAM_COUNT), Bounded(dvr.DI_COUNT), Bounded(dvr.DO_COUNT)};
    for (int group = 0; group < 3; ++group) {
        auto* groupEntry = new QTreeWidgetItem(dvrEntry, QStringList(kGroupText[group]));
        forms::SetTreeItem(groupEntry, nullptr, kGroupImage[group]);
        for (int i = 0; i < counts[group]; ++i) {
            // A camera is listed by its alias, inputs and outputs by number from 1: the second
            // input reads DI2.
            const std::string text =
                group == 0 ? dvr.ALIAS_NAME[static_cast<std::size_t>(i)] : kGroupText[group] + std::to_string(i + 1);
            auto* device = new QTreeWidgetItem(groupEntry, QStringList(QString::fromStdString(text)));
            forms::SetTreeItem(device, nullptr, kDeviceImage[group]);
        }
    }
}

QTreeWidgetItem* TFORM_Map::DeviceEntry(int slot, int group, int index) const {
    QTreeWidgetItem* dvr = TREEVIEW_Server->topLevelItem(slot);
    QTreeWidgetItem* groupEntry = dvr ? dvr->child(group) : nullptr;
    return groupEntry ? groupEntry->child(index) : nullptr;
}

// Gives each device row the node that stands for it on the shown map, or null if it has none
// there. Since the rows are marked for one map at a time, a device can be placed on several maps.
// It also removes pointers to deleted nodes, so it has to run again after a deletion.
void TFORM_Map::MarkPlacedDevices() {
    const CEmapNodeContainer* map = ShownMap();
    const EmapChildList* children = map ? map->Children() : nullptr;
    const bool onMap = children && map->GetType() == TYPE_MAP;
    for (int slot = 0; slot < TREEVIEW_Server->topLevelItemCount(); ++slot) {
        const std::string& uuid = (*m_DvrList)[static_cast<std::size_t>(slot)].UUID;
        QTreeWidgetItem* dvr = TREEVIEW_Server->topLevelItem(slot);
        for (int group = 0; group < dvr->childCount() && group < 3; ++group) {
            QTreeWidgetItem* groupEntry = dvr->child(group);
            for (int index = 0; index < groupEntry->childCount(); ++index) {
                CEmapNode* placed = nullptr;
                // While the root is shown an empty list is searched, and so each device counts as
                // free.
                for (CEmapNode* child : onMap ? *children : EmapChildList{}) {
                    if (child->GetType() != kGroupType[group]) continue;
                    const auto& leaf = static_cast<const CEmapNodeEnd&>(*child);
                    // Device number and DVR UUID identify the device, not its name, so renaming a
                    // node does not break the match.
                    if (leaf.DeviceNo() == index && leaf.DvrUuid() == uuid) {
                        placed = child;
                        break;
                    }
                }
                forms::SetTreeItem(groupEntry->child(index), placed,
                                   placed ? kPlacedImage[group] : kFreeImage[group]);
            }
        }
    }
}

int TFORM_Map::CountIconsOnShownMap() const {
    const CEmapNodeContainer* map = ShownMap();
    return map ? quillet::CountIconNodes(map->Children()) : 0;
}

// A press on a device already on the shown map selects its entry, and with it its icon. A press on
// a free device drops the icon selection, selects the map itself and starts a drag.
void TFORM_Map::TREEVIEW_ServerMouseDown(QTreeWidgetItem* entry) {
    // The drag runs an event loop of its own in which another press can arrive; the flag turns it
    // away.
    if (serverMouseDown_) return;
    serverMouseDown_ = true;
    struct Reset {
        bool& flag;
        // Clears the flag on each way out of the function, the early returns included.
        ~Reset() { flag = false; }
    } reset{serverMouseDown_};
    if (!m_TREEVIEW_MapSelectedNode || TREEVIEW_Server->topLevelItemCount() == 0 ||
        TREEVIEW_Map->topLevelItemCount() == 0 || !entry || Depth(entry) != 2) {
        return;
    }
    if (CEmapNode* placed = EntryNode(entry)) {
        QTreeWidgetItem* mapEntry = TREEVIEW_MapGetMapNode();
        for (int i = 0; mapEntry && i < mapEntry->childCount(); ++i) {
            // The selection signal leads to TREEVIEW_MapChange, which puts the frame on the
            // device's icon.
            if (EntryNode(mapEntry->child(i)) == placed) TREEVIEW_Map->setCurrentItem(mapEntry->child(i));
        }
        return;
    }
    ParkShape();
    m_IMAGE_MapCurrentIcon = nullptr;
    if (QTreeWidgetItem* mapEntry = TREEVIEW_MapGetMapNode()) TREEVIEW_Map->setCurrentItem(mapEntry);
    ShowNodeStatus();
    StartDeviceDrag(entry);
}

bool TFORM_Map::TREEVIEW_ServerStartDrag() {
    QTreeWidgetItem* entry = TREEVIEW_Server->currentItem();
    if (TREEVIEW_Server->topLevelItemCount() == 0 || !entry || Depth(entry) != 2) return false;
    // The limit is tested before the drag starts, so the user is told before aiming at a place.
    if (CountIconsOnShownMap() >= quillet::kMaxIcons) {
        cmsmain::ShowMessage(this, siLang1("IDS_14"), siLang1("IDS_30"));
        return false;
    }
    // From here only the picture takes the drop.
    m_IMAGE_MapCurrentIcon = nullptr;
    return true;
}

// The data holds slot, group and index, such as "2 0 1" for the second camera of the third DVR.
// The drop does not read it back: the MIME type decides whether the picture accepts it, and
// TREEVIEW_ServerEndDrag works from the tree's current row.
void TFORM_Map::StartDeviceDrag(QTreeWidgetItem* entry) {
    if (!TREEVIEW_ServerStartDrag()) return;
    QTreeWidgetItem* group = entry->parent();
    const int slot = TREEVIEW_Server->indexOfTopLevelItem(group->parent());
    const QByteArray data = QString("%1 %2 %3")
                                .arg(slot)
                                .arg(group->parent()->indexOfChild(group))
                                .arg(group->indexOfChild(entry))
                                .toUtf8();
    RunDrag(quillet::kDeviceMime, data, forms::EmapImageIcon(forms::TreeItemImage(entry)).pixmap(16).toImage(),
            [this](QObject* target, int x, int y) { TREEVIEW_ServerEndDrag(target, x, y); });
}

// Runs one drag to its end and then queues endDrag with the receiver and the drop point. The
// OnDragDrop handlers fill in both while exec is running.
void TFORM_Map::RunDrag(const char* mime, const QByteArray& data, const QImage& picture,
                        const std::function<void(QObject*, int, int)>& endDrag) {
    // Cleared first, so that a drag given up or dropped elsewhere ends with a null target and not
    // with that of the last drag.
    dropTarget_ = nullptr;
    auto* drag = new QDrag(this);
    auto* content = new QMimeData;
    content->setData(mime, data);
    // The drag object takes ownership of the data, so only the drag has to be disposed of.
    drag->setMimeData(content);
    if (!picture.isNull()) drag->setPixmap(QPixmap::fromImage(picture));
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
    // What the drop asks for (a dialog) comes after the press that started
    // the drag is handled, from a call dropped if the window goes first.
    const QPointer<QObject> target = dropTarget_;
    const QPoint at = dropPoint_;
    dropTarget_ = nullptr;
    // The call is queued after a failed drag too; both handlers return at once on a null target.
    QMetaObject::invokeMethod(
        this, [endDrag, target, at] { endDrag(target.data(), at.x(), at.y()); }, Qt::QueuedConnection);
}

// Turns a device dropped on the shown map into a node: find the drop point, ask for name and icon,
// then add the node to the graph and an entry to the map tree. Leaving at any check before the
// dialog changes nothing.
void TFORM_Map::TREEVIEW_ServerEndDrag(QObject* target, int x, int y) {
    QTreeWidgetItem* entry = TREEVIEW_Server->currentItem();
    CEmapNodeContainer* map = ShownMap();
    if (!target || !entry || Depth(entry) != 2 || !map || map->GetType() != TYPE_MAP) return;
    // A drop point on an icon counts in the picture's coordinates.
    if (auto* icon = qobject_cast<EditorIcon*>(target)) {
        // The point is relative to the icon: a drop at 10 on an icon whose left edge is 120 counts
        // as x 130.
        x += icon->x();
        y += icon->y();
    }
    const QSize picture = IMAGE_Map->Picture().size();
    // Valid points run from 0 to width - 1 and height - 1. A picture that is null has no valid
    // point, so nothing can be placed on it.
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return;
    QTreeWidgetItem* groupEntry = entry->parent();
    const int slot = TREEVIEW_Server->indexOfTopLevelItem(groupEntry->parent());
    const int group = groupEntry->parent()->indexOfChild(groupEntry);
    const int index = groupEntry->indexOfChild(entry);
    const DVR_CONFIG& dvr = (*m_DvrList)[static_cast<std::size_t>(slot)];
    const std::string uuid = quillet::Guid();
    // Suggested name: a camera's alias, or for the input at index 2 the text DI3.
    const std::string proposed = group == 0 ? dvr.ALIAS_NAME[static_cast<std::size_t>(index)]
                                            : std::string(kGroupText[group]) + std::to_string(index + 1);
    // Across the dialog the window may go and the tree may be filled
    // again: nothing is kept but the window and the entry's place.
    const QPointer<TFORM_Map> self(this);
    cmsmain::OwnedDialog<TFORM_DeviceEdit> dialog(this);
    dialog->SetLanguage(siLang1.language());
    // Icon type 1 is preselected; the dialog uses it for cameras only. The map passed is the one
    // whose children the name is checked against.
    dialog->Setup(this, m_EmapGraph.get(), 1, proposed, group, map);
    const bool accepted = cmsmain::CurrentDialogs().Exec(*dialog) == QDialog::Accepted;
    if (!self) return;
    // The old row pointer may be stale by now, so the row is fetched again by its place and may be
    // null.
    entry = DeviceEntryAt(slot, group, index);
    // The node is created only if the map on show is still the one the drop was aimed at.
    if (accepted && dialog && entry && map == ShownMap()) {
        std::string name = dialog->GetName();
        if (name.empty()) name = entry->text(0).toStdString();
        const TFORM_DeviceEdit::Icon icon = dialog->GetIcon();
        x = quillet::ClampToPicture(x, picture.width(), icon.width);
        y = quillet::ClampToPicture(y, picture.height(), icon.height);
        CEmapNode* node = nullptr;
        if (group == 0) {
            // The node keeps the row's index, counted from 0, and the DVR's UUID;
            // MarkPlacedDevices finds the device by these two.
            node = new CEmapNodeCam(index, x, y, dvr.UUID, name, uuid, emap::kLeafPictureUuid, icon.type, 0);
        } else if (group == 1) {
            node = new CEmapNodeDI(index, x, y, dvr.UUID, name, uuid, emap::kLeafPictureUuid, 0);
        } else {
            node = new CEmapNodeDO(index, x, y, dvr.UUID, name, uuid, emap::kLeafPictureUuid, 0);
        }
        // From here the graph holds the node and deletes it in RemoveNode; both tree entries below
        // just refer to it.
        m_EmapGraph->AddNode(map, node);
        auto* mapEntry = new QTreeWidgetItem(TREEVIEW_MapGetMapNode(), QStringList(QString::fromStdString(name)));
        forms::SetTreeItem(mapEntry, node, forms::EmapNodeImage(*node));
        forms::SetTreeItem(entry, node, kPlacedImage[group]);
    }
    DrawMapIcons();
    MarkPlacedDevices();
}

// Finds a device row by its place in the tree, or null if one of the three steps no longer exists.
// Unlike a kept pointer, the place survives a refill of the tree.
QTreeWidgetItem* TFORM_Map::DeviceEntryAt(int slot, int group, int index) const {
    QTreeWidgetItem* dvr = TREEVIEW_Server->topLevelItem(slot);
    QTreeWidgetItem* kind = dvr ? dvr->child(group) : nullptr;
    return kind ? kind->child(index) : nullptr;
}

// Takes away the highlight only: the current row remains, and TREEVIEW_ServerEndDrag still needs
// it.
void TFORM_Map::TREEVIEW_ServerExit() { TREEVIEW_Server->clearSelection(); }

// ---- the door ----

void TFORM_Map::IMAGE_DoorMouseMove() { IMAGE_Door->setToolTip(siLang1.q("IDS_28")); }

bool TFORM_Map::IMAGE_DoorStartDrag() {
    if (forms::TreeItemsInOrder(TREEVIEW_Map).size() <= 1) {
        cmsmain::ShowMessage(this, siLang1("IDS_18"), siLang1("IDS_30"));
    }
    if (CountIconsOnShownMap() >= quillet::kMaxIcons) {
        cmsmain::ShowMessage(this, siLang1("IDS_14"), siLang1("IDS_30"));
        return false;
    }
    return true;
}

void TFORM_Map::StartDoorDrag() {
    if (!IMAGE_DoorStartDrag()) return;
    // The text "door" is not read back; the MIME type alone tells the picture what is coming.
    RunDrag(quillet::kDoorMime, "door", IMAGE_Door->Picture(),
            [this](QObject* target, int x, int y) { IMAGE_DoorEndDrag(target, x, y); });
}

// Completes a door drag: with at least two maps in the graph the link dialog follows, otherwise a
// message, because a link needs another map to lead to.
void TFORM_Map::IMAGE_DoorEndDrag(QObject* target, int x, int y) {
    if (!target) return;
    // A door dropped on an icon lands where it was dropped on the picture.
    if (auto* icon = qobject_cast<EditorIcon*>(target)) {
        x += icon->x();
        y += icon->y();
    }
    if (quillet::CountMaps(m_EmapGraph->Root()->GetChildList()) >= 2) {
        Select_LinkMap(1, x, y);
    } else {
        cmsmain::ShowMessage(this, siLang1("IDS_18"), siLang1("IDS_10"));
    }
    // Gives a link just added its icon.
    DrawMapIcons();
}

// Asks for a link's name and target. Status 0 changes the selected link and ignores x and y;
// status 1 adds a new link to the shown map at that point.
void TFORM_Map::Select_LinkMap(int status, int x, int y) {
    CEmapNodeContainer* map = ShownMap();
    if (!map) return;
    // Null for a new link, so the dialog starts without one to show.
    CEmapNode* link = status == 0 ? EntryNode(m_TREEVIEW_MapSelectedNode) : nullptr;
    const QPointer<TFORM_Map> self(this);
    cmsmain::OwnedDialog<TFORM_SelectMap> dialog(this, link, map, m_EmapGraph.get());
    dialog->SetLanguage(siLang1.language());
    if (cmsmain::CurrentDialogs().Exec(*dialog) != QDialog::Accepted || !self || !dialog) return;
    const std::string name = dialog->GetName();
    const std::string target = dialog->GetTargetUuid();
    // The entry is looked up again: the tree may have been filled anew.
    if (status == 0 && link && EntryNode(m_TREEVIEW_MapSelectedNode) == link) {
        link->SetLinkMap(target.c_str());
        link->SetName(name.c_str());
        // The text is taken from the node after the change, so the tree shows the name the node
        // really has.
        m_TREEVIEW_MapSelectedNode->setText(0, QString::fromStdString(link->Name()));
    } else if (status == 1) {
        const QSize picture = IMAGE_Map->Picture().size();
        const QSize door = IMAGE_Door->Picture().size();
        // The drop point is fitted to the picture by the size of the door, the picture that
        // IconPicture draws for a link.
        auto* node = new CEmapNodeLink(target, 0, quillet::ClampToPicture(x, picture.width(), door.width()),
                                       quillet::ClampToPicture(y, picture.height(), door.height()), "", name,
                                       quillet::Guid(), emap::kLeafPictureUuid, 0);
        m_EmapGraph->AddNode(map, node);
        auto* entry = new QTreeWidgetItem(TREEVIEW_MapGetMapNode(), QStringList(QString::fromStdString(name)));
        forms::SetTreeItem(entry, node, forms::kImageLink);
    } else {
        qCDebug(lcQuillet, "Select_LinkMap (): Occur fail, enum LinkStatus out of range");
    }
}

// ---- editing ----

void TFORM_Map::POPUPMENU_RbPopup() {
    // Shows the commands that suit the selected node. It has to run before the menu pops up, since
    // nothing else sets these items.
    const CEmapNode* node = EntryNode(m_TREEVIEW_MapSelectedNode);
    if (!node) return;
    if (node->GetType() < TYPE_ROOT || node->GetType() > TYPE_LINK) {
        qCDebug(lcQuillet, "POPUPMENU_RbPopup(): Occur Fail, EmapNodeType out of range");
        return;
    }
    const quillet::Commands c = quillet::CommandsFor(node->GetType());
    // The items go in two sets: moving, deleting and editing together, adding and opening or
    // closing together.
    for (QAction* a : {MenuItemUp, MenuItemDown, MenuItemDel, MenuItemEdit}) a->setVisible(c.upDownDelEdit);
    for (QAction* a : {MenuItemAdd, MenuItemExpand, MenuItemCollapse}) a->setVisible(c.addExpandCollapse);
}

// Gets the bytes to be stored as a map's picture. No value means that the user has already been
// told why, so callers just skip the picture and show no second message.
std::optional<std::vector<unsigned char>> TFORM_Map::PictureBytesOf(const std::filesystem::path& file,
                                                                     bool replacing) {
    // Replacing a picture takes ".bmp" and ".jpg" only.
    std::string ext = file.extension().string();
    // Lower case lets "PLAN.JPG" pass as ".jpg". The parameter is unsigned char because tolower is
    // undefined for negative values, which a plain char can have outside ASCII.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (replacing && ext != ".bmp" && ext != ".jpg") {
        cmsmain::ShowMessage(this, siLang1("IDS_26"), siLang1("IDS_25"));
        return std::nullopt;
    }
    std::string problem;
    std::optional<std::vector<unsigned char>> bytes = quillet::MapPictureBytes(file, &problem);
    if (!bytes) cmsmain::ShowMessage(this, problem, siLang1("IDS_30"), cmsmain::Dialogs::Icon::kError);
    return bytes;
}

// Adds a map below the selected container, which may be the root or another map, so maps can be
// nested. A leaf cannot take one.
void TFORM_Map::SPEEDBUTTON_AddClick() {
    QTreeWidgetItem* selected = m_TREEVIEW_MapSelectedNode;
    CEmapNode* parent = EntryNode(selected);
    if (!parent || !parent->IsContainer()) return;
    assert(TREEVIEW_MapGetMapNode() == m_TREEVIEW_MapSelectedNode);
    auto* container = static_cast<CEmapNodeContainer*>(parent);
    TFORM_LoadPictureDialog dialog(this, container, m_EmapGraph.get());
    if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) return;
    std::optional<std::vector<unsigned char>> bytes = PictureBytesOf(dialog.FileName(), false);
    // Node and entry are made after this point, so a file that cannot be used leaves graph and
    // tree as they were.
    if (!bytes) return;
    const std::string pictureUuid = quillet::Guid();
    const std::string nodeUuid = quillet::Guid();
    auto* map = new CEmapNodeMap(dialog.MapName(), nodeUuid, pictureUuid, bytes->data(), static_cast<int>(bytes->size()),
                                 0);
    auto* entry = new QTreeWidgetItem(selected, QStringList(QString::fromStdString(map->Name())));
    forms::SetTreeItem(entry, map, forms::kImageMap);
    m_EmapGraph->AddNode(container, map);
    // The selection stays on the parent. The new map appears as a tree entry only, because
    // containers get no icon on the picture.
    ShowCurrentMap();
}

// Opens the dialog that fits the selected node's type and copies accepted values into the node.
// The tree text follows from the node afterwards.
void TFORM_Map::SPEEDBUTTON_EditClick() {
    QTreeWidgetItem* selected = m_TREEVIEW_MapSelectedNode;
    CEmapNode* node = EntryNode(selected);
    if (!node) return;
    switch (node->GetType()) {
        case TYPE_MAP: {
            const QImage current = Decoded(node);
            TFORM_LoadPictureDialog dialog(this, node->GetParent(), m_EmapGraph.get());
            dialog.SetLanguage(siLang1.language());
            dialog.SetPicture(current);
            dialog.EDIT_MapName->setText(selected->text(0));
            // Lets the user press OK with the name unchanged, though this map already uses it.
            dialog.m_StartName = selected->text(0).toStdString();
            dialog.MEMO_Info->setPlainText(QString::fromStdString(
                siLang1.Format("IDS_1", {selected->text(0)}) + "\n" +
                siLang1.Format("IDS_19", {current.width(), current.height()})));
            dialog.m_PictureLoaded = true;
            if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) break;
            // Empty means that no file was loaded in the dialog, so the stored picture is not
            // touched or encoded anew.
            if (!dialog.FileName().empty()) {
                // A picture of the wrong kind keeps the old one; the name
                // still changes.
                if (std::optional<std::vector<unsigned char>> bytes = PictureBytesOf(dialog.FileName(), true)) {
                    node->SetPicture(bytes->data(), static_cast<int>(bytes->size()));
                }
            }
            // The entry takes the new text only if the node accepted the name, which keeps tree
            // and graph alike.
            if (node->SetName(dialog.MapName().c_str())) selected->setText(0, QString::fromStdString(node->Name()));
            break;
        }
        case TYPE_CAM:
        case TYPE_DI:
        case TYPE_DO: {
            int type = 1;
            if (node->GetType() == TYPE_CAM) node->GetCamType(&type);
            const int group = node->GetType() == TYPE_CAM ? 0 : node->GetType() == TYPE_DI ? 1 : 2;
            TFORM_DeviceEdit dialog(this);
            dialog.SetLanguage(siLang1.language());
            // The selected node is a leaf here, so ShownMap is its parent, the map in which the
            // name has to be free.
            dialog.Setup(this, m_EmapGraph.get(), type, node->Name(), group, ShownMap());
            if (cmsmain::CurrentDialogs().Exec(dialog) != QDialog::Accepted) break;
            if (group == 0) node->SetCamType(dialog.GetIcon().type);
            if (node->SetName(dialog.GetName().c_str())) selected->setText(0, QString::fromStdString(node->Name()));
            break;
        }
        case TYPE_LINK: Select_LinkMap(0, 0, 0); break;
        case TYPE_ROOT: break;
    }
    // Name, picture or icon type may have changed, so everything is drawn again. The frame is
    // fitted afterwards because the icon can have another size now.
    ShowCurrentMap();
    FollowCurrentIcon();
    ShowNodeStatus();
}

// Deletes the selected node after a question. The root stays: it has no parent entry to be removed
// from.
void TFORM_Map::SPEEDBUTTON_DelClick() {
    if (deleting_) return;
    // The question box runs an event loop, so the command could come again while it is open; the
    // flag turns the second call away, and Reset clears it on each way out.
    deleting_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{deleting_};
    QTreeWidgetItem* selected = m_TREEVIEW_MapSelectedNode;
    CEmapNode* node = EntryNode(selected);
    if (!node || node->GetType() == TYPE_ROOT || !selected->parent()) return;
    if (Ask(this, siLang1("IDS_23"), siLang1("IDS_24"), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) return;
    // Looked up while the entry is still there; once it is deleted, its parent can no longer be
    // reached through it.
    auto* parent = static_cast<CEmapNodeContainer*>(EntryNode(selected->parent()));
    // The tree lets go of the entry before the graph deletes the node; the
    // selection logic runs once both are gone.
    m_TREEVIEW_MapSelectedNode = nullptr;
    // Deleting the current entry makes the tree choose another one; the signal for that has to
    // wait until the graph has dropped the node too.
    TREEVIEW_Map->blockSignals(true);
    delete selected;
    TREEVIEW_Map->blockSignals(false);
    m_EmapGraph->RemoveNode(parent, node);
    for (EditorIcon* icon : m_IMAGE_MapIcons) {
        // A press on an icon selects the entry it holds, so none may keep the deleted one. Only
        // the address is compared.
        if (icon->entry == selected) icon->entry = nullptr;
    }
    if (m_IMAGE_MapCurrentIcon && !m_IMAGE_MapCurrentIcon->entry) m_IMAGE_MapCurrentIcon = nullptr;
    // Called by hand as the signal was blocked. The remembered selection is null, so the map
    // counts as changed and is redrawn, which also resets icons whose entries went with a deleted
    // map.
    TREEVIEW_MapChange();
    if (m_TREEVIEW_MapSelectedNode) ShowCurrentMap();
    FollowCurrentIcon();
}

// Moves the selected entry one place among its siblings, up for direction 0 and down for 1. The
// first entry cannot go up nor the last one down. The graph moves first: if it refuses, the tree
// is not touched and both keep the same order.
void TFORM_Map::MoveEntry(int direction) {
    QTreeWidgetItem* selected = m_TREEVIEW_MapSelectedNode;
    QTreeWidgetItem* parent = selected ? selected->parent() : nullptr;
    if (!parent) return;
    const int at = parent->indexOfChild(selected);
    if ((direction == 0 && at == 0) || (direction == 1 && at == parent->childCount() - 1)) return;
    auto* parentNode = static_cast<CEmapNodeContainer*>(EntryNode(parent));
    if (!m_EmapGraph->MoveChild(parentNode, EntryNode(selected), direction)) {
        qCDebug(lcQuillet, "MenuItemUpClick(): Occur Fail, ParentNode or ChildNode is NULL");
        return;
    }
    // Taking an entry out forgets which entries below it were open.
    std::vector<QTreeWidgetItem*> open;
    // The iterator goes through the tree from top to bottom, so the entries below the selected one
    // follow it directly; the first one that is not deeper ends the walk.
    for (QTreeWidgetItemIterator it(selected); *it && (*it == selected || Depth(*it) > Depth(selected)); ++it) {
        if ((*it)->isExpanded()) open.push_back(*it);
    }
    // Taking the entry out changes the current item for a moment; blocked signals keep that from
    // being treated as a new selection.
    TREEVIEW_Map->blockSignals(true);
    parent->takeChild(at);
    // The index counts without the entry taken out. In A, B, C, moving C up inserts at 1 and gives
    // A, C, B; moving A down also inserts at 1 and gives B, A, C.
    parent->insertChild(direction == 0 ? at - 1 : at + 1, selected);
    for (QTreeWidgetItem* item : open) item->setExpanded(true);
    TREEVIEW_Map->setCurrentItem(selected);
    TREEVIEW_Map->blockSignals(false);
    DrawMapIcons();
    FollowCurrentIcon();
}

void TFORM_Map::MenuItemUpClick() { MoveEntry(0); }

void TFORM_Map::MenuItemDownClick() { MoveEntry(1); }

void TFORM_Map::MenuItemExpandClick() {
    if (QTreeWidgetItem* map = TREEVIEW_MapGetMapNode()) TREEVIEW_Map->expandRecursively(TREEVIEW_Map->indexFromItem(map));
}

void TFORM_Map::MenuItemCollapseClick() {
    QTreeWidgetItem* map = TREEVIEW_MapGetMapNode();
    // Walks the map's entry and all entries below it, ending at the first one that is not deeper.
    // A null map is tested inside the loop condition, before the iterator is read.
    for (QTreeWidgetItemIterator it(map); map && *it && (*it == map || Depth(*it) > Depth(map)); ++it) {
        (*it)->setExpanded(false);
    }
}

// ---- saving and closing ----

bool TFORM_Map::Save1Click() {
    // Without a path or a graph there is nothing to write. That counts as success, so closing or
    // changing the profile is not held up.
    if (m_EmapPath.empty() || !m_EmapGraph) return true;
    // Set by LoadCheckedEmap when the file on disk could be neither loaded nor set aside; writing
    // now would replace it.
    if (!saveBlockedBy_.empty()) {
        cmsmain::ShowMessage(this, siLang1.Format("IDS_EmapNotSaved", {saveBlockedBy_}), siLang1("IDS_30"),
                             cmsmain::Dialogs::Icon::kError);
        return false;
    }
    std::string error;
    if (!SaveEmapFile(m_EmapPath, *m_EmapGraph, &error)) {
        cmsmain::ShowMessage(this, error, siLang1("IDS_30"), cmsmain::Dialogs::Icon::kError);
        return false;
    }
    return true;
}

// True lets the window close. "Yes" closes only if saving worked, "No" closes without saving, and
// "Cancel" keeps the window open. Without an e-map path no question is asked.
bool TFORM_Map::FormCloseQuery() {
    if (m_EmapPath.empty()) return true;
    const int answer =
        Ask(this, siLang1("IDS_9"), siLang1("IDS_10"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return Save1Click();
    return answer == QMessageBox::No;
}

// Saves and closes with no box at all. A failed save is logged and does not stop the end, and so
// the result is true in either case.
bool TFORM_Map::EndWithoutAsking() {
    // No one may be there to read a box: what cannot be saved is logged.
    if (!m_EmapPath.empty() && m_EmapGraph) {
        std::string error;
        if (!saveBlockedBy_.empty()) {
            qCWarning(lcQuillet, "the e-map is not saved: %s could not be read when the profile was opened",
                      saveBlockedBy_.c_str());
        } else if (!SaveEmapFile(m_EmapPath, *m_EmapGraph, &error)) {
            qCWarning(lcQuillet, "the e-map is not saved: %s", error.c_str());
        }
    }
    // Has to be set before close, which calls closeEvent; without it the question box would open.
    endingWithoutQuestion_ = true;
    close();
    return true;
}

// Common to the window's close button, the Exit command and EndWithoutAsking. Ignoring the event
// keeps the window and its unsaved changes.
void TFORM_Map::closeEvent(QCloseEvent* event) {
    if (endingWithoutQuestion_ || FormCloseQuery()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TFORM_Map::Exit1Click() { close(); }

// Offers to save before another profile is chosen. "Cancel" or a failed save stops here, so the
// changes are not lost.
void TFORM_Map::LoadProfile1Click() {
    const int answer =
        Ask(this, siLang1("IDS_9"), siLang1("IDS_10"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
    if (answer == QMessageBox::Yes && !m_EmapPath.empty() && !Save1Click()) return;
    // After "No" the unsaved changes are dropped when a new profile is accepted; if the profile
    // dialog is cancelled, the present e-map stays open with them.
    SelectProfile();
}
