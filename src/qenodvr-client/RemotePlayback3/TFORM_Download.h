#pragma once

// The download dialog of velmora's playback window: recordings of one camera
// of the open DVR on one day into a local folder, either the DVR's own files
// (file-list mode: the files of the day, checked ones fetched one after
// another) or one stretch of 1 to 60 minutes as a VQ5 or AVI file
// (time-range mode: a private playback stream and the single-camera view on
// the dialog's panel record it).
//
// Files go to <folder>/<host>/[<camera>]yy-mm-dd/, every part made from the
// DVR's names only after '/', ".." and control characters are taken out, so
// nothing lands outside the chosen folder. A file download appears only when
// whole (the download object writes a temporary file beside it); a
// time-range capture that saved nothing says why.
//
// Everything runs on the GUI thread: the list query, the download object,
// the stream and the view do their waiting on threads of their own and
// report through their events here. The opener runs the dialog modally
// through cmsmain::CurrentDialogs().Exec; its own events go on meanwhile.

#include "platform/ComBase.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemotePlayback3/DownloadLogic.h"
#include "tovik/typelib/IPlaybackViews.h"
#include "tovik/typelib/PlaybackTypes.h"
#include "tovik/typelib/RecordTypes.h"

#include <QDialog>

#include <deque>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;
class TImageBtn;

namespace playback {
class DownloadEvents;
}

class TFORM_Download : public QDialog {
    Q_OBJECT

public:
    TFORM_Download(QWidget* owner, const std::string& host, int port, const std::string& user,
                   const std::string& password, const std::string& dayText, const std::vector<long>& shownCameras,
                   const std::vector<std::string>& cameraNames);
    ~TFORM_Download() override;

    platform::FormTexts siLang1{"TFORM_Download"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    // --- state (names from the form) ---
    std::vector<std::string> CameraNames;
    std::vector<long> ShownCameras;
    std::string DayText;
    std::string Host;
    int Port = 80;
    std::string UserName;
    std::string Password;
    unsigned char m_Mode = 1;  // 1 the DVR's files, 0 a time range
    int CurrentCamera = 0;
    platform::ComPtr<IQueryRecordList> QueryRecordList1;
    platform::ComPtr<IDownloadRecord> DownloadRecord1;
    platform::ComPtr<IRemotePlaybackStream> RangeStream;
    int FileCount = 0;
    int FilesDone = 0;
    std::deque<std::string> FileQueue;
    std::deque<long> SizeQueue;
    std::string TargetFolder;
    std::string TargetFile;
    bool Running = false;
    std::string RangeStart = "00:00:00";
    std::string RangeEnd = "23:59:59";

    // --- controls (names from the form) ---
    QWidget* PANEL_MutilDownload = nullptr;
    QComboBox* COMBOBOX_CamName = nullptr;
    QTreeWidget* LISTVIEW_Channel = nullptr;
    QPushButton* BITBTN_ChangeMode1 = nullptr;
    QWidget* PANEL_MonoDownload = nullptr;
    QComboBox* ComboBox_CameraName = nullptr;
    QTreeWidget* LISTVIEW_MonoDownload = nullptr;
    QComboBox* COMBOBOX_DownloadType = nullptr;
    QPushButton* BITBTN_ChangeMode2 = nullptr;
    QLineEdit* EDIT_StartTimeHour = nullptr;
    QLineEdit* EDIT_StartTimeMin = nullptr;
    QLineEdit* EDIT_Interval = nullptr;
    QScrollBar* SCROLLBAR_StartTimeHour = nullptr;
    QScrollBar* SCROLLBAR_StartTimeMin = nullptr;
    QScrollBar* SCROLLBAR_Interval = nullptr;
    QLabel* LABEL_EndTime = nullptr;
    platform::ComPtr<ISingleChannelPlaybackView> SINGALCHANNELPLAYBACKVIEW_DownloadView;
    QWidget* DownloadViewWidget = nullptr;
    QWidget* PANEL_DownloadStatus = nullptr;
    QLabel* LABEL_DownloadStatus = nullptr;
    QLabel* LABEL_TotalDownloadStatus = nullptr;
    QLabel* LABEL_FileDownloadStatus = nullptr;
    QProgressBar* PROGRESSBAR_FileProgress = nullptr;
    QProgressBar* PROGRESSBAR_TotalProgress = nullptr;
    QLabel* LABEL_Waiting = nullptr;
    QPushButton* BUTTON_SelAll = nullptr;
    QPushButton* BUTTON_SelNone = nullptr;
    TImageBtn* IMAGEBTN_Save = nullptr;
    TImageBtn* IMAGEBUTTON_Exit = nullptr;

    // --- handlers (9.105) ---
    void FormShow();
    void COMBOBOX_CamNameChange();
    void ComboBox_CameraNameChange();
    void POPUPMENU_ChangeModeClick();
    void BUTTON_SelAllClick();
    void BUTTON_SelNoneClick();
    void IMAGEBTN_SaveClick();
    void IMAGEBUTTON_ExitClick();
    void QueryRecordList1Status(QUERY_LIST_STATUS status);
    void FillRecordLists();
    void DownloadNextFile();
    void DownloadRecord1Status(DL_RECORD_STATUS status);
    void DownloadRecord1RecevieBytes(long bytes);

    // --- handlers of the time-range mode (9.108) ---
    void EDIT_StartTimeHourChange();
    void EDIT_StartTimeMinChange();
    void EDIT_IntervalChange();
    void SCROLLBAR_StartTimeHourScroll(playback::download::Spin code);
    void SCROLLBAR_StartTimeMinScroll(playback::download::Spin code);
    void SCROLLBAR_IntervalScroll(playback::download::Spin code);
    void LISTVIEW_MonoDownloadSelectItem(QTreeWidgetItem* item);
    void PlaybackStreamStateChanged(RMPB_STATE oldState, RMPB_STATE newState);
    void DownloadViewDownloadStatus(DOWNLOAD_EXECSTATE status);

    // The rows of the file list that are checked, from the top.
    std::vector<int> CheckedRows() const;
    // The hint of the Exit button ("Exit" or "Cancle Download").
    std::string ExitHint() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void AskList();
    void DisableTimeControls();
    void ResetAfterDownload();
    void CloseAfterDownload();
    void ShowFilePanel(bool files);
    void AdviseStream(IRemotePlaybackStream* stream);
    void StartRange();
    void ExitRange();
    void ShowEndTimeLabel();
    playback::download::RangeClock Clock() const;
    void SetBox(QLineEdit* box, const std::string& text);
    void ClampBox(QLineEdit* box, const playback::download::Bounds& bounds);

    platform::ComPtr<playback::DownloadEvents> events_;
    std::vector<platform::ComPtr<IRemotePlaybackStream>> streams_;  // every range stream made
    bool shown_ = false;
    bool closing_ = false;
};
