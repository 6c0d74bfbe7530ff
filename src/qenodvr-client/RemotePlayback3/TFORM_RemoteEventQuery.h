#pragma once

// The DVR's own event log of one day (all, system, device or POS entries)
// in a grid, read page by page from tovik's event-log query while it
// streams in; exported as text or CSV; and, for the playback window, the
// selected event's start (less the pre-record time) and cameras.
//
// Not modal: the playback window creates it for the DVR it shows, hands it
// the connection and the calendar's day (SetQueryInfo), re-points its Play
// and Exit buttons to its own handlers and releases it. The query object
// raises its results on this thread; nothing here waits on the DVR.
// GUI thread only.

#include <QWidget>

#include <string>
#include <vector>

#include "platform/ComBase.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemotePlayback3/EventQueryLogic.h"
#include "tovik/typelib/RemoteTypes.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TImageBtn;

namespace playback {
class QueryEventSink;
}

class TFORM_RemoteEventQuery : public QWidget {
    Q_OBJECT

public:
    // `cameraCount`: the DVR's cameras; `maxPlayCameras`: the most a
    // playback shows (16).
    TFORM_RemoteEventQuery(QWidget* owner, int cameraCount, int maxPlayCameras);
    ~TFORM_RemoteEventQuery() override;

    platform::FormTexts siLang1{"TFORM_RemoteEventQuery"};

    static constexpr int ResultPageSize = playback::EventLogGrid::kPageSize;

    // --- set up by the opener ---
    // Refused (nothing set) without host, user name, password or port.
    // `playable`: the DVR's API is above 6.19, so events can be played.
    void SetQueryInfo(const playback::QueryInfo& info, bool playable);
    void SetPlayMode(bool playable);

    // --- what the playback window asks ---
    bool GetPlayStart(int* yy, int* month, int* day, int* hour, int* minute, int* second) const;
    // The event's cameras (numbers from 1) in order, at most 16.
    bool GetPlayCameras(int cameras[16], int* count) const;

    // --- controls (names from the form) ---
    QComboBox* COMBOBOX_SelectLogType = nullptr;
    QDateEdit* DATETIMEPICKER_SelectLogDate = nullptr;
    QTableWidget* STRINGGRID_LogList = nullptr;
    TImageBtn* IMAGEBTN_Query = nullptr;
    TImageBtn* IMAGEBTN_Export = nullptr;
    TImageBtn* IMAGEBTN_Play = nullptr;
    TImageBtn* IMAGEBTN_Exit = nullptr;
    QComboBox* COMBOBOX_PlayPreRecord = nullptr;
    QLabel* LABEL_PlayPreRecord = nullptr;
    QLabel* Label_CamNo = nullptr;
    QLineEdit* EDIT_CamNo = nullptr;
    QPushButton* BITBTN_CamNoEdit = nullptr;

    // --- handlers ---
    void FormShow();
    void COMBOBOX_SelectLogTypeChange();
    void DATETIMEPICKER_SelectLogDateChange();
    void IMAGEBTN_QueryClick();
    void IMAGEBTN_ExportClick();
    void IMAGEBTN_PlayClick();
    void IMAGEBTN_ExitClick();
    // `row` counts the header as row 0.
    void STRINGGRID_LogListSelectCell(int row);
    void BITBTN_CamNoEditClick();
    void RemoteQueryResult(QUERY_RESULT result);

    void ResetLogGrid();
    int ReadLogPage();
    void AppendLogRows();

    // --- state ---
    playback::QueryInfo Info;
    int QueryLogType = 0;
    std::vector<playback::LOG_DATA> Logs;
    std::string SelectedTime;
    std::string SelectedCameras;
    const playback::EventLogGrid& Grid() const { return grid_; }
    int DvrCameraCount() const { return cameraCount_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowGrid(int fromRow);
    void PlaceButtons(bool playable);
    void ReleaseQuery();

    int cameraCount_;
    int maxPlayCameras_;
    playback::EventLogGrid grid_;
    platform::ComPtr<IRemoteQuery> RemoteQuery1;
    platform::ComPtr<playback::QueryEventSink> sink_;
    DWORD cookie_ = 0;
};
