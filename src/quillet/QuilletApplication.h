#pragma once

#include <QApplication>

namespace quillet {

// The editor's application: an exception that reaches the event loop is
// shown in an error box, and the program goes on.
class QuilletApplication : public QApplication {
public:
    QuilletApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Titles the application "EMAP Editor", applies the stored language, shows
// the main window (which opens the profile dialog) and runs the loop.
int RunQuillet(QApplication& app);

}  // namespace quillet
