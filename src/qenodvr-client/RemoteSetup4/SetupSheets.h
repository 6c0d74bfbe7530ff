#pragma once

// The groups of controls the system and network sheets of the generation-4
// and generation-3 setup forms both lay out: the same names, captions and
// places, only a group's top or height may differ. Each builder creates its
// group on the sheet and hands the controls back through the form's own
// members (the slots); the forms then add what only their generation has.
// GUI thread only.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>

#include <functional>
#include <initializer_list>

#include "controls/TCSpinEdit.h"

namespace remotesetup4 {

// A sheet's label (plain text), group box and list.
QLabel* PageLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 160);
QGroupBox* PageGroup(QWidget* parent, const char* name, const char* caption, QRect at);
QComboBox* PageList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 120);

// ---- the system sheet ----

// "DVR Date Time": date, time, zone and the daylight marks, read only.
struct DateTimeSlots {
    QGroupBox*& group;
    QLabel*& date;
    QLabel*& time;
    QLabel*& zone;
    QLabel*& daylightLabel;
    QCheckBox*& daylight;
};
void BuildDateTimeGroup(QWidget* sheet, const DateTimeSlots& out);

// "Disk Recycle" with its days box; `typed` runs on each edit.
void BuildRecycleGroup(QWidget* sheet, QGroupBox*& group, TCSpinEdit*& recycle, const std::function<void()>& typed);

// "Security": a caption and a value label a row, in the given order.
struct SecurityRow {
    const char* caption;
    const char* name;
    QLabel*& value;
};
void BuildSecurityGroup(QWidget* sheet, QGroupBox*& group, QRect at, std::initializer_list<SecurityRow> rows);

// "Watchdog" with its list of time-outs.
void BuildWatchdogGroup(QWidget* sheet, QGroupBox*& group, QComboBox*& watchdog, QRect at);

// ---- the network sheet ----

// "Network": the interface's addresses, read only.
struct AddressSlots {
    QGroupBox*& group;
    QLabel*& ip;
    QLabel*& netmask;
    QLabel*& gateway;
    QLabel*& dns;
};
void BuildAddressGroup(QWidget* sheet, const AddressSlots& out);

// "Remote Control": the remote monitor list and the port box (`typed` runs
// on each edit); the generations add their frame-rate rows to the group.
void BuildRemoteControlGroup(QWidget* sheet, QGroupBox*& group, QComboBox*& monitor, TCSpinEdit*& port, int height,
                             const std::function<void()>& typed);

// "DDNS" at `top` and "PPPoE" under it.
struct ServiceSlots {
    QGroupBox*& ddnsGroup;
    QLabel*& ddns;
    QGroupBox*& pppoeGroup;
    QLabel*& pppoe;
};
void BuildServiceGroups(QWidget* sheet, const ServiceSlots& out, int top);

// "Network Share": the switch (`switched` runs on each change) and, on the
// panel it shows, the PC name, workgroup, the fixed user and the password
// down to the "Camera" caption; the generations put their camera choice
// beside that caption (from y 124 of the panel) and bind the texts' typing
// rules. Answers the label of the fixed user name.
struct ShareSlots {
    QGroupBox*& group;
    QComboBox*& enabled;
    QWidget*& panel;
    QLineEdit*& pcName;
    QLineEdit*& workGroup;
    QLineEdit*& password;
};
QLabel* BuildShareGroup(QWidget* sheet, const ShareSlots& out, int height, const std::function<void()>& switched);

}  // namespace remotesetup4
