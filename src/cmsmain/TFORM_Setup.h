#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "cmsmain/BackgroundQueries.h"
#include "cmsmain/DvrInfoWorker.h"
#include "cmsmain/DvrSetupLogic.h"
#include "cmsmain/HealthReport.h"
#include "cmsmain/HttpGetWithTimeout.h"
#include "cmsmain/RemoteSetupForms.h"
#include "libcms/config/CmsConfig.h"
#include "platform/Clock.h"
#include "platform/TextTable.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace cmsmain {

// What the DVR setup window takes from outside; tests replace it.
struct DvrSetupServices {
    // The remote setup forms; null: the program's.
    RemoteSetupFactory remoteSetup;
    // The health check's watchdog clock; null: the system clock.
    platform::Clock* clock = nullptr;
    long healthTimeoutMs = 10000;
    // Seconds since 1970 for the change time; null: the system time.
    std::function<int32_t()> now;
};

}  // namespace cmsmain

// The DVR setup window ("System Setup"): the profile's DVRs in a list, each
// with its connection and monitoring settings ("&DVR Configuration"), the
// names of its cameras, inputs and outputs ("&Alias name"), what their
// events do ("&Alarm") and the DVR's disks, cameras and start-ups ("Health
// Status"). It adds, deletes and checks DVRs and opens the remote setup of a
// DVR's generation. It edits the working copy of the DVR slots the setup
// menu hands it and never writes a file.
//
// Requests to the DVRs never hold the window: checks and the add dialog's
// login run on workers while the window runs its events (their results
// apply in the order the checks are made), and the health report comes from
// a worker whose result is dropped when another DVR is shown meanwhile.
// While the list is rebuilt the window is busy: list clicks, Refresh and
// Setup do nothing. GUI thread only.
class TFORM_Setup : public QDialog {
    Q_OBJECT

public:
    using Services = cmsmain::DvrSetupServices;

    // Per list position, lost when the window closes; moves with its DVR
    // when a DVR before it is deleted.
    struct Position {
        std::string status;  // empty after a good check, else why the last one failed
        bool permitted = false;
        unsigned long version = 0;
        bool checked = false;
        std::optional<STREAM_MODE_STATUS> streamMode;
        long showSavingMode = 0;
    };

    enum class RefreshMode { kAll, kAdded, kDeleted, kApplied };

    TFORM_Setup(QWidget* owner, DVR_LIST* dvrs, int* dvrCount, Services services = {});
    ~TFORM_Setup() override;

    void SetLanguage(int language);
    void SetGridHeaders();

    // 0, or E_FAIL when the check failed (the window shows why).
    long CheckDvr(int index);
    void RefreshServerList(RefreshMode mode, int index = -1);
    // Stores the shown DVR's fields into its slot; false when a check
    // refused them (with its message).
    bool StoreDvrSettings();
    // Starts the health check of the shown DVR; 0, E_FAIL when it cannot.
    long RunHealthCheck();
    void ResetHealthGrids();

    const Position& PositionAt(int index) const { return positions_[static_cast<std::size_t>(index)]; }
    bool Pending() const { return pending_; }
    bool Busy() const { return busy_; }
    bool LoadedOnce() const { return loadedOnce_; }
    // The position shown in the fields; -1 none.
    int ShownIndex() const { return loaded_ ? current_ : -1; }
    bool HealthCheckRunning() const { return healthRunning_; }
    // The checks and logins under way.
    int ChecksRunning() const { return info_.Asking(); }

    platform::FormTexts siLang1{"TFORM_Setup"};

    QWidget* PANEL_ServerList = nullptr;
    QLabel* PANEL_PleaseWait = nullptr;
    QTreeWidget* TREEVIEW_Server = nullptr;
    QPushButton* BUTTON_Add = nullptr;
    QPushButton* BUTTON_Delete = nullptr;
    QPushButton* BUTTON_Refresh = nullptr;
    QLabel* LABEL_PleaseAdd = nullptr;
    QTabWidget* PAGECONTROL_Setup = nullptr;
    QWidget* TABSHEET_Dvr = nullptr;
    QWidget* TABSHEET_Alias = nullptr;
    QWidget* TABSHEET_Alarm = nullptr;
    QWidget* TABSHEET_Health = nullptr;
    QPushButton* BUTTON_Apply = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

    // "&DVR Configuration"
    QLineEdit* EDIT_Name = nullptr;
    QLineEdit* EDIT_IP = nullptr;
    QLineEdit* EDIT_Port = nullptr;
    QLineEdit* EDIT_User = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLabel* LABEL_Status = nullptr;
    QCheckBox* CHECKBOX_Enabled = nullptr;
    QCheckBox* CHECKBOX_EnabledAlias = nullptr;  // hidden
    QRadioButton* RADIOBUTTON_Standard = nullptr;
    QRadioButton* RADIOBUTTON_Enhance = nullptr;  // never shown
    QLabel* LABEL_Network = nullptr;
    QComboBox* COMBOBOX_Network = nullptr;
    QLabel* LABEL_Quality = nullptr;
    QComboBox* COMBOBOX_Quality = nullptr;
    QLabel* LABEL_SavingMode = nullptr;
    QComboBox* COMBOBOX_SavingMode = nullptr;
    QPushButton* BUTTON_RemoteSetup = nullptr;

    // "&Alias name"
    QTabWidget* PAGECONTROL_Alias = nullptr;
    QTableWidget* STRINGGRID_Camera = nullptr;
    QTableWidget* STRINGGRID_DI = nullptr;
    QTableWidget* STRINGGRID_DO = nullptr;
    QMenu* POPUPMENU_Alias = nullptr;
    QAction* MENUITEM_Restore = nullptr;

    // "&Alarm"
    QTabWidget* PAGECONTROL_Alarm = nullptr;
    QListWidget* LISTBOX_Camera = nullptr;
    QListWidget* LISTBOX_DI = nullptr;
    QListWidget* LISTBOX_DO = nullptr;
    QCheckBox* CHECKBOX_PopupMotion = nullptr;
    QCheckBox* CHECKBOX_PopupNoSignal = nullptr;
    QCheckBox* CHECKBOX_PopupCaptureFail = nullptr;
    QCheckBox* CHECKBOX_PopupExtMsg = nullptr;
    QCheckBox* CHECKBOX_MotionEnabled = nullptr;
    QCheckBox* CHECKBOX_AudioMotion = nullptr;
    QCheckBox* CHECKBOX_AudioNoSignal = nullptr;
    QCheckBox* CHECKBOX_AudioCaptureFail = nullptr;
    QCheckBox* CHECKBOX_LogMotion = nullptr;
    QCheckBox* CHECKBOX_LogNoSignal = nullptr;
    QCheckBox* CHECKBOX_LogCaptureFail = nullptr;
    QPlainTextEdit* MEMO_Camera = nullptr;
    QPushButton* BUTTON_CameraCopy = nullptr;
    QCheckBox* CHECKBOX_DiPopup = nullptr;
    QCheckBox* CHECKBOX_DiExtMsg = nullptr;
    QCheckBox* CHECKBOX_DiLog = nullptr;
    QPlainTextEdit* MEMO_DI = nullptr;
    QPushButton* BUTTON_DiCopy = nullptr;
    QCheckBox* CHECKBOX_DoPopup = nullptr;
    QCheckBox* CHECKBOX_DoExtMsg = nullptr;
    QCheckBox* CHECKBOX_DoLog = nullptr;
    QPlainTextEdit* MEMO_DO = nullptr;
    QPushButton* BUTTON_DoCopy = nullptr;

    // "Health Status"
    QTableWidget* STRINGGRID_Disk = nullptr;
    QLabel* LABEL_CameraCount = nullptr;
    QTableWidget* STRINGGRID_CameraStatus = nullptr;
    QTableWidget* STRINGGRID_Boot = nullptr;
    QPushButton* BUTTON_HealthRefresh = nullptr;
    QLabel* PANEL_HealthCover = nullptr;
    QPushButton* BUTTON_Retry = nullptr;

public slots:
    void TREEVIEW_ServerClick();
    void BUTTON_AddClick();
    void BUTTON_DeleteClick();
    void BUTTON_RefreshClick();
    void BUTTON_ApplyClick();
    void BUTTON_OKClick();
    void BUTTON_CancelClick();
    void BUTTON_RemoteSetupClick();
    void BUTTON_HealthRefreshClick();
    void EDIT_NameChange();
    void EDIT_PortChange();
    void MENUITEM_RestoreClick();
    void BUTTON_CopyToClick(int tag);

    // Escape closes as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Change {
        kKeepsSetup,  // name, stream settings, Enabled, aliases
        kConnection,  // address, port, user, password
        kAlarm,       // the alarm page's switches and messages
    };

    void BuildDvrPage();
    void BuildAliasPage();
    void BuildAlarmPage();
    void BuildHealthPage();
    void ConnectEdits();

    void FirstLoad();
    void DisableButtons();
    void EnableButtons();
    void ShowWait(bool shown);
    void MarkChanged(Change change);
    void LoadDvr();
    void ClearFields();
    void ShowStreamMode();
    void SetNodeIcon(QTreeWidgetItem* node, int icon);
    QTreeWidgetItem* Node(int index) const;
    QString NodeLabel(int index, bool blank) const;
    int SelectedIndex() const;
    void SelectNode(int index);
    void AddNewDvr();
    void CloseRemoteSetup(int generation, int index);
    void ApplyOnce();
    void FinishPendingClose();
    bool WaitingToClose() const { return closeAsked_; }

    // Alias and alarm pages.
    void FillAliasGrids();
    void StoreAliases(DVR_CONFIG& slot) const;
    // The alias in row `row` of a grid; the slot's own where the grid has
    // no such row (a check may have added cameras since the grid was filled).
    std::string AliasAt(const QTableWidget* grid, int row, const cms::PerChannel<std::string>& stored) const;
    void AliasEdited(QTableWidget* grid, QLineEdit* editor);
    // One "Don't use characters" box per forbidden character typed, shown
    // from a queued call once the typing handler is done.
    void PostForbiddenCharacterBoxes(int count);
    void ShowForbiddenCharacterBoxes();
    void ReopenAliasEditor();
    void FillAlarmPage();
    void LoadAlarmItem(cmsmain::dvrsetup::SourceKind kind, int item);
    void StoreAlarmSwitches();
    void StoreAlarmItem(cmsmain::dvrsetup::SourceKind kind);
    void MessageEdited(QPlainTextEdit* editor);
    QListWidget* AlarmList(cmsmain::dvrsetup::SourceKind kind) const;

    // Health page.
    void HealthCheckDone(int result, int status, const std::string& body);
    void CoverHealthPage(const std::string& text, bool retry);
    void FitHealthColumns();

    DVR_CONFIG* Slot(int index) const;
    std::string Text(const char* id) const { return siLang1(id); }
    cmsmain::dvrsetup::NumberedNames Numbered() const;
    int32_t Now() const;

    DVR_LIST* dvrs_;
    int* dvrCount_;
    Services services_;
    std::vector<Position> positions_;
    cmsmain::DvrInfoWorker info_;

    STREAM_MODE_STATUS streamMode_{};
    long showSavingMode_ = 0;
    int current_ = -1;
    bool loaded_ = false;
    bool pending_ = false;
    bool connectionEdited_ = false;
    bool tracking_ = false;
    bool busy_ = false;
    bool loadedOnce_ = false;
    bool firstLoadPosted_ = false;
    bool healthArmed_ = true;
    bool passwordEdited_ = false;
    bool closeAsked_ = false;
    int closeResult_ = 0;
    int operations_ = 0;  // handlers under way that may wait on a DVR

    std::array<int, 3> alarmItem_{-1, -1, -1};
    bool fillingAlarms_ = false;
    bool fillingAliases_ = false;
    int forbiddenBoxesDue_ = 0;  // one per forbidden character typed, shown from a queued call
    // The alias cell whose editor the first box closed (the box takes the
    // focus): opened again with its caret once the boxes are answered, so
    // what the operator types next goes on from there instead of starting
    // the cell over.
    struct AliasEditPlace {
        QPointer<QTableWidget> grid;
        int row = -1;
        int caret = 0;
    };
    AliasEditPlace aliasAfterBoxes_;

    std::array<std::unique_ptr<cmsmain::RemoteSetupForm>, 5> remoteForms_;

    bool healthRunning_ = false;
    std::shared_ptr<cmsmain::RequestAbort> healthAbort_;
    cmsmain::BackgroundQueries healthQueries_;
};
