#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "cmsmain/MainWindowHooks.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/eventdb/EventTypes.h"
#include "platform/HResult.h"
#include "platform/TextTable.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace cmsmain {
class EventRowModel;
class PlaybackHolder;

// What the log window lists: the profile manager's lobby rows in the order
// written, or the main window's search of the event rows, newest first.
struct LogQuery {
    enum class Kind { kLobby, kSearch };
    Kind kind = Kind::kLobby;
    cms::EventSearch search;

    static LogQuery Lobby() { return LogQuery{}; }
    static LogQuery Search(const cms::EventSearch& s) { return LogQuery{Kind::kSearch, s}; }
};
}  // namespace cmsmain

// The log query window: the rows of one query on the open event database
// with their texts, the selected row's extra message, and the position in
// the list; Playback opens the playback window at the selected row's DVR,
// camera and time. Created once at start-up, hidden, shown without being
// modal by its callers after a query found rows. GUI thread only.
class TFORM_QueryLog : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_QueryLog(QWidget* owner = nullptr);
    ~TFORM_QueryLog() override;

    // Runs the query on FORM_Event's database and lists its rows. No row:
    // "No Record" and E_FAIL; otherwise S_OK. Callers show the window only
    // after S_OK.
    HRESULT RunQuery(const cmsmain::LogQuery& query);
    // The main window's 64 DVR slots, for the Playback button; the window
    // keeps the pointer.
    void SetServerList(const DVR_LIST* list) { serverList_ = list; }
    const DVR_LIST* ServerList() const { return serverList_; }
    // Shows or hides the right-hand panel (extra message and Playback).
    void ShowPlaybackPanel(bool show);

    // Sets the playback window's maker (the program sets it at start-up);
    // without one Playback opens nothing.
    void SetPlaybackWindowMaker(
        std::function<std::unique_ptr<cmsmain::PlaybackWindow>(QWidget* owner, int language)> maker);

    void RefreshList();
    void UpdateCounter();
    void Navigate(int row);
    // The playback window opened from this window, if any.
    cmsmain::PlaybackWindow* Playback() const;

    int RowCount() const;
    int CurrentRow() const;  // 0-based; -1 with no row

    platform::FormTexts siLang1{"TFORM_QueryLog"};

    QTableView* DBGrid1 = nullptr;
    QFrame* Panel3 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QPushButton* Button3 = nullptr;  // Playback
    QLabel* LABEL_Total = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Refresh = nullptr;

public slots:
    void Button1Click();
    void RefreshClick();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<cms::EventRow> Fetch(const cmsmain::LogQuery& query) const;
    void ShowMemo();

    cmsmain::EventRowModel* model_ = nullptr;
    std::optional<cmsmain::LogQuery> query_;
    const DVR_LIST* serverList_ = nullptr;
    cmsmain::PlaybackHolder* playback_ = nullptr;
    bool placed_ = false;
};

extern TFORM_QueryLog* FORM_QueryLog;
