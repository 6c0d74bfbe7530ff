#pragma once

#include <QWidget>

#include <functional>

#include "platform/TextTable.h"

class QFrame;
class QLabel;

// The small "Please Wait.." box of the remote setup screens while they
// connect to a DVR, load its configuration or send it back. The caller puts
// its own line into LABEL_Message. Once the caller has cleared CloseAllowed
// for a long operation, closing the box (Alt+F4) ends the program, since
// the operation cannot be left half done behind a closed box.
//
// Callers create it once and keep it while they live, set LABEL_Message,
// show it (not modally), clear CloseAllowed, let pending events run so it
// paints, run the operation, then hide it. GUI thread only.
class TFORM_Popupwindow : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_Popupwindow(QWidget* owner = nullptr);
    ~TFORM_Popupwindow() override;

    platform::FormTexts siLang1{"TFORM_Popupwindow"};
    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LABEL_Title = nullptr;
    QLabel* LABEL_Version = nullptr;
    QLabel* LABEL_Wait = nullptr;
    QLabel* LABEL_Message = nullptr;

    bool CloseAllowed = true;
    // How a close with CloseAllowed false ends the program; velmora's
    // request to end its loop unless set.
    std::function<void()> OnTerminate;

    // The box itself closes either way.
    bool FormCloseQuery();
    void SetLanguage(int language);
    // Shows the box centred over `area` (the screen unless given).
    void ShowCentred(const QRect& area = QRect());

protected:
    void closeEvent(QCloseEvent* event) override;
};
