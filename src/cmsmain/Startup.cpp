#include "cmsmain/Startup.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QLoggingCategory>

#include "cmsmain/Dialogs.h"
#include "cmsmain/MainWindow.h"
#include "cmsmain/PlaybackWindowAdapter.h"
#include "cmsmain/SnapshotFrameAdapter.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_Monitor.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "cmsmain/TFORM_Sequencer.h"
#include "cmsmain/TFORM_Wait.h"
#include "controls/OutsideEnd.h"
#include "libcms/version/VersionSettings.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/profiles/WriteLeftovers.h"
#include "platform/AppPaths.h"
#include "platform/ComRuntime.h"
#include "platform/NamedLock.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "tovik/module/DllExports.h"

Q_LOGGING_CATEGORY(lcStartup, "velmora.cmsmain.startup")

namespace cmsmain {

namespace {

// Held from start to the end of the process: the program never lets go of
// it; a run ended by DestroyForms does.
std::unique_ptr<platform::NamedLock> g_instanceLock;

void ShowFixedMessage(const char* text) {
    // Also on the terminal: a box alone is easy to miss on a busy desktop.
    std::fprintf(stderr, "%s\n", text);
    ShowMessage(nullptr, text, "Velmora");
}

// The single-camera window's "Save": the snapshot viewer, modally.
void ShowSnapshot(QWidget* owner, const QImage& picture, int language) {
    TFORM_SnapShot viewer(owner);
    viewer.siLang1.SetLanguage(language);
    viewer.InitFromBitmap(picture);
    CurrentDialogs().Exec(viewer);
}

void CreateForms(const StartupOptions& options) {
    MonitorServices monitor = CurrentMonitorServices();
    if (!monitor.makeFrame) monitor.makeFrame = MakeSnapshotFrame;
    if (!monitor.showSnapshot) monitor.showSnapshot = ShowSnapshot;
    SetMonitorServices(std::move(monitor));
    ProfileServices services = options.profileServices;
    if (!services.mainWindow) {
        MainWindowServices main;
        main.playbackWindow = MakePlaybackWindow;
        services.mainWindow = MainWindowFactoryWith(std::move(main));
    }
    FORM_Profile = new TFORM_Profile(nullptr, std::move(services));
    QObject::connect(FORM_Profile, &TFORM_Profile::Closed, qApp, &QCoreApplication::quit);
    FORM_Event = new TFORM_Event();
    FORM_Sequencer = new TFORM_Sequencer();
    FORM_Wait = new TFORM_Wait();
    FORM_AlarmPopup = new TFORM_AlarmPopup();
    FORM_AlarmPopup->SetPlaybackWindowMaker(MakePlaybackWindow);
    FORM_QueryLog = new TFORM_QueryLog();
    FORM_QueryLog->SetPlaybackWindowMaker(MakePlaybackWindow);
}

void ApplyLanguage() {
    FORM_Profile->SetLanguage(GetLanguageIndex());
    const int language = FORM_Profile->siLang1.language();
    FORM_Event->siLang1.SetLanguage(language);
    FORM_Sequencer->siLang1.SetLanguage(language);
    FORM_Wait->siLang1.SetLanguage(language);
    FORM_AlarmPopup->siLang1.SetLanguage(language);
    FORM_QueryLog->siLang1.SetLanguage(language);
}

// A request to end from outside: the session's quit without its question
// (its close writes pos.cfg and "[Last]", the profile manager the lobby's
// close row), or the profile manager's close when no profile is open.
bool EndWithoutAsking() {
    if (FORM_Main) return FORM_Main->EndWithoutAsking();
    if (FORM_Profile) FORM_Profile->close();
    return true;
}

}  // namespace

int RunVelmora(const StartupOptions& options) {
    // Settings, keys and profiles are kept only in folders of the user's own.
    if (std::string problem = platform::UserFolderProblem(); !problem.empty()) {
        std::string text = "Velmora cannot keep its files: " + problem;
        ShowFixedMessage(text.c_str());
        return 1;
    }
    if (platform::NamedLock::Exists(kSingleInstanceLock)) {
        ShowFixedMessage("Velmora Already running");
        return 0;
    }
    auto lock = std::make_unique<platform::NamedLock>(kSingleInstanceLock);
    if (!lock->TryAcquire()) {
        ShowFixedMessage("System init error. ErrorCode = 0");
        return 0;
    }
    g_instanceLock = std::move(lock);
    cms::RemoveLeftoversOfKilledWrites(options.profileServices.profileList);

    try {
        // The COM classes the program creates by identifier: tovik's, named
        // here as a manifest would name them, and the alarm server.
        platform::RegisterInprocServer(&DllGetClassObject);
        RegisterAlarmServer();
        QApplication::setApplicationDisplayName("Velmora");
        // The profile manager is the main form: the program ends when it
        // closes, whatever other window is still open.
        QApplication::setQuitOnLastWindowClosed(false);
        CreateForms(options);
        ApplyLanguage();
        if (TerminateRequested()) return 0;
        FORM_Profile->show();
        if (options.runLoop && !TerminateRequested()) {
            cmsmain::OutsideEnd outsideEnd(EndWithoutAsking);
            outsideEnd.WatchSignals();
            QApplication::exec();
        }
        if (options.runLoop && FORM_Event) FORM_Event->CloseEventDatabase();
    } catch (const std::exception& e) {
        ShowMessage(nullptr, e.what(), "Velmora", Dialogs::Icon::kError);
    } catch (...) {
        ShowMessage(nullptr, "", "Velmora", Dialogs::Icon::kError);
    }
    return 0;
}

void DestroyForms() {
    delete FORM_QueryLog;
    delete FORM_AlarmPopup;
    delete FORM_Wait;
    delete FORM_Sequencer;
    delete FORM_Event;
    delete FORM_Profile;
    g_instanceLock.reset();
}

}  // namespace cmsmain
