/*
 * Builds the groups of the system and network sheets at fixed pixel positions and hands the
 * controls back through the callers' slots and reference parameters. Every widget has a Qt parent
 * that deletes it, so those pointers last only as long as the sheet. The texts set here are
 * starting values; the fill steps in SetupPages put the DVR's values in afterwards. The row order
 * of the lists matters, because the save steps write row numbers.
 */
#include "qenodvr-client/RemoteSetup4/SetupSheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"

namespace remotesetup4 {

namespace {

// The boxes run their handler as the operator types, not when code sets
// the text.
void SetupSheetsOnTyped(QLineEdit* edit, const std::function<void()>& typed) {
    // An empty function connects nothing. With the box as context object, the connection ends when
    // the box is destroyed.
    if (typed) QObject::connect(edit, &QLineEdit::textEdited, edit, [typed] { typed(); });
}

TCSpinEdit* SetupSheetsSpin(QWidget* parent, const char* name, int min, int max, const char* text, QRect at) {
    auto* spin = new TCSpinEdit(parent);
    spin->setObjectName(name);
    spin->MinValue = min;
    spin->MaxValue = max;
    spin->setText(text);
    spin->setGeometry(at);
    return spin;
}

}  // namespace

QLabel* PageLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    auto* label = new QLabel(text, parent);
    // What the DVR sends is shown as it is, never as markup.
    label->setTextFormat(Qt::PlainText);
    // Fixed captions pass a null name; the labels with a name are the ones handed back to the
    // caller.
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QGroupBox* PageGroup(QWidget* parent, const char* name, const char* caption, QRect at) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setGeometry(at);
    return group;
}

QComboBox* PageList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Adding items to an empty list selects row 0. This happens before a caller can connect a
    // handler, so building a list runs none.
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

// ---- the system sheet ----

void BuildDateTimeGroup(QWidget* sheet, const DateTimeSlots& out) {
    QGroupBox* group = out.group = PageGroup(sheet, "GroupBox1", "DVR Date Time", QRect(12, 12, 360, 150));
    // Disabling the group disables everything in it: the sheet only displays these values.
    group->setEnabled(false);
    PageLabel(group, nullptr, "DVR Server Date ", 12, 26, 120);
    out.date = PageLabel(group, "LABEL_Date", "", 140, 26, 200);
    PageLabel(group, nullptr, "Time", 12, 52, 120);
    out.time = PageLabel(group, "LABEL_Time", "", 140, 52, 200);
    PageLabel(group, nullptr, "Timezone", 12, 78, 120);
    out.zone = PageLabel(group, "LABEL_TZ", "", 140, 78, 200);
    out.daylightLabel = PageLabel(group, "LABEL_DS", "Daylight Saving", 12, 104, 200);
    // Hidden until FillTimeZone finds daylight saving on. The check box below stays hidden even
    // then, as that step only sets its check mark.
    out.daylightLabel->hide();
    QCheckBox* daylight = out.daylight = new QCheckBox("Daylight Saving", group);
    daylight->setObjectName("CHECKBOX_Daylight");
    daylight->setGeometry(140, 104, 200, 20);
    daylight->setEnabled(false);
    daylight->hide();
}

void BuildRecycleGroup(QWidget* sheet, QGroupBox*& group, TCSpinEdit*& recycle, const std::function<void()>& typed) {
    group = PageGroup(sheet, "GROUPBOX_DiskRecycle", "Disk Recycle", QRect(12, 172, 360, 64));
    PageLabel(group, nullptr, "Video recycled duration", 12, 28, 160);
    // The "10" stands only until FillRecycle replaces it with the DVR's answer, or with empty text
    // if the read fails.
    recycle = SetupSheetsSpin(group, "CSPINEDIT_Recycle", 0, kRecycleMax, "10", QRect(180, 26, 90, 24));
    PageLabel(group, nullptr, "days", 278, 28, 60);
    SetupSheetsOnTyped(recycle, typed);
}

void BuildSecurityGroup(QWidget* sheet, QGroupBox*& group, QRect at, std::initializer_list<SecurityRow> rows) {
    group = PageGroup(sheet, "GROUPBOX_Security", "Security", at);
    int y = 26;
    for (const SecurityRow& row : rows) {
        PageLabel(group, nullptr, row.caption, 12, y, 160);
        // The rows arrive as const, so the label is stored through the row's reference into the
        // caller's pointer.
        row.value = PageLabel(group, row.name, "", 190, y, 150);
        // The group does not grow with its rows, so the caller's rectangle has to fit them: three
        // rows start at 26, 52 and 78, and the last ends at 98.
        y += 26;
    }
}

void BuildWatchdogGroup(QWidget* sheet, QGroupBox*& group, QComboBox*& watchdog, QRect at) {
    group = PageGroup(sheet, "GroupBox7", "Watchdog", at);
    PageLabel(group, nullptr, "Watchdog", 12, 28, 120);
    // The row number is the value saved, and row n from 1 to 10 stands for 10 + 5n seconds, so row
    // 10 is 60. Inserting or moving an entry changes what is stored, and the number of entries has
    // to match kWatchdogEntries.
    watchdog = PageList(group, "COMBOBOX_Watchdog",
                        {"Disable", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"}, 190, 26);
}

// ---- the network sheet ----

void BuildAddressGroup(QWidget* sheet, const AddressSlots& out) {
    QGroupBox* group = out.group = PageGroup(sheet, "GroupBox3", "Network", QRect(12, 12, 360, 136));
    group->setEnabled(false);
    const struct {
        const char* caption;
        const char* name;
        // A reference to the caller's pointer: a plain pointer here would take the new label and
        // leave the caller's slot unset.
        QLabel*& value;
    } rows[] = {{"IP", "LABEL_IP", out.ip},
                {"Netmask", "LABEL_NetMask", out.netmask},
                {"Gateway", "LABEL_Gateway", out.gateway},
                {"DNS", "LABEL_DNS", out.dns}};
    int y = 26;
    for (const auto& row : rows) {
        PageLabel(group, nullptr, row.caption, 12, y, 100);
        row.value = PageLabel(group, row.name, "", 120, y, 220);
        y += 26;
    }
}

void BuildRemoteControlGroup(QWidget* sheet, QGroupBox*& group, QComboBox*& monitor, TCSpinEdit*& port, int height,
                             const std::function<void()>& typed) {
    group = PageGroup(sheet, "GroupBox8", "Remote Control", QRect(12, 158, 360, height));
    PageLabel(group, nullptr, "Remote Monitor ", 12, 28, 120);
    // SaveRemoteMonitor writes the row number, so "JPEG" goes out as "1". FillRemoteMonitor takes
    // its limit from this list's count, so an added entry is accepted there too.
    monitor = PageList(group, "COMBOBOX_RemoteMonitor", {"Disable", "JPEG", "MPEG-4"}, 150, 26);
    PageLabel(group, nullptr, "Network Port", 12, 62, 120);
    port = SetupSheetsSpin(group, "CSPINEDIT_NetworkPort", kPortMin, kPortMax, "80", QRect(150, 60, 100, 24));
    SetupSheetsOnTyped(port, typed);
}

void BuildServiceGroups(QWidget* sheet, const ServiceSlots& out, int top) {
    out.ddnsGroup = PageGroup(sheet, "GroupBox2", "DDNS", QRect(12, top, 360, 60));
    PageLabel(out.ddnsGroup, nullptr, "Domain Name", 12, 26, 100);
    out.ddns = PageLabel(out.ddnsGroup, "LABEL_DDNS", "", 120, 26, 230);
    // The offset of 70 leaves a gap of 10 below the DDNS group: with top at 250, that group ends
    // at 310 and this one starts at 320.
    out.pppoeGroup = PageGroup(sheet, "GROUPBOX_PPPoE", "PPPoE", QRect(12, top + 70, 360, 60));
    out.pppoe = PageLabel(out.pppoeGroup, "LABEL_PPPoE", "", 12, 26, 330);
}

QLabel* BuildShareGroup(QWidget* sheet, const ShareSlots& out, int height, const std::function<void()>& switched) {
    QGroupBox* group = out.group = PageGroup(sheet, "GroupBox6", "Network Share", QRect(390, 12, 370, height));
    PageLabel(group, nullptr, "Network Share Status", 12, 28, 150);
    QComboBox* enabled = out.enabled = PageList(group, "COMBOBOX_SambaEnabled", {"Disable", "Enable"}, 170, 26);
    // Connected after the items are added, so the first selection of row 0 does not call the
    // handler while the panel does not exist yet.
    if (switched) QObject::connect(enabled, &QComboBox::currentIndexChanged, enabled, [switched] { switched(); });
    QWidget* panel = out.panel = new QWidget(group);
    panel->setObjectName("PANEL_NetworkShare");
    // Starting at 60 with 64 taken off leaves 4 pixels at the bottom: for a height of 300 the
    // panel is 236 high and ends at 296.
    panel->setGeometry(4, 60, 362, height - 64);
    // Hidden to match the initial "Disable" row; FillShare and ShareSwitched show it later.
    panel->hide();
    auto edit = [panel](const char* name, int y, int length) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(name);
        e->setGeometry(120, y, 220, 24);
        // The limit applies to text set by code as well as to typing, so FillShare's values are
        // cut to it too.
        e->setMaxLength(length);
        return e;
    };
    PageLabel(panel, nullptr, "PC Name", 8, 6, 100);
    out.pcName = edit("EDIT_PCName", 4, 63);
    PageLabel(panel, nullptr, "Workgroup", 8, 36, 100);
    out.workGroup = edit("EDIT_WorkGroup", 34, 15);
    PageLabel(panel, nullptr, "User Name", 8, 66, 100);
    QLabel* user = PageLabel(panel, "LABEL_DvrBackup", "dvrbackup", 120, 66, 200);
    PageLabel(panel, nullptr, "Password", 8, 96, 100);
    out.password = edit("EDIT_NetPassword", 94, 63);
    // Only the display is masked; text() still returns the real characters, which SaveShare
    // compares and writes.
    out.password->setEchoMode(QLineEdit::Password);
    PageLabel(panel, nullptr, "Camera", 8, 128, 100);
    // The user name label has no slot, so it is returned for callers that need to reach it.
    return user;
}

}  // namespace remotesetup4
