#pragma once

#include <QWidget>

#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

// The alarm popup list, created hidden at start-up after the event database
// holder. Its list and buttons come with the alarm handling of the main
// window; here is what the main window calls to bring it up. GUI thread only.
class TFORM_AlarmPopup : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_AlarmPopup(QWidget* owner = nullptr);
    ~TFORM_AlarmPopup() override;

    // The main window's 64 DVR slots, for the Playback button; the popup
    // keeps the pointer.
    void SetServerList(const DVR_LIST* list) { serverList_ = list; }
    const DVR_LIST* ServerList() const { return serverList_; }

    // Centres the popup on the rectangle. A hidden popup with the suppress
    // flag set clears the flag and stays hidden; otherwise, unless a modal
    // dialog is open, it shows itself.
    void ShowAt(int left, int top, int width, int height);

    // Set to keep the next ShowAt from showing the popup.
    bool SuppressNextShow = false;

    platform::FormTexts siLang1{"TFORM_AlarmPopup"};

private:
    const DVR_LIST* serverList_ = nullptr;
};

extern TFORM_AlarmPopup* FORM_AlarmPopup;
