#pragma once

#include <QWidget>

#include <ctime>
#include <functional>
#include <memory>

#include "cmsmain/MainWindowHooks.h"
#include "libcms/config/CmsConfig.h"
#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/TextTable.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace cmsmain {
class EventPageModel;
class PlaybackHolder;
}
namespace platform {
class HiddenWindow;
}

// What the popup takes from outside; tests set their own.
struct AlarmPopupServices {
    // The refresh timer's clock; null: the system clock.
    platform::Clock* clock = nullptr;
    // The local time, for playback of a row without a DVR; default: now.
    std::function<std::time_t()> now;
    // Makes the playback window the Playback button opens; without one the
    // button opens nothing.
    std::function<std::unique_ptr<cmsmain::PlaybackWindow>(QWidget* owner, int language)> playbackWindow;
};

// The alarm popup: the unacknowledged alarms of the open profile, newest
// first, read a page at a time from the event database holder's popup
// query, with their texts, the selected alarm's extra message and its
// position in the list. The operator acknowledges one alarm or all,
// refreshes the list and opens the playback window at an alarm's DVR,
// camera and time.
//
// Created hidden at start-up after the event database holder; the main
// window brings it up (ShowAt) and hides it, and it brings itself back on
// its refresh timer, never over a modal dialog of velmora and never while a
// playback window it opened exists. GUI thread only.
class TFORM_AlarmPopup : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_AlarmPopup(QWidget* owner = nullptr, AlarmPopupServices services = {});
    ~TFORM_AlarmPopup() override;

    // The main window's 64 DVR slots, for the Playback button; the popup
    // keeps the pointer.
    void SetServerList(const DVR_LIST* list) { serverList_ = list; }
    const DVR_LIST* ServerList() const { return serverList_; }
    // Sets the playback window's maker (the program sets it at start-up).
    void SetPlaybackWindowMaker(decltype(AlarmPopupServices::playbackWindow) maker);

    // Centres the popup on the rectangle. A visible popup refreshes its list
    // 2 s later; a hidden one with the suppress flag set clears the flag and
    // stays hidden; otherwise, unless a modal dialog is open, it refreshes
    // its list and shows itself.
    void ShowAt(int left, int top, int width, int height);

    // Set to keep the next automatic show from showing the popup.
    bool SuppressNextShow = false;

    platform::FormTexts siLang1{"TFORM_AlarmPopup"};

    QTableView* DBGrid1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QLabel* LABEL_Total = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QPushButton* Button1 = nullptr;  // Close
    QPushButton* Button2 = nullptr;  // Delete
    QPushButton* Button3 = nullptr;  // Playback
    QPushButton* Button4 = nullptr;  // Clear All
    QPushButton* Button5 = nullptr;  // Refresh

    static constexpr UINT_PTR TIMER_Update = 1;
    static constexpr unsigned kUpdateMs = 2000;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void TIMER_UpdateTimer();

    // Runs the popup query again, keeping the selected alarm selected while
    // new ones arrive at the top.
    void RefreshList();
    void UpdateCounter();

    int RowCount() const;
    int CurrentRow() const;  // 0-based; -1 with no row
    void Navigate(int row);
    bool UpdateTimerRunning() const { return timerRunning_; }
    // The playback window opened from the popup, if any.
    cmsmain::PlaybackWindow* Playback() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void StartUpdateTimer();
    void ShowMemo();
    // The popup itself is the window the operator works in.
    bool IsForeground() const;

    AlarmPopupServices services_;
    std::unique_ptr<platform::HiddenWindow> timerWindow_;
    bool timerRunning_ = false;
    cmsmain::EventPageModel* model_ = nullptr;
    const DVR_LIST* serverList_ = nullptr;
    cmsmain::PlaybackHolder* playback_ = nullptr;
    QPoint showPosition_;
};

extern TFORM_AlarmPopup* FORM_AlarmPopup;
