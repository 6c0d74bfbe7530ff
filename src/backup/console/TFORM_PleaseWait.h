#pragma once

#include <QWidget>

#include "platform/TextTable.h"

class QLabel;

namespace fennick {

// The borderless "Please wait a minute." panel over the middle of its
// owner's window while a long step runs on the main thread. Its creator
// calls ShowPainted, does the work and deletes it. GUI thread only.
class TFORM_PleaseWait : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_PleaseWait(QWidget* owner);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }
    // Shows the panel and runs one pass of the waiting events so that it is
    // painted before the work blocks the thread. Input waiting meanwhile is
    // left for later: the work must not be entered again from under itself.
    void ShowPainted();

    platform::FormTexts siLang1{"TFORM_PleaseWait"};

    QLabel* Panel1 = nullptr;
};

}  // namespace fennick
