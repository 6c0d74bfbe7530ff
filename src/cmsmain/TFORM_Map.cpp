/*
 * Shows a profile's e-maps: a tree of maps and devices beside the chosen map's picture, with icons
 * and blinking marks for the devices. Loading fills the tree from the graph, and a change of the
 * tree's current entry drives the display. A fixed pool of icons is bound anew to each map's
 * children; the k-th child that is no container uses icon, label and mark k, and drawing and the
 * timer must count alike. A pressed icon selects its entry, follows a link or opens a camera
 * window. Closing stops the timer before the host is told.
 */
#include "cmsmain/TFORM_Map.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>
#include <memory>

#include "cmsmain/TFORM_Monitor.h"
#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "libcms/emap/EmapFile.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TShape.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "tovik/typelib/IRemoteMonitorStream.h"

namespace {

using cmsmain::EmapIcon;
namespace marks = cmsmain::emapmarks;

// The %s places are filled in order by IconHint, so a translated text has to keep their number and
// order.
const platform::TextTableRegistration kMapTexts("TFORM_Map", {
    {"IDS_11", "%s Link to MAP ->%s"},
    {"IDS_14", "[Not Set]"},
    {"IDS_15", "DVR: %s    CAMERA: %s"},
    {"IDS_16", "DVR: %s   DI: %s"},
    {"IDS_17", "DVR: %s   DO: %s"},
    // A device whose DVR the profile no longer has (the editor's words).
    {"IDS_DvrNotFound", "DVR could not be found"},
});

constexpr UINT_PTR kTimerAlarm = 1;
constexpr unsigned kAlarmIntervalMs = 1000;
// Unused pool members are moved to this coordinate, far outside the map, instead of being hidden.
constexpr int kParked = -3000;

// One count for the whole program, not one per window; its parity sets the blink phase.
int g_emapTicks = 0;

// Red is the highest of the three bytes: 0xFF8000 gives red 255, green 128, blue 0.
QColor Rgb(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

// A child's number in its DVR, bounded for the per-camera tables.
bool InRange(int value, int count) { return value >= 0 && value < count; }

}  // namespace

namespace cmsmain {

// Returns the count before raising it, so the first call gives 0.
int NextEmapTick() { return g_emapTicks++; }

EmapMarkLayer::EmapMarkLayer(QWidget* parent) : QWidget(parent) {
    // The layer covers the whole map; without this it would take the presses meant for the icons
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is filled in, so the picture and icons stay visible between the marks.
    setAttribute(Qt::WA_NoSystemBackground);
}

// Stores one icon's mark and turns it on, whatever the given shown says. An index outside the
// table is ignored. Nothing is repainted here: the caller calls update() once after its changes.
void EmapMarkLayer::Set(int icon, const Mark& mark) {
    if (!InRange(icon, static_cast<int>(marks_.size()))) return;
    marks_[static_cast<std::size_t>(icon)] = mark;
    marks_[static_cast<std::size_t>(icon)].shown = true;
}

void EmapMarkLayer::Clear(int icon) {
    if (InRange(icon, static_cast<int>(marks_.size()))) marks_[static_cast<std::size_t>(icon)] = Mark{};
}

void EmapMarkLayer::ClearAll() { marks_.fill(Mark{}); }

void EmapMarkLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    for (const Mark& m : marks_) {
        if (!m.shown) continue;
        // A mark can have a frame, a letter or both; kNoFrame and a zero letter each leave their
        // part out.
        if (m.frame != emapmarks::kNoFrame) {
            // A 2-pixel frame from (left + 1, top + 1) to (right, bottom).
            p.setPen(QPen(Rgb(m.frame), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(m.icon.left() + 1, m.icon.top() + 1, m.icon.width() - 1, m.icon.height() - 1));
        }
        if (m.letter) {
            p.setPen(Qt::red);
            p.drawText(m.icon, Qt::AlignCenter, QString(QChar(m.letter)));
        }
    }
}

}  // namespace cmsmain

// Keeps its own copy of the DVR list, so later changes in the main window do not reach an open
// viewer. The count is clamped so that loops up to m_DvrCount stay inside that list. host_ is only
// a reference and has to outlive the window.
TFORM_Map::TFORM_Map(QWidget* owner, int dvrCount, const DVR_LIST& dvrs, cmsmain::EmapViewerHost& host)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      m_DvrCount(std::clamp(dvrCount, 0, MAX_SERVERS)),
      m_DvrList(std::make_unique<DVR_LIST>(dvrs)),
      host_(host),
      timer_({}, host.EmapClock()) {
    setObjectName("FORM_Map");
    setWindowTitle("EMAP Editor");
    BuildControls();
    BuildTemplates();
    // Needs SHAPE_Main, which BuildControls creates.
    ParkShape();
    // The handler is in place before the timer starts, so no tick goes unheard.
    timer_.SetHandler([this](platform::Message& m) {
        if (m.message == WM_TIMER && m.wParam == kTimerAlarm) TIMER_AlarmTimer();
        return LRESULT(0);
    });
    timer_.SetTimer(kTimerAlarm, kAlarmIntervalMs);
}

TFORM_Map::~TFORM_Map() {
    // No tick may reach icons and marks that are being deleted.
    timer_.KillTimer(kTimerAlarm);
    // Deleting the tree can change its current entry, which would call TREEVIEW_MapChange in a
    // half-destroyed window.
    QObject::disconnect(TREEVIEW_Map, nullptr, this, nullptr);
    // The scroll box's viewport tells of its own end while the box is half
    // gone: the filter must not look at the box then.
    SCROLLBOX_Map->viewport()->removeEventFilter(this);
    // The panel's icons point into the graph: they go first, wherever the
    // panel is docked.
    delete PANEL_Main;
}

// Builds everything below PANEL_Main, so the panel can be docked elsewhere as a whole while the
// pointers and connections stay in this window.
void TFORM_Map::BuildControls() {
    PANEL_Main = new QWidget(this);
    PANEL_Main->setObjectName("PANEL_Main");
    PANEL_Main->setAutoFillBackground(true);
    QPalette black = PANEL_Main->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::Text, Qt::white);
    black.setColor(QPalette::WindowText, Qt::white);
    PANEL_Main->setPalette(black);

    auto* left = new QWidget(PANEL_Main);
    auto* caption = new QLabel("Map List", left);
    TREEVIEW_Map = new QTreeWidget(left);
    TREEVIEW_Map->setObjectName("TREEVIEW_Map");
    TREEVIEW_Map->setHeaderHidden(true);
    TREEVIEW_Map->setPalette(black);
    TREEVIEW_Map->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREEVIEW_Map->setSelectionBehavior(QAbstractItemView::SelectRows);
    TREEVIEW_Map->setIconSize(QSize(16, 16));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(caption);
    leftLayout->addWidget(TREEVIEW_Map);
    left->setFixedWidth(200);
    // Fires for a click and for setCurrentItem alike. Link following, icon presses and
    // SelectMapNode therefore only set the entry and leave the display to TREEVIEW_MapChange.
    connect(TREEVIEW_Map, &QTreeWidget::currentItemChanged, this, [this] { TREEVIEW_MapChange(); });

    SCROLLBOX_Map = new QScrollArea(PANEL_Main);
    SCROLLBOX_Map->setObjectName("SCROLLBOX_Map");
    SCROLLBOX_Map->setPalette(black);
    SCROLLBOX_Map->setFrameShape(QFrame::NoFrame);
    // The content keeps the size GetMapOffset gives it; a resizable widget would be stretched to
    // the view instead.
    SCROLLBOX_Map->setWidgetResizable(false);
    // eventFilter needs the viewport's resize events to centre the map again.
    SCROLLBOX_Map->viewport()->installEventFilter(this);
    MapContent = new QWidget;
    MapContent->setObjectName("MapContent");
    MapContent->setAutoFillBackground(true);
    MapContent->setPalette(black);
    SCROLLBOX_Map->setWidget(MapContent);

    auto* layout = new QHBoxLayout(PANEL_Main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(left);
    layout->addWidget(SCROLLBOX_Map, 1);

    // Stacking from the bottom: picture, selection frame, icons, labels,
    // marks.
    IMAGE_Map = new TImage(MapContent);
    IMAGE_Map->setObjectName("IMAGE_Map");
    IMAGE_Map->AutoSize = true;
    SHAPE_Main = new TShape(MapContent);
    SHAPE_Main->setObjectName("SHAPE_Main");
    SHAPE_Main->BrushColor = Qt::yellow;
    SHAPE_Main->PenColor = Qt::red;
    SHAPE_Main->PenWidth = 3;
    // The pool is created once and reused for every map. Children beyond kPoolSize get no icon.
    for (int k = 0; k < kPoolSize; ++k) {
        auto* icon = new EmapIcon(MapContent);
        icon->AutoSize = true;
        icon->setGeometry(kParked, kParked, 0, 0);
        icon->OnMouseDown = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
            IMAGE_IconrefMouseDown(sender);
        };
        m_IMAGE_MapIcons[static_cast<std::size_t>(k)] = icon;
    }
    QFont small = font();
    small.setPointSize(6);
    for (int k = 0; k < kPoolSize; ++k) {
        auto* label = new QLabel(MapContent);
        label->setFont(small);
        // A label may lie over a neighbouring icon; presses go through it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->move(kParked, kParked);
        m_LABEL_MapIcons[static_cast<std::size_t>(k)] = label;
    }
    Marks = new cmsmain::EmapMarkLayer(MapContent);
    Marks->setObjectName("Marks");

    IMAGEBTN_Close = new TImageBtn(PANEL_Main);
    IMAGEBTN_Close->setObjectName("IMAGEBTN_Close");
    controls::LoadButtonSkin(*IMAGEBTN_Close, "main/toolbar_quit");
    IMAGEBTN_Close->setToolTip("Quit");
    IMAGEBTN_Close->OnClick = [this](QObject*) { IMAGEBTN_CloseClick(); };
    IMAGEBTN_Close->hide();
}

// Loads each icon picture once into a hidden panel. IconPicture later finds it by object name, so
// the names built here and there must agree.
void TFORM_Map::BuildTemplates() {
    PANEL_Templates = new QWidget(this);
    PANEL_Templates->setObjectName("PANEL_ICONS");
    PANEL_Templates->hide();
    auto add = [this](const std::string& name, const std::string& skin) {
        auto* t = new TImage(PANEL_Templates);
        t->setObjectName(QString::fromStdString(name));
        t->AutoSize = true;
        t->SetPicture(controls::SkinImage(skin));
    };
    for (int type = 1; type <= 12; ++type) add("IMAGE_Icon" + std::to_string(type), "emap/camera_" + std::to_string(type));
    // Only types 1 to 9 have an invalid picture, against 12 normal ones; IconPicture's range test
    // depends on these two numbers.
    for (int type = 1; type <= 9; ++type) {
        add("IMAGE_Icon" + std::to_string(type) + "_Invalid", "emap/camera_" + std::to_string(type) + "_invalid");
    }
    add("IMAGE_DI", "emap/di");
    add("IMAGE_DI_Invalid", "emap/di_invalid");
    add("IMAGE_DO", "emap/do");
    add("IMAGE_DO_Invalid", "emap/do_invalid");
    add("IMAGE_Door", "emap/door");
}

void TFORM_Map::ParkShape() {
    SHAPE_Main->setGeometry(kParked, kParked, 1, 1);
    SHAPE_Main->setToolTip(QString());
}

// The frame reaches 2 pixels past the icon on each side: an icon of 32 by 32 at (100, 50) gets a
// frame of 36 by 36 at (98, 48). It also takes over the icon's hint.
void TFORM_Map::FrameIcon(const EmapIcon* icon) {
    SHAPE_Main->setGeometry(icon->geometry().adjusted(-2, -2, 2, 2));
    SHAPE_Main->setToolTip(icon->toolTip());
}

// The map that the selected entry stands for or lies on. It is worked out from
// m_EmapNodeSelectedNode at each call, so it changes as soon as that does.
CEmapNode* TFORM_Map::CurrentMap() const { return EmapMapOf(m_EmapNodeSelectedNode); }

// ---- loading ----

void TFORM_Map::SPEEDBUTTON_LoadProfileClick() {
    // Takes no input until the map is laid out.
    SCROLLBOX_Map->setEnabled(false);
    m_ProfileFolder = host_.EmapProfileFolder();
    IMAGE_Map->Clear();
    // Reset along with the image, because GetMapOffset reckons with picture_ and not with the
    // image itself.
    picture_ = QSize();
    LoadProfileEmap();
    ShowCurrentMap();
    SCROLLBOX_Map->setEnabled(true);
}

void TFORM_Map::LoadProfileEmap() {
    // One load per window: the icons and tree entries point into the graph, so it is not replaced
    // while they exist.
    assert(m_EmapGraph == nullptr);
    m_EmapPath = m_ProfileFolder / "emap.xml";
    std::vector<std::string> uuids;
    // Only the slots in use are passed on, in list order.
    for (int i = 0; i < m_DvrCount; ++i) uuids.push_back((*m_DvrList)[static_cast<std::size_t>(i)].UUID);
    // The main window checked the file before it opened the viewer; one
    // changed since then shows an empty e-map.
    m_EmapGraph = LoadEmapFile(m_EmapPath, uuids);
    if (!m_EmapGraph) return;
    forms::LoadFromGraph(m_EmapGraph->Root(), nullptr, TREEVIEW_Map, 0, false);
    if (QTreeWidgetItem* first = TREEVIEW_Map->topLevelItem(0)) {
        // Calls TREEVIEW_MapChange at once, so the first map is selected and drawn before this
        // line returns.
        TREEVIEW_Map->setCurrentItem(first);
        TREEVIEW_Map->expandRecursively(TREEVIEW_Map->indexFromItem(first));
    }
}

// ---- selection and display ----

void TFORM_Map::TREEVIEW_MapChange() {
    CEmapNode* selected = forms::TreeItemNode(TREEVIEW_Map->currentItem());
    // The node is already shown; redrawing would only drop its marks.
    if (selected == m_EmapNodeSelectedNode) return;
    // Has to be read before the next line, since CurrentMap follows m_EmapNodeSelectedNode.
    const CEmapNode* oldMap = CurrentMap();
    m_EmapNodeSelectedNode = selected;
    // Moving between devices of one map keeps the layout and its marks; only another map is drawn
    // anew.
    if (EmapMapOf(selected) != oldMap) ShowCurrentMap();
    // A map or an empty selection has no icon to frame.
    if (!selected || selected->IsContainer()) {
        ParkShape();
        m_SelectedIcon = nullptr;
        return;
    }
    // Searched after ShowCurrentMap, which may just have bound the pool to the new map's children.
    for (EmapIcon* icon : m_IMAGE_MapIcons) {
        if (icon->tag.node == selected) {
            m_SelectedIcon = icon;
            FrameIcon(icon);
            break;
        }
    }
}

void TFORM_Map::ShowCurrentMap() {
    // Nothing is selected when the file could not be loaded or its tree is empty.
    if (!m_EmapNodeSelectedNode) return;
    CEmapNode* map = CurrentMap();
    assert(map != nullptr && "ImageNode != NULL");
    ParkShape();
    QImage picture;
    // Other containers have no picture: the image stays null, its size is 0 by 0 and the icons are
    // still placed.
    if (map->GetType() == TYPE_MAP) {
        const std::vector<unsigned char>& bytes = static_cast<CEmapNodeContainer*>(map)->Picture();
        // A picture that does not decode leaves the map empty, its icons
        // still placed.
        picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPEG");
    }
    IMAGE_Map->SetPicture(picture);
    picture_ = picture.size();
    // Back to the top left corner before the icons are placed, so a new map does not open at the
    // old one's scroll position.
    SCROLLBOX_Map->horizontalScrollBar()->setValue(0);
    SCROLLBOX_Map->verticalScrollBar()->setValue(0);
    DrawMapIcons();
}

// Gives the picture's position in the view for both axes and, as a side effect, sizes the content
// and the mark layer. The result depends on the icons bound at the time, which is why DrawMapIcons
// calls it before and after placing them.
void TFORM_Map::GetMapOffset(int* x, int* y) {
    assert((x != nullptr) && (y != nullptr));
    const QSize view = SCROLLBOX_Map->viewport()->size();
    int width = 0, height = 0;
    *x = marks::MapOffset(view.width(), picture_.width(), &width);
    *y = marks::MapOffset(view.height(), picture_.height(), &height);
    // Icons beyond the picture still lie in the scrolled area.
    for (const EmapIcon* icon : m_IMAGE_MapIcons) {
        // Unbound icons are parked and must not count towards the size.
        if (!icon->tag.node) continue;
        // QRect::right() is the last pixel inside, hence the 1: an icon 32 wide at 600 has right()
        // 631 and needs a width of 632.
        width = std::max(width, icon->geometry().right() + 1);
        height = std::max(height, icon->geometry().bottom() + 1);
    }
    MapContent->resize(width, height);
    // The layer has to cover the whole content, or marks on outlying icons would be cut off.
    Marks->setGeometry(0, 0, width, height);
}

void TFORM_Map::LayOutContent() {
    int dx = 0, dy = 0;
    GetMapOffset(&dx, &dy);
    IMAGE_Map->move(dx, dy);
}

QImage TFORM_Map::IconPicture(const CEmapNode& node) const {
    std::string name;
    const bool invalid = node.Invalid();
    switch (node.GetType()) {
        case TYPE_CAM: {
            int type = 1;
            node.GetCamType(&type);
            // A type without a template shows as type 1.
            if (!InRange(type - 1, invalid ? 9 : 12)) type = 1;
            // A valid camera of type 11 gives IMAGE_Icon11. An invalid one of the same type was
            // set to 1 above and gives IMAGE_Icon1_Invalid.
            name = "IMAGE_Icon" + std::to_string(type) + (invalid ? "_Invalid" : "");
            break;
        }
        case TYPE_DI: name = invalid ? "IMAGE_DI_Invalid" : "IMAGE_DI"; break;
        case TYPE_DO: name = invalid ? "IMAGE_DO_Invalid" : "IMAGE_DO"; break;
        case TYPE_LINK: name = "IMAGE_Door"; break;
        default: return {};
    }
    // A name without a template gives a null picture, and so an icon of size 0.
    const auto* t = PANEL_Templates->findChild<TImage*>(QString::fromStdString(name));
    return t ? t->Picture() : QImage();
}

std::string TFORM_Map::IconHint(const CEmapNode& node, int dvr) const {
    // Links are handled before the test of dvr, because DrawMapIcons passes -1 for them.
    if (node.GetType() == TYPE_LINK) {
        const auto& link = static_cast<const CEmapNodeLink&>(node);
        const CEmapNode* target = m_EmapGraph->FindNodeByUuid(link.LinkMap().c_str());
        // A link whose target is not in the graph shows the "[Not Set]" text in place of a map
        // name.
        return siLang1.Format("IDS_11", {node.Name(), target ? target->Name() : siLang1("IDS_14")});
    }
    if (dvr < 0) return siLang1("IDS_DvrNotFound");
    const DVR_CONFIG& slot = (*m_DvrList)[static_cast<std::size_t>(dvr)];
    int number = 0;
    node.GetDeviceNo(&number);
    switch (node.GetType()) {
        case TYPE_CAM:
            return siLang1.Format(
                "IDS_15", {slot.NAME, InRange(number, cms::kMaxChannels) ? slot.ALIAS_NAME[std::size_t(number)] : ""});
        // Inputs and outputs are counted from 0 in the file and from 1 for the operator: number 0
        // reads "1".
        case TYPE_DI: return siLang1.Format("IDS_16", {slot.NAME, std::to_string(number + 1)});
        default: return siLang1.Format("IDS_17", {slot.NAME, std::to_string(number + 1)});
    }
}

// Returns the whole pool to its unused state, then binds it in order to the current map's
// children. The reset comes first, so nothing of the previous map is left on icons the new one
// does not need.
void TFORM_Map::DrawMapIcons() {
    if (!m_EmapNodeSelectedNode) return;
    for (EmapIcon* icon : m_IMAGE_MapIcons) {
        icon->setGeometry(kParked, kParked, 0, 0);
        icon->setToolTip(QString());
        // Also takes the icon out of GetMapOffset's reckoning, so the old map's icons do not widen
        // the new one.
        icon->tag = cmsmain::MapIconTag{};
        // A press unbound on a disabled camera must not stay unbound for
        // the node this icon shows next.
        icon->OnMouseDown = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
            IMAGE_IconrefMouseDown(sender);
        };
    }
    QPalette red;
    red.setColor(QPalette::WindowText, Qt::red);
    for (QLabel* label : m_LABEL_MapIcons) {
        label->move(kParked, kParked);
        label->setPalette(red);
        label->clear();
    }
    Marks->ClearAll();
    // The pool icon may now stand for another node; TREEVIEW_MapChange looks for the selected one
    // again afterwards.
    m_SelectedIcon = nullptr;

    int dx = 0, dy = 0;
    GetMapOffset(&dx, &dy);
    IMAGE_Map->move(dx, dy);
    CEmapNode* map = CurrentMap();
    QTreeWidgetItem* mapEntry = TREEVIEW_Map->currentItem();
    // The children's entries lie below the map's own. With a device selected, the map's entry is
    // that device's parent.
    if (mapEntry && !m_EmapNodeSelectedNode->IsContainer()) mapEntry = mapEntry->parent();
    std::size_t k = 0;
    for (CEmapNode* child : *map->GetChildList()) {
        // Maps below this one get no icon and use no pool number. RefreshDeviceIcons skips them in
        // the same way.
        if (child->IsContainer()) continue;
        if (k == m_IMAGE_MapIcons.size()) break;
        EmapIcon* icon = m_IMAGE_MapIcons[k++];
        const auto& leaf = static_cast<const CEmapNodeEnd&>(*child);
        const int dvr = child->GetType() == TYPE_LINK ? -1 : FindDvrByUuid(leaf.DvrUuid());
        // The picture is set before the geometry, whose width and height are read from it.
        icon->SetPicture(IconPicture(*child));
        icon->setToolTip(QString::fromStdString(IconHint(*child, dvr)));
        // Positions in the graph count from the picture's corner: PosX 40 with the picture at 100
        // puts the icon at 140.
        icon->setGeometry(leaf.PosX() + dx, leaf.PosY() + dy, icon->Picture().width(), icon->Picture().height());
        icon->tag.node = child;
        // A link keeps no tree entry, so the first press on it only frames it and a second one
        // follows it.
        if (mapEntry && child->GetType() != TYPE_LINK) {
            for (int i = 0; i < mapEntry->childCount(); ++i) {
                if (forms::TreeItemNode(mapEntry->child(i)) == child) icon->tag.treeEntry = mapEntry->child(i);
            }
        }
    }
    // The icons may reach beyond the picture: the scrolled area grows.
    GetMapOffset(&dx, &dy);
    Marks->raise();
    Marks->update();
}

// Moves picture, icons and labels by the same distance when the view's size changes the centring.
// The event is passed on in every case, so the scroll area still handles it.
bool TFORM_Map::eventFilter(QObject* watched, QEvent* event) {
    // A resized view centres the map again.
    if (watched == SCROLLBOX_Map->viewport() && event->type() == QEvent::Resize && m_EmapNodeSelectedNode) {
        int dx = 0, dy = 0;
        const QPoint before = IMAGE_Map->pos();
        GetMapOffset(&dx, &dy);
        // The move is worked out from where the picture is now: an offset going from 100 to 150
        // shifts everything by 50, and no change leaves the marks alone.
        const QPoint shift = QPoint(dx, dy) - before;
        if (!shift.isNull()) {
            IMAGE_Map->move(dx, dy);
            for (std::size_t k = 0; k < m_IMAGE_MapIcons.size(); ++k) {
                EmapIcon* icon = m_IMAGE_MapIcons[k];
                if (!icon->tag.node) continue;
                icon->move(icon->pos() + shift);
                QLabel* label = m_LABEL_MapIcons[k];
                // Labels without text are parked and stay there.
                if (!label->text().isEmpty()) label->move(label->pos() + shift);
            }
            if (m_SelectedIcon) FrameIcon(m_SelectedIcon);
            // Marks hold a copy of the icon's old rectangle, so they are dropped; the next tick,
            // within about a second, draws them at the new place.
            Marks->ClearAll();
            Marks->update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- blinking ----

void TFORM_Map::TIMER_AlarmTimer() {
    const int v = cmsmain::NextEmapTick();
    // The count goes on while closing, but nothing is drawn. Counts 0, 1, 2 give phases 1, 0, 1.
    if (!m_Closing) RefreshDeviceIcons(v % 2 == 0 ? 1 : 0);
}

// Reads the state of each device on the shown map and updates its mark. The walk and its k must
// follow DrawMapIcons step by step, or a state would be drawn on another device's icon.
void TFORM_Map::RefreshDeviceIcons(int phase) {
    if (!m_EmapNodeSelectedNode) return;
    CEmapNode* map = CurrentMap();
    int k = 0;
    for (CEmapNode* child : *map->GetChildList()) {
        if (child->IsContainer()) continue;
        if (k == kPoolSize) break;
        if (child->GetType() != TYPE_LINK) {
            const auto& leaf = static_cast<const CEmapNodeEnd&>(*child);
            const int dvr = FindDvrByUuid(leaf.DvrUuid());
            // A device whose DVR is not in the profile has no state to ask for; its icon stays
            // unmarked.
            if (dvr >= 0) {
                if (child->GetType() == TYPE_CAM) DrawCamState(dvr, leaf.DeviceNo(), phase, k);
                if (child->GetType() == TYPE_DI) DrawDIState(dvr, leaf.DeviceNo(), phase, k);
                if (child->GetType() == TYPE_DO) DrawDOState(dvr, leaf.DeviceNo(), phase, k);
            }
        }
        // Links have no state, yet they own an icon, so they are counted too.
        ++k;
    }
    // One repaint for all the marks changed in this pass.
    Marks->update();
}

namespace {

// The stream's state and device status; a device without a stream counts as
// stopped.
STREAM_STATE ReadStream(CDvrDevice* device, DEVICE_STATUS* status) {
    STREAM_STATE state = STREAM_STATE_STOP;
    // STOP is returned outright after a failure, since the failed call may have written to state.
    if (!device || !device->stream || FAILED(device->stream->get_StreamState(&state))) return STREAM_STATE_STOP;
    // The device status is asked for only from a ready stream. In other states the caller's zeroed
    // status stays as passed in, and a failed call zeroes it again.
    if (state == STREAM_STATE_READY && FAILED(device->stream->DeviceStatusGet(status))) *status = DEVICE_STATUS{};
    return state;
}

}  // namespace

void TFORM_Map::DrawCamState(int dvr, int camera, int phase, int icon) {
    // Cleared at every tick, so a text stays only as long as the present state sets it again.
    m_LABEL_MapIcons[static_cast<std::size_t>(icon)]->clear();
    // The number comes from the map file and is used as an index into ChannelStatus below.
    if (!InRange(camera, TOVIK_MAX_CHANNEL)) return;
    DEVICE_STATUS status{};
    const STREAM_STATE state = ReadStream(host_.EmapDevice(dvr), &status);
    // What the last tick noted on the icon goes into the new decision, and ApplyMark stores the
    // outcome for the next one.
    const bool marked = m_IMAGE_MapIcons[static_cast<std::size_t>(icon)]->tag.marked != 0;
    ApplyMark(icon, marks::CameraMark(state, status.ChannelStatus[camera], host_.EmapMotionSwitch(dvr, camera), phase,
                                      marked));
}

void TFORM_Map::DrawDIState(int dvr, int input, int phase, int icon) {
    DEVICE_STATUS status{};
    const STREAM_STATE state = ReadStream(host_.EmapDevice(dvr), &status);
    const bool marked = m_IMAGE_MapIcons[static_cast<std::size_t>(icon)]->tag.marked != 0;
    // Inputs and outputs share ContactMark; only the bit test on Dido differs.
    ApplyMark(icon, marks::ContactMark(state, marks::InputActive(status.Dido, input), phase, marked));
}

void TFORM_Map::DrawDOState(int dvr, int output, int phase, int icon) {
    DEVICE_STATUS status{};
    const STREAM_STATE state = ReadStream(host_.EmapDevice(dvr), &status);
    const bool marked = m_IMAGE_MapIcons[static_cast<std::size_t>(icon)]->tag.marked != 0;
    ApplyMark(icon, marks::ContactMark(state, marks::OutputActive(status.Dido, output), phase, marked));
}

// Carries out a decision from marks. The order matters: the old mark is wiped before a new one is
// set, and the noted state is kept even when nothing is drawn.
void TFORM_Map::ApplyMark(int k, const marks::Mark& mark) {
    EmapIcon* icon = m_IMAGE_MapIcons[static_cast<std::size_t>(k)];
    if (mark.wipe) Marks->Clear(k);
    // A negative value leaves the noted state as it was.
    if (mark.marked >= 0) icon->tag.marked = static_cast<unsigned char>(mark.marked);
    // While closing, neither press handlers nor marks are set any more.
    if (m_Closing) return;
    // clickable has three cases: 1 binds the press handler if it is missing, 0 removes it, and any
    // other value leaves it as it is.
    if (mark.clickable == 1 && !icon->OnMouseDown) {
        icon->OnMouseDown = [this](QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
            IMAGE_IconrefMouseDown(sender);
        };
    }
    if (mark.clickable == 0) icon->OnMouseDown = nullptr;
    if (!mark.draw) return;
    if (mark.label) {
        DrawStateMark(k, mark.labelColour, mark.labelText, mark.letter, mark.frame);
    } else {
        // The rectangle is copied now and does not follow the icon, which is why eventFilter
        // clears the marks after a shift.
        Marks->Set(k, {true, icon->geometry(), mark.letter, mark.frame});
    }
}

void TFORM_Map::DrawStateMark(int k, uint32_t labelColour, const std::string& labelText, char letter,
                              uint32_t frame) {
    EmapIcon* icon = m_IMAGE_MapIcons[static_cast<std::size_t>(k)];
    Marks->Set(k, {true, icon->geometry(), letter, frame});
    QLabel* label = m_LABEL_MapIcons[static_cast<std::size_t>(k)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Rgb(labelColour));
    label->setPalette(palette);
    label->setText(QString::fromStdString(labelText));
    // The label has no layout, so it is fitted to its new text by hand.
    label->adjustSize();
    // Below the icon and slightly to the left: for an icon at (100, 50) with height 32 the label
    // goes to (95, 87).
    label->move(icon->x() - 5, icon->y() + icon->height() + 5);
}

// ---- presses ----

void TFORM_Map::IMAGE_IconrefMouseDown(QObject* sender) {
    auto* NewSel = qobject_cast<EmapIcon*>(sender);
    assert(NewSel != nullptr);
    // The node is taken first: following a link lays the pool out again.
    CEmapNode* SelEmapNode = NewSel->tag.node;
    assert(SelEmapNode);
    // The second press on a link goes to its map; the first one only selected it.
    if (NewSel == m_SelectedIcon) {
        if (SelEmapNode->GetType() == TYPE_LINK) {
            const std::string target = static_cast<CEmapNodeLink*>(SelEmapNode)->LinkMap();
            // Searched from the first entry, so the whole tree is covered. A target that is not
            // there leaves the present map shown.
            if (QTreeWidgetItem* entry = FindTreeNodeByUuid(TREEVIEW_Map->topLevelItem(0), target)) {
                TREEVIEW_Map->setCurrentItem(entry);
            }
        }
    } else {
        // Set before the tree's entry, whose change runs TREEVIEW_MapChange; that finds the same
        // icon and frames it again.
        m_SelectedIcon = NewSel;
        FrameIcon(NewSel);
        if (NewSel->tag.treeEntry) TREEVIEW_Map->setCurrentItem(NewSel->tag.treeEntry);
    }
    // A camera opens its window at every press, whether or not its icon was already selected.
    if (SelEmapNode->GetType() != TYPE_CAM) return;
    const auto& camera = static_cast<const CEmapNodeEnd&>(*SelEmapNode);
    const int dvr = FindDvrByUuid(camera.DvrUuid());
    // A camera of no DVR of the profile has no address to ask.
    if (dvr < 0) return;
    const DVR_CONFIG& slot = (*m_DvrList)[static_cast<std::size_t>(dvr)];
    // The window runs from a queued call, after the icon's own press
    // handling: marks that change meanwhile lay the icons out again.
    QMetaObject::invokeMethod(
        this,
        [this, ip = slot.IP, port = slot.PORT, user = slot.USER_NAME, password = slot.USER_PASSWD,
         device = camera.DeviceNo()] {
            // The captured address and login are copies, so the call does not depend on slot or
            // the node. With this window as its context, Qt drops the call if the window is
            // deleted first.
            cmsmain::OwnedDialog<TFORM_Monitor> monitor(this, ip, port, user, password, device);
            monitor->SetLanguage(siLang1.language());
            cmsmain::CurrentDialogs().Exec(*monitor);
        },
        Qt::QueuedConnection);
}

// Slot of the DVR with this id, or -1. An empty id is refused at once, since it would match a slot
// whose UUID is empty too.
int TFORM_Map::FindDvrByUuid(const std::string& uuid) const {
    if (uuid.empty()) return -1;
    for (int i = 0; i < m_DvrCount; ++i) {
        if ((*m_DvrList)[static_cast<std::size_t>(i)].UUID == uuid) return i;
    }
    return -1;
}

// Looks for the id from first onwards in tree order; entries before it are passed over. An empty
// tree gives a null first and so a null result.
QTreeWidgetItem* TFORM_Map::FindTreeNodeByUuid(QTreeWidgetItem* first, const std::string& uuid) const {
    if (!first) return nullptr;
    bool started = false;
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(TREEVIEW_Map)) {
        // Once first has been met, started stays true for the rest of the walk.
        started = started || item == first;
        if (!started) continue;
        const CEmapNode* node = forms::TreeItemNode(item);
        if (node && node->NodeUuid() == uuid) return item;
    }
    return nullptr;
}

// ---- the main window's entries ----

bool TFORM_Map::GetSelectedMapNode(int* index, std::string* identifier) const {
    QTreeWidgetItem* current = TREEVIEW_Map->currentItem();
    *index = -1;
    // With no entry selected, index is -1 and identifier is left untouched.
    if (!current) return false;
    // The position counts all entries in tree order, the same order SelectMapNode uses to find the
    // entry again.
    const std::vector<QTreeWidgetItem*> items = forms::TreeItemsInOrder(TREEVIEW_Map);
    *index = static_cast<int>(std::find(items.begin(), items.end(), current) - items.begin());
    const CEmapNode* node = forms::TreeItemNode(current);
    *identifier = node ? node->NodeUuid().substr(0, 64) : std::string();
    return true;
}

// Restores a selection noted by GetSelectedMapNode. Position and id must both fit, so a map file
// changed in between does not select another node; the present selection then stays.
void TFORM_Map::SelectMapNode(int index, const std::string& identifier) {
    const std::vector<QTreeWidgetItem*> items = forms::TreeItemsInOrder(TREEVIEW_Map);
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    const CEmapNode* node = forms::TreeItemNode(items[static_cast<std::size_t>(index)]);
    // The id is cut to 64 characters as in GetSelectedMapNode; comparing the full one would fail
    // for longer ids.
    if (node && node->NodeUuid().substr(0, 64) == identifier) {
        TREEVIEW_Map->setCurrentItem(items[static_cast<std::size_t>(index)]);
    }
}

// Puts the panel back over the host's video area and hides the button; the viewer itself stays
// open.
void TFORM_Map::IMAGEBTN_CloseClick() {
    PANEL_Main->setGeometry(host_.EmapVideoArea());
    IMAGEBTN_Close->hide();
}

// First step of closing. The timer stops, and m_Closing keeps a refresh still under way from
// setting marks or press handlers.
void TFORM_Map::FormCloseQuery() {
    timer_.KillTimer(kTimerAlarm);
    m_Closing = true;
}

void TFORM_Map::FormClose() { host_.EmapViewerClosed(); }
