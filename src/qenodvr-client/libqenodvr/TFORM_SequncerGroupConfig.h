#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"

class CDvrDevice;
class QComboBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

// The cameras of one window's tour, picked DVR by DVR with their dwell
// times. The grid shows the cameras of the DVR chosen by host: "Select" "Y"
// for a camera of this tour, its dwell time, and in "Split" the window
// (1..16) whose tour holds the camera. Ticking a camera another window's
// tour holds asks first and, after "Next", takes it from that tour. "Next"
// writes the tour, ordered by DVR then camera, into the caller's groups when
// anything was touched; Cancel leaves them.
//
// Entries of hosts no device has are cleared from all 16 groups when the
// dialog is made. GUI thread only.
class TFORM_SequncerGroupConfig : public QDialog {
    Q_OBJECT

public:
    TFORM_SequncerGroupConfig(QWidget* owner, std::vector<CDvrDevice*> devices, int group,
                              qenodvr::sequencer::Groups* groups);

    platform::FormTexts siLang1{"TFORM_SequncerGroupConfig"};

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* COMBOBOX_DvrList = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    enum Column { kCamera = 0, kSelect = 1, kDuration = 2, kSplit = 3 };

    void FormShow();
    void COMBOBOX_DvrListChange();
    // A cell chosen by the mouse or the keyboard (Space or Enter).
    void StringGrid1SelectCell(int column, int row);
    void BitBtn1Click();

    int ShownDvr() const { return shown_; }
    bool Changed() const { return changed_; }
    const qenodvr::sequencer::DwellTable& Dwell() const { return dwell_; }
    std::string Cell(int column, int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<qenodvr::sequencer::DeviceCameras> DeviceCameras() const;
    std::string ShownHost() const;
    void BuildGrid();
    void SaveShownRows();
    void SetRow(int row, const std::string& select, const std::string& duration, const std::string& split);
    void SetCell(int column, int row, const std::string& text);
    void SizeColumns();
    // Cameras ticked for this tour over all DVRs, the shown one by its grid.
    int TickedCameras() const;

    std::vector<CDvrDevice*> devices_;
    int group_;
    qenodvr::sequencer::Groups* groups_;
    SEQUENCER_GROUP working_;
    qenodvr::sequencer::DwellTable dwell_{};
    int shown_ = 0;
    bool changed_ = false;
    bool shownOnce_ = false;
};
