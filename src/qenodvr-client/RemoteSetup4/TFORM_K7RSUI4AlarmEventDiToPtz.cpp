/*
 * Shows a rule's "DI -> Camera PTZ" events as a grid with one row per DI and one column per
 * camera. The events of the rule are the only data: the grid is refilled from them and never read
 * back, and OK merely checks that the rule has some. Setup opens the preset dialog for the
 * selected row; that dialog writes the events itself, so an accepted run only needs the grid drawn
 * again. The remembered row ties selection handling together: each real selection updates it, and
 * an emptied selection or a right click restores it.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtz.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include <algorithm>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtzConfig.h"
#include "tovik/setup/RemoteSetup4.h"

namespace {

namespace ui = remotesetup4::alarmui;
namespace steps = remotesetup4::alarm;

// Called by every constructor before the first text lookup; the flag makes the registration happen
// once per process.
void RegisterDiToPtzTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4AlarmEventDiToPtz", {
            {"IDS_0", "Please to set event for at least one."},
            {"IDS_1", "Message"},
            {"IDS_2", "DI -> Camera PTZ"},
            {"Rule", "Rule"},
            {"Setup", "Setup"},
            {"Back", "Back"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

}  // namespace

// Both counts are clamped to 0..kTableSize, the bounds of the preset table, so a row or column
// number taken from the grid is also a valid table index.
TFORM_K7RSUI4AlarmEventDiToPtz::TFORM_K7RSUI4AlarmEventDiToPtz(QWidget* owner, const std::string& host, int port,
                                                               const std::string& userName,
                                                               const std::string& password, int cameraCount,
                                                               int diCount, RemoteSetup4* setup, ALARM_RULE* rule,
                                                               int language)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_host(host),
      m_port(port),
      m_userName(userName),
      m_password(password),
      m_cameraCount(std::clamp(cameraCount, 0, steps::kTableSize)),
      m_diCount(std::clamp(diCount, 0, steps::kTableSize)),
      m_setup(setup),
      m_rule(rule) {
    RegisterDiToPtzTexts();
    siLang1.SetLanguage(language);
    setObjectName("K7RSUI4AlarmEventDiToPtz");
    setWindowTitle(siLang1.q("Rule"));
    setFixedSize(869, 630);

    LABEL_Title = ui::Label(this, "LABEL_Title", siLang1.q("IDS_2"), 8, 8, 600, 20);
    ui::Bevel(this, 4, 34, 861);
    LISTVIEW_DiToPtz = new QTreeWidget(this);
    LISTVIEW_DiToPtz->setObjectName("LISTVIEW_DiToPtz");
    LISTVIEW_DiToPtz->setGeometry(8, 40, 853, 490);
    LISTVIEW_DiToPtz->setRootIsDecorated(false);
    LISTVIEW_DiToPtz->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_DiToPtz->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_DiToPtz->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_DiToPtz->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
    // Column 0 carries the DI number, so zero-based camera c sits in column c + 1; 16 cameras give
    // 17 columns.
    QStringList headers{"DI \\ Camera"};
    for (int n = 1; n <= m_cameraCount; ++n) headers << QString::number(n);
    LISTVIEW_DiToPtz->setColumnCount(int(headers.size()));
    LISTVIEW_DiToPtz->setHeaderLabels(headers);
    LISTVIEW_DiToPtz->header()->setStretchLastSection(false);
    LISTVIEW_DiToPtz->setColumnWidth(0, 100);
    for (int n = 1; n <= m_cameraCount; ++n) LISTVIEW_DiToPtz->setColumnWidth(n, 40);
    for (int i = 1; i <= m_diCount; ++i) {
        auto* item = new QTreeWidgetItem(LISTVIEW_DiToPtz, {QString::number(i)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    // Item views get their mouse presses through the viewport, so a filter on the tree itself
    // would not see the right clicks.
    LISTVIEW_DiToPtz->viewport()->installEventFilter(this);
    connect(LISTVIEW_DiToPtz, &QTreeWidget::itemSelectionChanged, this,
            &TFORM_K7RSUI4AlarmEventDiToPtz::SelectionChanged);

    BUTTON_Setup = ui::Button(this, "BUTTON_Setup", siLang1.q("Setup"), 8, 540);
    ui::Bevel(this, 4, 576, 861);
    BITBTN_Back = ui::Button(this, "BITBTN_Back", siLang1.q("Back"), 600, 590);
    BITBTN_Ok = ui::Button(this, "BITBTN_Ok", siLang1.q("OK"), 690, 590);
    BITBTN_Cancel = ui::Button(this, "BITBTN_Cancel", siLang1.q("Cancel"), 780, 590);
    BITBTN_Ok->setDefault(true);
    connect(BUTTON_Setup, &QPushButton::clicked, this, &TFORM_K7RSUI4AlarmEventDiToPtz::BUTTON_SetupClick);
    // kBack is 4, distinct from QDialog's Rejected (0) and Accepted (1), so the caller can tell a
    // step back from both.
    connect(BITBTN_Back, &QPushButton::clicked, this, [this] { done(kBack); });
    connect(BITBTN_Ok, &QPushButton::clicked, this, &TFORM_K7RSUI4AlarmEventDiToPtz::BITBTN_OkClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFORM_K7RSUI4AlarmEventDiToPtz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising. Filling
    // again on a later show would move the selection back to the first row.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    ShowEvents();
}

// Blanks all camera cells before filling, so a preset whose event is gone does not linger. Without
// a rule or setup the grid stays blank. Two events for the same DI and camera share a cell, and
// the later one in the list shows.
void TFORM_K7RSUI4AlarmEventDiToPtz::ShowEvents() {
    LABEL_Title->setText(siLang1.q("IDS_2"));
    for (int r = 0; r < LISTVIEW_DiToPtz->topLevelItemCount(); ++r)
        for (int n = 1; n <= m_cameraCount; ++n) LISTVIEW_DiToPtz->topLevelItem(r)->setText(n, {});
    if (!m_rule || !m_setup) return;
    const std::vector<ALARM_EVENT*> events = steps::Events(*m_setup, *m_rule);
    for (const ALARM_EVENT* event : events) {
        if (steps::SourceName(*m_rule, event->SourceIndex) != "DI" ||
            steps::ActionName(*m_rule, event->ActionIndex) != "Camera PTZ")
            continue;
        // Both arguments are zero-based and come from the stored rule. With 4 DIs, SourceArg 3 is
        // the last that passes; a 4 would make topLevelItem return null below.
        if (event->SourceArg < 0 || event->SourceArg >= m_diCount || event->ActionArg < 0 ||
            event->ActionArg >= m_cameraCount)
            continue;
        // SourceArg 2, ActionArg 4 and PresetPoint 6 put "7" into column 5 of the third row: DI 3,
        // camera 5, preset 7.
        LISTVIEW_DiToPtz->topLevelItem(event->SourceArg)
            ->setText(event->ActionArg + 1, QString::number(event->DiToPtz.PresetPoint + 1));
    }
    // Looks at the whole event list, including events the loop skipped. After an accepted Setup
    // this also returns the selection to the first row.
    if (!events.empty()) SelectRow(0);
}

// A row outside the grid, as with no DIs at all, yields a null item and changes nothing. Selecting
// may re-enter SelectionChanged, which then finds a selection and stops there.
void TFORM_K7RSUI4AlarmEventDiToPtz::SelectRow(int row) {
    QTreeWidgetItem* item = LISTVIEW_DiToPtz->topLevelItem(row);
    if (!item) return;
    LISTVIEW_DiToPtz->setCurrentItem(item);
    item->setSelected(true);
}

void TFORM_K7RSUI4AlarmEventDiToPtz::SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_DiToPtz->selectedItems();
    // Ctrl+click can deselect the row even in single selection mode. The last remembered row is
    // then selected again, and m_row keeps its value.
    if (selected.isEmpty()) {
        SelectRow(m_row);
        return;
    }
    m_row = LISTVIEW_DiToPtz->indexOfTopLevelItem(selected.front());
}

bool TFORM_K7RSUI4AlarmEventDiToPtz::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LISTVIEW_DiToPtz->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Returning true keeps the press from the view, so a right click cannot move the
        // selection.
        SelectRow(m_row);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFORM_K7RSUI4AlarmEventDiToPtz::BUTTON_SetupClick() {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_DiToPtz->selectedItems();
    if (selected.isEmpty()) return;
    const int row = LISTVIEW_DiToPtz->indexOfTopLevelItem(selected.front());
    // This form or the dialog may be destroyed while Exec runs. The guarded pointers then become
    // null: deleting a null dialog is harmless, and self is tested before any member is touched.
    QPointer<TFORM_K7RSUI4AlarmEventDiToPtz> self(this);
    QPointer<TFORM_K7RSUI4AlarmEventDiToPtzConfig> dialog = new TFORM_K7RSUI4AlarmEventDiToPtzConfig(
        this, TFORM_K7RSUI4AlarmEventDiToPtzConfig::kDiMode, row, m_host, m_port, m_userName, m_password,
        m_cameraCount, m_rule, m_setup, siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    delete dialog.data();
    if (!self) return;
    if (result == QDialog::Accepted) ShowEvents();
}

// Nothing is written here, since Setup has already changed the rule. Events of any kind count,
// also those the grid leaves out; a missing rule or setup gets the same message as an empty one.
void TFORM_K7RSUI4AlarmEventDiToPtz::BITBTN_OkClick() {
    if (m_rule && m_setup && !steps::Events(*m_setup, *m_rule).empty()) {
        accept();
        return;
    }
    cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_1"));
}
