// The alarm page of the generation-4 setup form: the rule list, the detail
// tree of a rule's events, the rule wizard and the motion-mask check.
//
// Rules live in the setup object's alarm model; the page keeps no rule
// across a show: list rows are model positions. A new rule or a copy of a
// rule joins the model only when its event step finishes; an abandoned one
// stays in the model's store, out of every list, until the next load (a
// copy shares its event records with its rule, so nothing of it is freed
// on its own).
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <mutex>
#include <vector>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/AlarmStepDialogs.h"
#include "qenodvr-client/RemoteSetup4/Setup4AlarmRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventNormal.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmRule.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

// These join the texts of the form's main source under the same form name, so siLang1 finds both
// sets. The type texts are reached through the listTextId of a rule's type row.
void RegisterSetup4AlarmTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup4", {
            {"IDS_0", "Event:"},
            {"IDS_1", "Trigger:"},
            {"IDS_2", "Remote can't be set, please to DVR"},
            {"IDS_3", "All Events -> E-Mail"},
            {"IDS_4", "All Events -> FTP"},
            {"IDS_5", "All Events -> SMS"},
            {"IDS_6", "All Events -> DO"},
            {"IDS_7", "Camera Motion -> Camera Zoom In"},
            {"IDS_8", "Camera Motion -> Camera PTZ"},
            {"IDS_9", "DI -> DO"},
            {"IDS_12", "Camera Mask Setup Change. The action will affect Motion to PTZ. Do you really want to "
                       "continue?"},
            {"IDS_13", "DI -> Camera Recording"},
            {"IDS_14", "DI -> Camera Zoom In"},
            {"IDS_15", "Camera Motion -> DO"},
            {"IDS_16", "Camera V-Loss -> DO"},
            {"IDS_17", "DI -> Camera PTZ"},
            {"Add", "Add"},
            {"Modify", "Modify"},
            {"Delete", "Delete"},
            {"Configure", "Configure"},
            {"No.", "No."},
            {"Description", "Description"},
            {"Status", "Status"},
            {"Type", "Type"},
            {"Interval", "Interval"},
            {"Detail", "Detail"},
        });
    });
}

// Rules of these two types are listed like the others, but Modify and Delete refuse them with the
// IDS_2 message. The match is on the exact type text.
bool AlarmCallMonitorType(const std::string& type) {
    return type == "Camera Motion -> Call Monitor" || type == "DI -> Call Monitor";
}

}  // namespace

// Builds the page with fixed places and English captions; FillAlarmRuleList puts in the translated
// ones. Nothing is read from the setup object here, which does not exist yet when the constructor
// calls this.
void TDVRRemoteSetup4::BuildAlarmSheet() {
    RegisterSetup4AlarmTexts();
    TABSHEET_Alarm = new QWidget;
    TABSHEET_Alarm->setObjectName("TABSHEET_Alarm");
    auto button = [this](QPushButton*& b, const char* name, const char* text, int x, int w,
                         void (TDVRRemoteSetup4::*click)()) {
        b = new QPushButton(text, TABSHEET_Alarm);
        b->setObjectName(name);
        b->setGeometry(x, 8, w, 25);
        connect(b, &QPushButton::clicked, this, click);
    };
    button(BITBTN_AlarmAdd, "BITBTN_AlarmAdd", "Add", 8, 75, &TDVRRemoteSetup4::BITBTN_AlarmAddClick);
    button(BITBTN_AlarmModify, "BITBTN_AlarmModify", "Modify", 96, 75, &TDVRRemoteSetup4::BITBTN_AlarmModifyClick);
    button(BITBTN_AlarmDel, "BITBTN_AlarmDel", "Delete", 184, 75, &TDVRRemoteSetup4::BITBTN_AlarmDelClick);
    button(BITBTN_AlarmConfig, "BITBTN_AlarmConfig", "Configure", 272, 90,
           &TDVRRemoteSetup4::BITBTN_AlarmConfigClick);
    auto* bevel = new QFrame(TABSHEET_Alarm);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 44, 766, 2);

    LISTVIEW_AlarmRuleList = new QTreeWidget(TABSHEET_Alarm);
    LISTVIEW_AlarmRuleList->setObjectName("LISTVIEW_AlarmRuleList");
    LISTVIEW_AlarmRuleList->setGeometry(8, 56, 766, 201);
    LISTVIEW_AlarmRuleList->setRootIsDecorated(false);
    LISTVIEW_AlarmRuleList->setColumnCount(5);
    LISTVIEW_AlarmRuleList->setHeaderLabels({"No.", "Description", "Status", "Type", "Interval"});
    // The rows have to stay in model order, because the handlers pass a row's index to the setup
    // object as the rule's position. Sorting the list by a column would make them act on the wrong
    // rule.
    LISTVIEW_AlarmRuleList->header()->setSectionsClickable(false);
    LISTVIEW_AlarmRuleList->setColumnWidth(1, 150);
    LISTVIEW_AlarmRuleList->setColumnWidth(2, 100);
    LISTVIEW_AlarmRuleList->setColumnWidth(3, 220);
    LISTVIEW_AlarmRuleList->setColumnWidth(4, 100);
    LISTVIEW_AlarmRuleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Modify, Delete and the detail tree work on the first selected row alone, so no more than one
    // may be selected.
    LISTVIEW_AlarmRuleList->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_AlarmRuleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This also runs when FillAlarmRuleList selects the first row, which is how the detail tree
    // gets its content after a refill.
    connect(LISTVIEW_AlarmRuleList, &QTreeWidget::itemSelectionChanged, this,
            &TDVRRemoteSetup4::LISTVIEW_AlarmRuleListChange);

    GROUPBOX_AlarmDetail = new QGroupBox("Detail", TABSHEET_Alarm);
    GROUPBOX_AlarmDetail->setObjectName("GROUPBOX_AlarmDetail");
    GROUPBOX_AlarmDetail->setGeometry(8, 264, 766, 242);
    TREEVIEW_AlarmDetailTree = new QTreeWidget(GROUPBOX_AlarmDetail);
    TREEVIEW_AlarmDetailTree->setObjectName("TREEVIEW_AlarmDetailTree");
    TREEVIEW_AlarmDetailTree->setGeometry(8, 20, 750, 214);
    TREEVIEW_AlarmDetailTree->setHeaderHidden(true);
    TREEVIEW_AlarmDetailTree->setIndentation(19);
    TREEVIEW_AlarmDetailTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TDVRRemoteSetup4::TABSHEET_AlarmShow() {
    // The number must match the place of the alarm page among the constructor's AddPage calls,
    // counted from 0.
    SwitchPage(2);
    FillAlarmRuleList();
}

// Rebuilds the whole list from the model, captions included, so a changed language shows at the
// next fill. It is apart from TABSHEET_AlarmShow so that a finished load can refresh the rows
// without bringing the alarm page to the front.
void TDVRRemoteSetup4::FillAlarmRuleList() {
    BITBTN_AlarmAdd->setText(siLang1.q("Add"));
    BITBTN_AlarmModify->setText(siLang1.q("Modify"));
    BITBTN_AlarmDel->setText(siLang1.q("Delete"));
    BITBTN_AlarmConfig->setText(siLang1.q("Configure"));
    GROUPBOX_AlarmDetail->setTitle(siLang1.q("Detail"));
    LISTVIEW_AlarmRuleList->setHeaderLabels(
        {siLang1.q("No."), siLang1.q("Description"), siLang1.q("Status"), siLang1.q("Type"), siLang1.q("Interval")});

    long address = 0;
    RemoteSetup1->get_AlarmConfig(&address);
    // The model comes back as an address in a number. Zero gives a null pointer, the size below
    // then stays 0 and the list ends up empty.
    auto* alarm = reinterpret_cast<_ALARM*>(address);
    {
        // Keeps clearing from running the selection handler while the list is being rebuilt.
        const QSignalBlocker quiet(LISTVIEW_AlarmRuleList);
        LISTVIEW_AlarmRuleList->clear();
    }
    long size = 0;
    if (alarm) RemoteSetup1->GetRuleSetSize(alarm->RuleSetData, &size);
    for (long i = 0; i < size; ++i) {
        ALARM_RULE* rule = nullptr;
        if (FAILED(RemoteSetup1->GetRuleByIndex(alarm->RuleSetData, i, &rule)) || !rule) continue;
        const RULE_INFO& info = rule->RuleInfo;
        const remotesetup4::AlarmTypeRow* type = remotesetup4::FindAlarmType(remotesetup4::AlarmRuleType(*rule));
        const QSignalBlocker quiet(LISTVIEW_AlarmRuleList);
        auto* row = new QTreeWidgetItem(LISTVIEW_AlarmRuleList);
        row->setText(0, QString::number(info.No));
        // The name sits in a fixed array and may fill it without a closing zero, so the length is
        // bounded by the array's size.
        row->setText(1, QString::fromUtf8(info.RuleName, int(strnlen(info.RuleName, sizeof info.RuleName))));
        row->setText(2, QString::fromStdString(
                            remotesetup4::AlarmDesc(info.StatDesc, info.StatDescCount, info.StatusIndex)));
        // A type that is not in the table, or that has no list text, leaves this column blank; the
        // rule still gets its row.
        row->setText(3, type && type->listTextId ? siLang1.q(type->listTextId) : QString());
        row->setText(4, QString::number(rule->Trigger.Interval));
    }
    // With no row to select, no selection change comes to renew the detail tree, so the last
    // rule's details are removed here.
    if (LISTVIEW_AlarmRuleList->topLevelItemCount() == 0) {
        TREEVIEW_AlarmDetailTree->clear();
        return;
    }
    // Done with signals on: the selection it makes runs LISTVIEW_AlarmRuleListChange, which fills
    // the detail tree for the first rule.
    LISTVIEW_AlarmRuleList->setCurrentItem(LISTVIEW_AlarmRuleList->topLevelItem(0));
    if (!m_closing) LISTVIEW_AlarmRuleList->setFocus();
}

// Fetches the rule again by its position on each change instead of keeping a pointer in the row,
// as a load may replace the model. When nothing is selected the tree keeps what it shows.
void TDVRRemoteSetup4::LISTVIEW_AlarmRuleListChange() {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_AlarmRuleList->selectedItems();
    if (selected.isEmpty()) return;
    // Cleared before the model is asked, so a rule that cannot be fetched or has no events leaves
    // an empty tree and not the details of the rule before it.
    TREEVIEW_AlarmDetailTree->clear();
    long address = 0;
    RemoteSetup1->get_AlarmConfig(&address);
    auto* alarm = reinterpret_cast<_ALARM*>(address);
    ALARM_RULE* rule = nullptr;
    const int position = LISTVIEW_AlarmRuleList->indexOfTopLevelItem(selected.front());
    if (!alarm || FAILED(RemoteSetup1->GetRuleByIndex(alarm->RuleSetData, position, &rule)) || !rule) return;
    const long handle = rule->AlarmEventSet.AlarmEventData;
    long size = 0;
    if (!handle || FAILED(RemoteSetup1->GetEventSetSize(handle, &size)) || size < 1) return;
    // The pointers are borrowed from the model and used only within this call. Events that cannot
    // be fetched are left out.
    std::vector<const ALARM_EVENT*> events;
    for (long i = 0; i < size; ++i) {
        ALARM_EVENT* event = nullptr;
        if (SUCCEEDED(RemoteSetup1->GetEventByIndex(handle, i, &event)) && event) events.push_back(event);
    }
    // IDS_0 and IDS_1 are the "Event:" and "Trigger:" captions. Each node becomes a top-level item
    // with its triggers as children.
    for (const remotesetup4::AlarmTreeNode& node :
         remotesetup4::AlarmTree(*rule, events, siLang1("IDS_0"), siLang1("IDS_1"))) {
        auto* item = new QTreeWidgetItem(TREEVIEW_AlarmDetailTree, {QString::fromStdString(node.text)});
        for (const std::string& trigger : node.triggers)
            new QTreeWidgetItem(item, {QString::fromStdString(trigger)});
    }
    TREEVIEW_AlarmDetailTree->expandAll();
    if (TREEVIEW_AlarmDetailTree->topLevelItemCount() > 0)
        TREEVIEW_AlarmDetailTree->setCurrentItem(TREEVIEW_AlarmDetailTree->topLevelItem(0));
}

// The rule is allocated from the model's store but is not yet in the rule set. It joins the set
// when the wizard finishes; with no position given, the wizard adds it as a new rule.
void TDVRRemoteSetup4::BITBTN_AlarmAddClick() {
    long address = 0;
    RemoteSetup1->get_AlarmConfig(&address);
    auto* alarm = reinterpret_cast<_ALARM*>(address);
    ALARM_RULE* rule = nullptr;
    if (!alarm || FAILED(RemoteSetup1->AllocAlarmNotice(alarm->RuleSetData, &rule)) || !rule) return;
    RunAlarmRuleWizard(alarm, rule);
}

// Runs the wizard on a clone and passes the row's position along, so the finished clone can take
// the place of the rule it was made from.
void TDVRRemoteSetup4::BITBTN_AlarmModifyClick() {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_AlarmRuleList->selectedItems();
    if (selected.isEmpty()) return;
    long address = 0;
    RemoteSetup1->get_AlarmConfig(&address);
    auto* alarm = reinterpret_cast<_ALARM*>(address);
    const int position = LISTVIEW_AlarmRuleList->indexOfTopLevelItem(selected.front());
    ALARM_RULE* rule = nullptr;
    if (!alarm || FAILED(RemoteSetup1->GetRuleByIndex(alarm->RuleSetData, position, &rule)) || !rule) return;
    // Tested before anything is allocated, so a refused rule leaves no spare copy in the store.
    if (AlarmCallMonitorType(remotesetup4::AlarmRuleType(*rule))) {
        Message("IDS_2", "Message");
        return;
    }
    ALARM_RULE* copy = nullptr;
    if (FAILED(RemoteSetup1->AllocAlarmNotice(alarm->RuleSetData, &copy)) || !copy) return;
    RemoteSetup1->CloneAlarmRule(rule, copy);
    RunAlarmRuleWizard(alarm, copy, position);
}

// Deletes by position, not by the number shown in the first column, and does not ask first.
void TDVRRemoteSetup4::BITBTN_AlarmDelClick() {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_AlarmRuleList->selectedItems();
    if (selected.isEmpty()) return;
    long address = 0;
    RemoteSetup1->get_AlarmConfig(&address);
    auto* alarm = reinterpret_cast<_ALARM*>(address);
    const int position = LISTVIEW_AlarmRuleList->indexOfTopLevelItem(selected.front());
    ALARM_RULE* rule = nullptr;
    if (!alarm || FAILED(RemoteSetup1->GetRuleByIndex(alarm->RuleSetData, position, &rule)) || !rule) return;
    if (AlarmCallMonitorType(remotesetup4::AlarmRuleType(*rule))) {
        Message("IDS_2", "Message");
        return;
    }
    RemoteSetup1->DeleteAlarmNotice(alarm->RuleSetData, position);
    // The rules behind the deleted one have moved up: with four rules, deleting position 1 turns
    // positions 2 and 3 into 1 and 2. The refill brings the rows in line with that and selects the
    // first one.
    TABSHEET_AlarmShow();
}

// Needs no selected rule, as the dialog works on the setup object as a whole. The rule list is not
// refilled when it closes.
void TDVRRemoteSetup4::BITBTN_AlarmConfigClick() {
    std::unique_ptr<QDialog> dialog =
        remotesetup4::MakeAlarmConfigDialog(this, siLang1.language(), RemoteSetup1.get());
    cmsmain::CurrentDialogs().Exec(*dialog);
}

// A null rule answers -1, and RunAlarmZoomInStep takes a negative index as "no such source".
int TDVRRemoteSetup4::GetSourceIndex(const ALARM_RULE* rule, const std::string& name) const {
    return rule ? remotesetup4::AlarmSourceIndex(*rule, name) : -1;
}

// Alternates between two dialogs, the rule's settings and the event step its type calls for, until
// the event step is accepted or either one is left. Only an accepted event step adds the rule to
// the set; each other way out returns before that.
void TDVRRemoteSetup4::RunAlarmRuleWizard(_ALARM* alarm, ALARM_RULE* rule, int replacing) {
    if (!alarm || !rule) return;
    // Each dialog runs its own event loop, in which this window may be destroyed. The guarded
    // pointer then turns null, so it has to be tested after each dialog before a member is used.
    QPointer<TDVRRemoteSetup4> self(this);
    const int language = siLang1.language();
    const int diCount = alarm->DiData.MaxDiCount;
    const int doCount = alarm->DoData.MaxDoCount;
    const remotesetup4::SERVER_INFO server{m_host, int(remotesetup4::LeadingNumber(m_port)), m_userName,
                                           m_password};
    for (;;) {
        int result = QDialog::Rejected;
        {
            // The block ends the settings dialog's life before the event step opens. What was
            // chosen in it is read from the rule, not from the dialog.
            TFORM_K7RSUI4AlarmRule settings(this, rule, diCount, doCount);
            settings.siLang1.SetLanguage(language);
            result = cmsmain::CurrentDialogs().Exec(settings);
        }
        if (!self || result != QDialog::Accepted) return;
        // Looked up anew on each round, because going back to the settings may have given the rule
        // another type and so another step.
        const remotesetup4::AlarmTypeRow* type = remotesetup4::FindAlarmType(remotesetup4::AlarmRuleType(*rule));
        const remotesetup4::AlarmStep step = type ? type->step : remotesetup4::AlarmStep::kNone;
        // A type without a step cannot be finished here: its settings again.
        if (step == remotesetup4::AlarmStep::kNone) continue;
        switch (step) {
        case remotesetup4::AlarmStep::kZoomIn: result = RunAlarmZoomInStep(rule); break;
        case remotesetup4::AlarmStep::kMatrix: {
            TFORM_K7RSUI4AlarmEventNormal matrix(this, rule, RemoteSetup1.get(), diCount, doCount);
            matrix.siLang1.SetLanguage(language);
            result = cmsmain::CurrentDialogs().Exec(matrix);
            break;
        }
        case remotesetup4::AlarmStep::kAdvanced: {
            std::unique_ptr<QDialog> dialog = remotesetup4::MakeAlarmEventAdvanceDialog(
                this, language, rule, RemoteSetup1.get(), m_apiVersion, server);
            result = cmsmain::CurrentDialogs().Exec(*dialog);
            break;
        }
        case remotesetup4::AlarmStep::kDiToPtz: {
            std::unique_ptr<QDialog> dialog = remotesetup4::MakeAlarmEventDiToPtzDialog(
                this, language, rule, RemoteSetup1.get(), diCount, m_cameras, server);
            result = cmsmain::CurrentDialogs().Exec(*dialog);
            break;
        }
        case remotesetup4::AlarmStep::kNone: break;
        }
        // Comes before the result is looked at, since what follows uses members of the window.
        if (!self) return;
        // Going back opens the settings on the same rule object, so what it holds from the last
        // round is still there.
        if (result == remotesetup4::kAlarmStepBack) continue;
        if (result != QDialog::Accepted) return;
        if (replacing >= 0) {
            // A copy takes the place of the rule it was opened on, whatever
            // the numbers the DVR gave its rules; it keeps its own number.
            const int32_t number = rule->RuleInfo.No;
            // The position counts from 0 and the number from 1. A copy with number 7 opened on
            // position 2 goes into the call with 3 and has 7 again afterwards.
            rule->RuleInfo.No = replacing + 1;
            RemoteSetup1->AddAlarmNotice(alarm->RuleSetData, rule);
            rule->RuleInfo.No = number;
        } else {
            RemoteSetup1->AddAlarmNotice(alarm->RuleSetData, rule);
        }
        // The refill selects the first row, not the rule just finished.
        TABSHEET_AlarmShow();
        return;
    }
}

// Offers the cameras with those the rule already covers ticked, then replaces the rule's motion
// events by one for each ticked camera. A result other than Accepted, the step back included, goes
// to the wizard unchanged and leaves the events as they were.
int TDVRRemoteSetup4::RunAlarmZoomInStep(ALARM_RULE* rule) {
    // A negative camera count gives an empty list, and a count above kMaxCameras is cut to that
    // limit.
    const int count = std::clamp(m_cameras, 0, remotesetup4::kMaxCameras);
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        entries[std::size_t(i)].Caption = remotesetup4::AlarmCameraCaption(i);
        entries[std::size_t(i)].Tag = i;
    }
    const long handle = rule->AlarmEventSet.AlarmEventData;
    long size = 0;
    RemoteSetup1->GetEventSetSize(handle, &size);
    for (long i = 0; i < size; ++i) {
        ALARM_EVENT* event = nullptr;
        // SourceArg is used as an index into the entries, so it is checked against both ends: with
        // 4 cameras, 3 ticks the last entry and 4 is passed over.
        if (SUCCEEDED(RemoteSetup1->GetEventByIndex(handle, i, &event)) && event && event->SourceArg >= 0 &&
            event->SourceArg < count)
            entries[std::size_t(event->SourceArg)].Checked = true;
    }
    QPointer<TDVRRemoteSetup4> self(this);
    int result = QDialog::Rejected;
    {
        // The picker works on the vector's own storage and the ticks are read back from it below,
        // so the vector must not be resized while the picker is open.
        TFORM_K7RSUI4AlarmEventSetup picker(this, entries.data(), count);
        picker.siLang1.SetLanguage(siLang1.language());
        picker.TFRAME_SelectDevice1->SetLanguage(siLang1.language());
        result = cmsmain::CurrentDialogs().Exec(picker);
    }
    if (!self || result != QDialog::Accepted) return result;
    // The events name their source by its index in this rule's own source list, so the index is
    // looked up for the rule and not taken as fixed.
    const int motion = GetSourceIndex(rule, "Camera Motion");
    if (motion < 0) {
        // Events without a source the DVR knows would be written as none.
        qCDebug(lcRemoteSetup4) << "TDVRRemoteSetup4::RunAlarmRuleWizard: no \"Camera Motion\" in the rule's sources";
        return QDialog::Rejected;
    }
    // The old motion events go first; otherwise a camera that stays ticked would end up with two.
    // This waits until the picker is accepted and the source is found, so an early return changes
    // nothing.
    RemoveSourceEvents(rule, RemoteSetup1.get(), motion);
    for (int i = 0; i < count; ++i) {
        if (!entries[std::size_t(i)].Checked) continue;
        ALARM_EVENT* event = nullptr;
        if (FAILED(RemoteSetup1->AllocAlarmEventNotice(handle, &event)) || !event) continue;
        // Source and target are the same camera: ticks on cameras 0 and 2 give two events, one
        // with both arguments 0 and one with both 2. The event is filled in before it joins the
        // set.
        event->SourceIndex = motion;
        event->SourceArg = i;
        event->ActionIndex = ACTION_TYPE_CAMERA_ZOOM_IN;
        event->ActionArg = i;
        RemoteSetup1->AddAlarmEventNotice(handle, event);
    }
    return QDialog::Accepted;
}

// Goes through the rules first and deletes only after the scan, so the positions stay valid while
// it runs. Without an alarm model there is nothing to cut and the mask may be stored.
bool TDVRRemoteSetup4::CheckMotionMaskChange(const std::string& mask) {
    QPointer<TDVRRemoteSetup4> self(this);
    long address = 0;
    RemoteSetup1->get_AlarmConfig(&address);
    auto* alarm = reinterpret_cast<_ALARM*>(address);
    if (!alarm) return true;
    long size = 0;
    RemoteSetup1->GetRuleSetSize(alarm->RuleSetData, &size);
    bool conflicts = false, consent = false;
    // Positions of the rules to delete, in rising order, which the deletion below relies on: 1, 3
    // and 4 are deleted at 1, 2 and 2, as each deletion before them has moved them up by one.
    std::vector<long> noted;
    for (long r = 0; r < size; ++r) {
        ALARM_RULE* rule = nullptr;
        if (FAILED(RemoteSetup1->GetRuleByIndex(alarm->RuleSetData, r, &rule)) || !rule) continue;
        if (remotesetup4::AlarmRuleType(*rule) != "Camera Motion -> Camera PTZ") continue;
        const long handle = rule->AlarmEventSet.AlarmEventData;
        long events = 0;
        RemoteSetup1->GetEventSetSize(handle, &events);
        for (long e = 0; e < events; ++e) {
            ALARM_EVENT* event = nullptr;
            if (FAILED(RemoteSetup1->GetEventByIndex(handle, e, &event)) || !event) continue;
            // Only events started by the selected camera count; the event's own area is held
            // against the new mask.
            if (event->SourceArg != m_selCamera || !remotesetup4::AlarmMaskConflicts(event->MotionToPtz.MASK, mask))
                continue;
            conflicts = true;
            // A rule may have several events that conflict but must be deleted once. The scan
            // handles one rule at a time, so comparing with the last noted position is enough.
            if (noted.empty() || noted.back() != r) noted.push_back(r);
            if (!consent) {
                consent = cmsmain::AskYesNo(this, siLang1("IDS_12"), siLang1("Message"));
                // The window went away while the question was open; false keeps the caller from
                // storing the mask.
                if (!self) return false;
            }
        }
    }
    if (!conflicts) return true;
    // Without consent no rule is deleted, and the answer tells the caller not to store the mask.
    if (!consent) return false;
    // Each deletion moves the rules behind it up by one.
    for (std::size_t i = 0; i < noted.size(); ++i)
        RemoteSetup1->DeleteAlarmNotice(alarm->RuleSetData, noted[i] - long(i));
    // The alarm page is not refilled here; the deleted rules' rows go when TABSHEET_AlarmShow next
    // fills the list.
    return true;
}
