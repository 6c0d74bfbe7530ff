#pragma once

// The playback window's camera selection: every camera of the playing DVR
// with a tick box and its 60-minute strip of the chosen hour, the groups of
// as many cameras as the view has positions, and the hours of the playback
// day that hold recordings. Cameras without recorded days cannot be ticked.
// The selection never holds more than `limit` cameras: a new tick pushes out
// the earliest. OK hands back the selection in ascending order and the hour
// last shown; Cancel leaves the caller to ignore both.
//
// The selection and the hour are the caller's, changed in place at every
// tick and hour click. The rows are made from the stream's camera count (at
// most 64) when the dialog is built and freed when it closes. The stream is
// not owned and keeps playing meanwhile. Borderless, modal, GUI thread only.

#include "platform/ComDate.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemotePlayback3/PlaybackTables.h"
#include "tovik/typelib/PlaybackTypes.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TImageBtn;
class TImagePlus;

class TFORM_SelCam : public QDialog {
    Q_OBJECT

public:
    TFORM_SelCam(QWidget* owner, IRemotePlaybackStream* stream, const cams& names, DATE day,
                 std::vector<long>& selection, int limit, int& hour);
    ~TFORM_SelCam() override;

    platform::FormTexts siLang1{"TFORM_SelCam"};

    QScrollArea* ScrollBox1 = nullptr;
    QWidget* ScrollContents = nullptr;
    QTreeWidget* TREEVIEW_Union = nullptr;
    QComboBox* COMBOBOX_SelCam = nullptr;
    TImageBtn* ImageBtn1 = nullptr;  // Confirm
    TImageBtn* ImageBtn2 = nullptr;  // Exit
    // The rows, camera i at index i ("CHECKBOX_cam" + (i + 1), "IMAGE_Track"
    // + (i + 1)); empty once the dialog closed.
    std::vector<QCheckBox*> CHECKBOX_cam;
    std::vector<TImagePlus*> IMAGE_Track;

    // One flag per camera: 1 when it has recorded days.
    std::array<int, playback::kMaxCameras> HasRecords{};
    std::array<std::string, playback::kMaxCameras> MinuteMaps;

    int CameraCount() const { return cameraCount_; }

    void FormShow();
    void CheckSelection();
    void CHECKBOX_cam1Click(QCheckBox* box);
    void COMBOBOX_SelCamChange(int group);
    void LoadHourTree();
    void TREEVIEW_UnionChange(QTreeWidgetItem* node);
    void ShowHourMinutes(int hour);
    void BitBtn1Click();
    void ImageBtn2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool IsPlaying() const;
    void DrawStrip(std::size_t camera, bool noCamera);

    IRemotePlaybackStream* stream_;
    DATE day_;
    std::vector<long>& selection_;
    int limit_;
    int& hour_;
    int cameraCount_ = 0;
    bool treeHooked_ = true;
};
