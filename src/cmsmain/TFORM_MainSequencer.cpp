// The main window's camera tours: the tour menu's items, the tours of the
// chosen view run by tovik's sequencer on the window's clock, and the tour
// set-up of that view.
#include "cmsmain/TFORM_Main.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>

#include "cmsmain/Dialogs.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerSetup.h"

namespace seq = qenodvr::sequencer;

namespace {

void RegisterTourTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"IDS_159", "Please setup sequencer."},
        {"MENUITEM_Seq1", "1"},
        {"MENUITEM_Seq4", "4"},
        {"MENUITEM_Seq16", "16"},
        {"Setup2", "Setup"},
    });
}

}  // namespace

void TFORM_Main::BuildTourControls() {
    RegisterTourTexts();
    auto add = [this](const char* name, void (TFORM_Main::*handler)()) {
        // The item's name is also the id of its text, so a new item needs an entry under that name
        // in RegisterTourTexts.
        QAction* item = POPUPMENU_Sequence->addAction(siLang1.q(name));
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    MENUITEM_Seq1 = add("MENUITEM_Seq1", &TFORM_Main::MENUITEM_Seq1Click);
    MENUITEM_Seq4 = add("MENUITEM_Seq4", &TFORM_Main::MENUITEM_Seq4Click);
    MENUITEM_Seq16 = add("MENUITEM_Seq16", &TFORM_Main::MENUITEM_Seq16Click);
    Setup2 = add("Setup2", &TFORM_Main::Setup2Click);
}

void TFORM_Main::MENUITEM_Seq1Click() { RunSequencerItem(1); }
void TFORM_Main::MENUITEM_Seq4Click() { RunSequencerItem(4); }
void TFORM_Main::MENUITEM_Seq16Click() { RunSequencerItem(16); }

// Looks at the first screen's views. With no choice, or an index past the end, the first view
// stands in: of 3 views, index -1 or 5 gives view 0. Null means there is no view. The pointer
// leads into configSet_, so a change of that list can end it.
const POS_SET_DATA* TFORM_Main::SelectedView() const {
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    if (screens.empty() || screens.front().POS_SET_LIST.empty()) return nullptr;
    const auto& views = screens.front().POS_SET_LIST;
    const int chosen = COMBOBOX_QuickSelect ? COMBOBOX_QuickSelect->currentIndex() : -1;
    return chosen >= 0 && static_cast<std::size_t>(chosen) < views.size() ? &views[static_cast<std::size_t>(chosen)]
                                                                          : &views.front();
}

POS_SET_DATA* TFORM_Main::SelectedView() {
    return const_cast<POS_SET_DATA*>(static_cast<const TFORM_Main*>(this)->SelectedView());
}

bool TFORM_Main::HasSequencerEntries(int groups) const {
    const POS_SET_DATA* view = SelectedView();
    return view && seq::HasEntries(view->SEQUENCER_GROUP, groups);
}

void TFORM_Main::RunSequencerItem(int windows) {
    // A missing view counts as having no entries. After the set-up the tour does not start by
    // itself; the operator picks the item again.
    if (!HasSequencerEntries(windows)) {
        cmsmain::ShowMessage(this, siLang1("IDS_159"), siLang1("IDS_192"));
        Setup2Click();
        return;
    }
    // The grid shows the tour's split; m_SplitMode stays the layout to come
    // back to.
    if (VCL_Monitor) VCL_Monitor->ChangeScreenMode(seq::SplitCodeForWindows(windows));
    // Set before the start because HandleSequencerReady ignores cameras while this is 0, and the
    // first ones are due at once.
    m_SequencerMode = windows;
    StartSequencer(windows);
}

void TFORM_Main::StartSequencer(int groups) {
    // 1: the layout to come back to, empty windows included.
    m_PreSequencerLayout.splitMode = m_Live.m_SplitMode;
    // The copy must be complete before the windows are emptied below, because that changes
    // m_WindowCamera.
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) m_PreSequencerLayout.windowCamera[c] = m_WindowCamera[c];
    for (int p = 0; p < qenodvr::kPositions; ++p) {
        // Without a grid, a position keeps its own number: position 3 stands for window 3.
        long window = p;
        if (VCL_Monitor) VCL_Monitor->get_PosCH(p, &window);
        m_PreSequencerLayout.positions[p] = static_cast<int32_t>(window);
    }
    // 2: every window empties.
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
        const int32_t code = m_PreSequencerLayout.windowCamera[c];
        if (qenodvr::HoldsCamera(code)) RemoveCameraFromWindow(qenodvr::CodeDvr(code), qenodvr::CodeCamera(code));
    }

    // 3-5: the entries of DVRs the profile has, run on the window's clock;
    // every group shows its first camera now.
    std::vector<seq::TourStep> steps;
    if (const POS_SET_DATA* view = SelectedView()) {
        std::vector<std::string> hosts;
        const int dvrCount = config_ ? std::clamp<int>(config_->DVR_COUNT, 0, MAX_SERVERS) : 0;
        // Hosts are added in DVR order without gaps, so that place d stands for DVR d.
        for (int d = 0; d < dvrCount; ++d) hosts.push_back((*dvrList_)[d].IP);
        steps = seq::TourSteps(view->SEQUENCER_GROUP, groups, hosts);
    }
    // The pointer turns null when the window is destroyed, so a camera that comes later is dropped
    // instead of reaching a dead window.
    const QPointer<TFORM_Main> self(this);
    if (!tours_.Start(clock_, steps, [self](long group, long dvr, long camera) {
            if (self) self->HandleSequencerReady(group, dvr, camera);
        })) {
        return;
    }
    PressButton(IMAGEBTN_Sequencer, true);
}

void TFORM_Main::HandleSequencerReady(long group, long dvr, long camera) {
    // A group is at the same time the window it plays in, hence the range check. A call that comes
    // after the mode is back at 0 changes nothing.
    if (m_SequencerMode == 0 || group < 0 || group >= TOVIK_MAX_CHANNEL) return;
    const int32_t shown = m_WindowCamera[static_cast<std::size_t>(group)];
    if (qenodvr::HoldsCamera(shown)) RemoveCameraFromWindow(qenodvr::CodeDvr(shown), qenodvr::CodeCamera(shown));
    const int d = static_cast<int>(dvr);
    const int c = static_cast<int>(camera);
    AssignCameraToWindow(d, c, CameraAlias(d, c), static_cast<int>(group));
}

void TFORM_Main::StopSequencerObject() { tours_.Stop(); }

void TFORM_Main::StartViewTours(int seqMode) {
    // Values other than the three tour sizes, 0 included, start nothing.
    if (seqMode != 1 && seqMode != 4 && seqMode != 16) return;
    RunSequencerItem(seqMode);
}

void TFORM_Main::Setup2Click() {
    const int dvrCount = config_ ? config_->DVR_COUNT : 0;
    if (dvrCount <= 0) {
        cmsmain::ShowMessage(this, siLang1("IDS_117"), siLang1("IDS_192"));
        return;
    }
    POS_SET_DATA* view = SelectedView();
    if (!view) return;
    // With index 0 or no choice SelectedView gives the first view, and the name to save under
    // comes from LastViewName; from index 1 on it is the view's own.
    const std::string name = COMBOBOX_QuickSelect->currentIndex() > 0 ? view->NAME : LastViewName();
    // The dialog edits a copy of the groups, so a cancel leaves the view's groups as they were.
    seq::Groups groups = view->SEQUENCER_GROUP;
    TFORM_SequencerSetup setup(this, m_DvrDevices, &groups, &view->SEQ_SPLIT);
    setup.SetLanguage(siLang1.language());
    if (cmsmain::CurrentDialogs().Exec(setup) != QDialog::Accepted) return;
    // The view file keeps the tours of the view saved under this name.
    view->SEQUENCER_GROUP = groups;
    SaveMonitorViews(name);
}
