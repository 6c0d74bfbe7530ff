// The main window's saved views: saving, choosing, renaming and deleting
// them, the "[Last]" view and the default view after login.
#include "cmsmain/TFORM_Main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>

#include <optional>

#include "cmsmain/Dialogs.h"
#include "cmsmain/TFORM_QuickTag.h"
#include "controls/TImageBtn.h"
#include "libcms/config/VelmoraXml.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"

Q_DECLARE_LOGGING_CATEGORY(lcMain)

namespace {

// The split button of a view's layout; null for a layout without one.
TImageBtn* SplitButtonFor(TFORM_Main& w, int type) {
    switch (type) {
        case 1: return w.IMAGEBTN_1;
        case 2: return w.IMAGEBTN_2;
        case 3: return w.IMAGEBTN_3;
        case 4: return w.IMAGEBTN_4;
        case 5: return w.IMAGEBTN_5;
        case 6: return w.IMAGEBTN_6;
        case 7: return w.IMAGEBTN_7;
        // Layout and button numbers part here: there is no button for layouts 8 and 9, so layout
        // 10 belongs to IMAGEBTN_8 and layout 12 to IMAGEBTN_10.
        case 10: return w.IMAGEBTN_8;
        case 11: return w.IMAGEBTN_9;
        case 12: return w.IMAGEBTN_10;
        default: return nullptr;
    }
}

}  // namespace

std::string TFORM_Main::LastViewName() const { return siLang1("IDS_20"); }

// Writes the whole configSet_, not just the view that changed. It returns nothing: a failed write
// is logged, the change stays in memory, and the callers go on to refill their list.
void TFORM_Main::WriteViewFile() {
    // Writing here would replace the unreadable file with the set held in memory, so the file is
    // left as it is and view changes last only as long as the program runs.
    if (viewFileBlocked_) {
        qCWarning(lcMain, "the views are not written over a Velmora.xml that could not be read");
        return;
    }
    const std::string file = (profileFolder_ / "Velmora.xml").string();
    if (SaveConfigSetToXml(file, &configSet_) != cms::ConfigSetSave::Written) {
        qCWarning(lcMain, "the views cannot be written");
    }
}

namespace {

// What a view shows, taken from another: layout, cameras, arrangements and
// the tour and event-to-zoom modes; the tours themselves stay the view's.
void TakePlacement(POS_SET_DATA& view, const POS_SET_DATA& from) {
    // NAME is not among the copied fields, so the receiving entry keeps the name it is being saved
    // under.
    view.SPLIT_MODE = from.SPLIT_MODE;
    view.SEQ_MODE = from.SEQ_MODE;
    view.ZOOM_MODE = from.ZOOM_MODE;
    view.POS = from.POS;
    view.DRAWER_SPLIT = from.DRAWER_SPLIT;
}

// Gives the first view of that name on one screen, or null. The pointer goes into the screen's own
// list, so it holds only until that list changes.
const POS_SET_DATA* FindView(const USER_MONITOR_DATA& screen, const std::string& name) {
    for (const POS_SET_DATA& view : screen.POS_SET_LIST) {
        if (view.NAME == name) return &view;
    }
    return nullptr;
}

}  // namespace

// Saves the current picture under the name on the screens that SaveViews hands to the callback,
// then writes the file. The callback fills one view for one screen: monitor windows are captured
// one by one, the main grid is captured from m_Live, and a held "[Last]" is copied from an
// existing view instead.
void TFORM_Main::SaveMonitorViews(const std::string& name) {
    // "[Last]" is what the operator sees or is about to see, never a grid
    // emptied only to be filled again: while a view is being applied it
    // shows that view, and before that what it showed before.
    const bool held = name == LastViewName() && lastViewHeld_;
    // A copy and not a pointer, because SaveViews gets the same CONFIG_DATA and the callback
    // writes into its views while this value is still needed.
    std::optional<POS_SET_DATA> applying;
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    // The index was noted when the view was chosen and the list may have changed since, so it is
    // checked against the present size before use.
    if (held && !screens.empty() && pendingView_.index >= 0 &&
        static_cast<std::size_t>(pendingView_.index) < screens.front().POS_SET_LIST.size()) {
        applying = screens.front().POS_SET_LIST[pendingView_.index];
    }
    // Counts the monitor windows used so far. Screens and windows are matched by order: the first
    // monitor screen with a SCREEN_ID above 0 takes window 0, the second window 1. A monitor
    // screen with SCREEN_ID 0 uses up no window, and screens beyond the last window keep the view
    // as it was handed in.
    std::size_t monitor = 0;
    qenodvr::SaveViews(configSet_.CONFIG_DATA, name, LastViewName(),
                       [&](std::size_t, const USER_MONITOR_DATA& screen, POS_SET_DATA& view) {
                           // A view being applied is on the monitor windows already.
                           const POS_SET_DATA* before = held && !applying ? FindView(screen, name) : nullptr;
                           if (screen.TYPE == cms::kScreenMonitor) {
                               if (screen.SCREEN_ID > 0 && monitor < m_MonitorWindows.size()) {
                                   if (before) {
                                       TakePlacement(view, *before);
                                       // The window is counted although nothing is captured from
                                       // it; otherwise the next monitor screen would be paired
                                       // with this one's window.
                                       ++monitor;
                                   } else {
                                       m_MonitorWindows[monitor++]->CaptureView(view);
                                   }
                               }
                               return;
                           }
                           if (screen.TYPE != cms::kScreenMain) return;
                           // The view being applied goes before the earlier "[Last]". Both are
                           // null for any other name, which is then captured from the live grid
                           // below.
                           if (applying || before) {
                               TakePlacement(view, applying ? *applying : *before);
                               return;
                           }
                           // ContinueViewApply reads both modes back to decide whether a tour or
                           // event-to-zoom starts with the view.
                           view.SEQ_MODE = SequencerViewMode();
                           view.ZOOM_MODE = EventZoomViewMode();
                           // A touring grid is saved with the cameras it will come back to.
                           m_Live.CaptureView(
                               view,
                               [this](int dvr) {
                                   // Cameras are stored by the DVR's address and not by its slot
                                   // number; ContinueViewApply turns the address back into a slot.
                                   // A number outside the list gives an empty address.
                                   return dvr >= 0 && dvr < MAX_SERVERS ? (*dvrList_)[dvr].IP : std::string();
                               },
                               SequencerRunning() ? &m_PreSequencerLayout.windowCamera : nullptr);
                       });
    // One write after all screens are filled, which also carries a DEF_POS that IMAGEBTN_SaveClick
    // set just before.
    WriteViewFile();
}

// Changes the set in memory only. The caller has to follow with WriteViewFile and FillQuickSelect,
// as IMAGEBTN_DelClick does.
void TFORM_Main::DeleteViewByName(const std::string& name) { qenodvr::DeleteViewByName(configSet_.CONFIG_DATA, name); }

void TFORM_Main::COMBOBOX_QuickSelectChange() { ApplyQuickSelect(false); }

// First half of choosing a view: the monitor windows get theirs at once, while the main grid is
// only emptied and the choice noted in pendingView_. ContinueViewApply does the rest when the
// timer fires. With clearSelection the list ends up with no entry chosen.
void TFORM_Main::ApplyQuickSelect(bool clearSelection) {
    const int index = COMBOBOX_QuickSelect->currentIndex();
    if (index < 0) return;
    const std::string name = COMBOBOX_QuickSelect->itemText(index).toStdString();
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    // Screen 0 is the main window's, so monitor window k uses screen k + 1. Writing the test as k
    // + 1 < size also keeps an empty screen list from wrapping round, which size - 1 would do.
    for (std::size_t k = 0; k < m_MonitorWindows.size() && k + 1 < screens.size(); ++k) {
        for (const POS_SET_DATA& view : screens[k + 1].POS_SET_LIST) {
            if (view.NAME == name) m_MonitorWindows[k]->ApplyView(view);
        }
    }
    m_StartViewPending = false;
    // The tour and event-to-zoom are ended before the windows are cleared, so neither is still
    // switching cameras in the emptied grid. ContinueViewApply starts them anew if the view asks
    // for them.
    if (SequencerRunning()) StopSequencer();
    if (m_EventZoomMode == 1 || m_EventZoomMode == 2) EndEventZoom();
    ClearAllWindows();
    // From here until ContinueViewApply resets it, a save of "[Last]" copies a view instead of
    // capturing the empty grid.
    lastViewHeld_ = true;
    // The devices get a moment to let go of the cameras before the view's
    // own are asked for; the window keeps running meanwhile.
    pendingView_ = {index, clearSelection};
    // A second choice within the delay overwrites pendingView_, so the main grid gets only the
    // later view.
    SetTimerEnabled(cmsmain::kTimerViewApply, true, cmsmain::kViewApplyDelayMs);
}

// Second half of ApplyQuickSelect, run by the timer: fills the main grid, then sets the split
// button, the tree icons, the tour and zoom modes and the list to match.
void TFORM_Main::ContinueViewApply() {
    // Stopped first, so that one choice is applied once and not again at the next interval.
    SetTimerEnabled(cmsmain::kTimerViewApply, false, cmsmain::kViewApplyDelayMs);
    // Taken out and reset before anything is applied, so later code does not find a choice that is
    // already being handled.
    const PendingViewApply pending = pendingView_;
    pendingView_ = {};
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    // The view may have been deleted during the delay; an index beyond the list then applies
    // nothing.
    if (screens.empty() || pending.index < 0 ||
        static_cast<std::size_t>(pending.index) >= screens.front().POS_SET_LIST.size()) {
        return;
    }
    // Copied, since a save or delete that changes the list during the calls below would leave a
    // reference dangling.
    const POS_SET_DATA view = screens.front().POS_SET_LIST[pending.index];
    // From here the grid shows the view, waiting windows included.
    lastViewHeld_ = false;
    // Spans both the placing of the cameras and the split button's click, so code reached from
    // either can tell a view from an operator's own change.
    m_ViewApplying = true;
    const int dvrCount = config_ ? config_->DVR_COUNT : 0;
    // The reverse of the lookup in SaveMonitorViews: each stored address becomes a slot number
    // again. Without config_ the count is 0, so no slot is searched.
    m_Live.ApplyView(view, [this, dvrCount](const std::string& host) {
        return qenodvr::FindDvrByHost(*dvrList_, dvrCount, host);
    });
    // Runs the button's click handler as a press would. A layout without a button, such as 8,
    // skips this and keeps what ApplyView did.
    if (TImageBtn* button = SplitButtonFor(*this, view.SPLIT_MODE)) IMAGEBTN_1Click(button);
    m_ViewApplying = false;
    // Must come before the loop, which marks the placed cameras one by one; afterwards it would
    // wipe those marks.
    ResetCameraIcons();
    // The tree shows the cameras the view placed.
    for (int d = 0; d < MAX_SERVERS; ++d) {
        for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
            if (m_CameraWindow[d][c] > 0) CameraShown(d, c);
        }
    }
    // Tours and event-to-zoom start only once the grid is filled. Other mode values start nothing.
    if (view.SEQ_MODE == 1 || view.SEQ_MODE == 4 || view.SEQ_MODE == 16) StartViewTours(view.SEQ_MODE);
    if (view.ZOOM_MODE == 1 || view.ZOOM_MODE == 4 || view.ZOOM_MODE == 8 || view.ZOOM_MODE == 99) {
        StartViewEventZoom(view.ZOOM_MODE);
    }
    COMBOBOX_QuickSelect->setCurrentIndex(pending.clearSelection ? -1 : pending.index);
    if (VCL_Monitor) VCL_Monitor->PosSelectCH(-1);
    Button_Delete->setEnabled(true);
    // Entry 0 can be applied but not renamed. The test uses the applied index because the list may
    // just have been set to -1.
    Button_Rename->setEnabled(pending.index != 0);
    qCDebug(lcMain, "select ok.........");
}

// Applies "[Last]" and then leaves the list without a chosen entry, through clearSelection. If the
// list has no such entry, the grid stays as it is.
void TFORM_Main::LoadDefaultSelect() {
    const int index = COMBOBOX_QuickSelect->findText(QString::fromStdString(LastViewName()), Qt::MatchExactly);
    if (index < 0) return;
    // ApplyQuickSelect takes its view from the list's current entry, so the entry is set first.
    COMBOBOX_QuickSelect->setCurrentIndex(index);
    ApplyQuickSelect(true);
}

void TFORM_Main::SelectDefaultView() {
    m_StartViewPending = false;
    const QString name = QString::fromStdString(configSet_.CONFIG_DATA.DEF_POS);
    // An empty DEF_POS means there is no default, so it is not looked up. With that or an unknown
    // name the index is -1: the list shows no choice and no view is applied.
    const int index = name.isEmpty() ? -1 : COMBOBOX_QuickSelect->findText(name, Qt::MatchExactly);
    COMBOBOX_QuickSelect->setCurrentIndex(index);
    if (index >= 0) COMBOBOX_QuickSelectChange();
}

void TFORM_Main::IMAGEBTN_SaveClick() {
    if (accessLevel_ != 1) {
        cmsmain::ShowMessage(this, "Permission Deny", "Velmora");
        return;
    }
    TFORM_QuickTag tag(this, LastViewName());
    tag.SetLanguage(siLang1.language());
    tag.EDIT_Name->clear();
    if (cmsmain::CurrentDialogs().Exec(tag) != QDialog::Accepted) return;
    const std::string name = tag.EDIT_Name->text().toStdString();
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    if (!screens.empty()) {
        for (const POS_SET_DATA& view : screens.front().POS_SET_LIST) {
            // The first screen's list stands for all screens here. Cancelling leaves before
            // DEF_POS or any view has been touched.
            if (view.NAME != name) continue;
            QMessageBox ask(QMessageBox::Warning, "Warning", "Do you want to overwrite ?",
                            QMessageBox::Ok | QMessageBox::Cancel, this);
            if (cmsmain::CurrentDialogs().Exec(ask) != QMessageBox::Ok) return;
        }
    }
    // Set before SaveMonitorViews so that the same file write contains it. An unchecked box leaves
    // the present default alone.
    if (tag.CHECKBOX_Default->isChecked()) configSet_.CONFIG_DATA.DEF_POS = name;
    SaveMonitorViews(name);
    // Counted after the save, as screens is a reference to the live list. With five views the last
    // one, index 4, is passed on; with no screen it is -1.
    const int count = screens.empty() ? 0 : static_cast<int>(screens.front().POS_SET_LIST.size());
    FillQuickSelect(count - 1);
}

void TFORM_Main::IMAGEBTN_RenameClick() {
    if (accessLevel_ != 1) {
        cmsmain::ShowMessage(this, "Permission Deny", "Velmora");
        return;
    }
    const int index = COMBOBOX_QuickSelect->currentIndex();
    if (index < 0) {
        cmsmain::ShowMessage(this, "Please select tag", "Velmora");
        return;
    }
    const std::string oldName = COMBOBOX_QuickSelect->itemText(index).toStdString();
    TFORM_QuickTag tag(this, LastViewName());
    tag.SetLanguage(siLang1.language());
    tag.EDIT_Name->setText(QString::fromStdString(oldName));
    // Preset from the present default, so accepting the dialog with only the name edited passes
    // the same default state on.
    tag.CHECKBOX_Default->setChecked(oldName == configSet_.CONFIG_DATA.DEF_POS);
    if (cmsmain::CurrentDialogs().Exec(tag) == QDialog::Accepted) {
        const std::string newName = tag.EDIT_Name->text().toStdString();
        if (qenodvr::RenameViews(configSet_.CONFIG_DATA, index, oldName, newName, tag.CHECKBOX_Default->isChecked()) ==
            qenodvr::RenameOutcome::kDuplicate) {
            cmsmain::ShowMessage(this, "Tag name duplicated!", "Velmora");
        }
    }
    // Reached after a cancelled dialog or a duplicate name as well; neither skips the write or the
    // refill.
    WriteViewFile();
    FillQuickSelect(index);
}

void TFORM_Main::IMAGEBTN_DelClick() {
    if (accessLevel_ != 1) {
        cmsmain::ShowMessage(this, "Permission Deny", "Velmora");
        return;
    }
    const int index = COMBOBOX_QuickSelect->currentIndex();
    if (index < 0) {
        cmsmain::ShowMessage(this, "Please select tag", "Velmora");
        return;
    }
    const std::string name = COMBOBOX_QuickSelect->itemText(index).toStdString();
    // "[Last]" is not deleted: the press only takes the choice off the list and the file is not
    // written.
    if (name == LastViewName()) {
        COMBOBOX_QuickSelect->setCurrentIndex(-1);
        return;
    }
    // Otherwise the written file would name a default view that no longer exists. It has to happen
    // before WriteViewFile.
    if (name == configSet_.CONFIG_DATA.DEF_POS) configSet_.CONFIG_DATA.DEF_POS.clear();
    DeleteViewByName(name);
    WriteViewFile();
    FillQuickSelect(-1);
}
