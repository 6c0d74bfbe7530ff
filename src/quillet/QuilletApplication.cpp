/*
 * Starts the editor's window and its event loop, and turns exceptions that escape an event handler
 * into an error message. Qt does not support exceptions passing through its event loop, so notify
 * stops them at each delivery and the editor keeps running.
 */
#include "quillet/QuilletApplication.h"

#include <QLoggingCategory>

#include <exception>

#include "controls/Dialogs.h"
#include "controls/OutsideEnd.h"
#include "libcms/version/VersionSettings.h"
#include "quillet/TFORM_Map.h"

Q_LOGGING_CATEGORY(lcQuilletApp, "velmora.quillet")

namespace quillet {

QuilletApplication::QuilletApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuilletApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        qCWarning(lcQuilletApp) << "error:" << e.what();
        cmsmain::ShowMessage(nullptr, e.what(), "EMAP Editor", cmsmain::Dialogs::Icon::kError);
    } catch (...) {
        cmsmain::ShowMessage(nullptr, "An unknown error occurred.", "EMAP Editor", cmsmain::Dialogs::Icon::kError);
    }
    // Reached only after an exception; the event then counts as not handled.
    return false;
}

int RunQuillet(QApplication& app) {
    QApplication::setApplicationName("EMAP Editor");
    QApplication::setApplicationDisplayName("EMAP Editor");
    // Declared before outsideEnd, whose callback refers to it, so it is destroyed after it.
    TFORM_Map window;
    window.siLang1.SetLanguage(GetLanguageIndex());
    // Watched from before the first show, which runs the profile dialog.
    cmsmain::OutsideEnd outsideEnd([&window] { return window.EndWithoutAsking(); });
    outsideEnd.WatchSignals();
    window.show();
    // An end requested during show must not enter the event loop.
    if (cmsmain::TerminateRequested()) return 0;
    return app.exec();
}

}  // namespace quillet
