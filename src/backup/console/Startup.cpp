/*
 * Runs the program from command line to exit. RunFennick classifies the arguments and, for an
 * interactive run, takes the instance lock; a start that finds it held passes a show request over
 * a local socket and ends. Otherwise it builds the data module, the closing panel, the profile
 * window and the copy-camera form, publishes them through global pointers and enters the event
 * loop. Teardown goes in reverse, because the later objects use the earlier ones.
 */
#include "backup/console/Startup.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backup/console/StartupRules.h"
#include "backup/console/TFORM_Close.h"
#include "backup/console/TFORM_HistoryLog.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "controls/Dialogs.h"
#include "controls/OutsideEnd.h"
#include "controls/UiDump.h"
#include "libcms/profiles/WriteLeftovers.h"
#include "libcms/version/VersionSettings.h"
#include "platform/NamedLock.h"
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"

// These globals own nothing. RunFennick sets them once the objects exist and, on the normal way
// out, clears them before the objects are destroyed.
backup::TFORM_ADODataSetCenter* FORM_ADODataSetCenter = nullptr;
fennick::TFORM_Close* FORM_Close = nullptr;
TFORM_CopyCam* FORM_CopyCam = nullptr;

namespace fennick {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "velmora.fennick.startup")

constexpr const char* kShowRequest = "show\n";

// Listens for a second start's request while the interactive instance runs.
class ShowRequests : public QObject {
public:
    // Call this while holding the instance lock: it removes the socket of that name first, which
    // would cut off a live listener.
    bool Listen() {
        const QString name = QString::fromStdString(ShowRequestName());
        // A socket left by an instance that died: the lock is ours now, so
        // no one listens there.
        QLocalServer::removeServer(name);
        // Limits the socket to the user who runs the program.
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(name)) {
            qCWarning(lcStartup) << "no show requests:" << server_.errorString();
            return false;
        }
        connect(&server_, &QLocalServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QLocalSocket* peer = server_.nextPendingConnection()) {
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                connect(peer, &QLocalSocket::readyRead, peer, [peer] {
                    // One short line; anything else is not a request of ours.
                    if (peer->bytesAvailable() > 64) {
                        peer->abort();
                        return;
                    }
                    // The line may arrive in pieces; an incomplete one waits for the next
                    // readyRead.
                    if (!peer->canReadLine()) return;
                    // FORM_Profile is null before the profile window is made and after it is gone;
                    // a request is then dropped, but the peer is still disconnected.
                    if (peer->readLine() == kShowRequest && FORM_Profile) FORM_Profile->BringMainWindowToFront();
                    peer->disconnectFromServer();
                });
            }
        });
        return true;
    }

private:
    QLocalServer server_;
};

// The profile list's folders as the profile window finds them.
cms::ProfileList::Options ProfileFolders(const ProfileServices& profile) {
    // A root path wins over a folder name: "/srv/v2" gives the base folder "/srv" and the version
    // folder "v2". With neither set, the options keep their defaults.
    cms::ProfileList::Options folders;
    if (!profile.rootPath.empty()) {
        const std::filesystem::path root = profile.rootPath;
        folders.baseFolder = [root]() -> std::optional<std::filesystem::path> { return root.parent_path(); };
        folders.versionFolderName = [root] { return root.filename().string(); };
    } else if (!profile.versionFolderName.empty()) {
        const std::string name = profile.versionFolderName;
        folders.versionFolderName = [name] { return name; };
    }
    return folders;
}

// A request to end from outside: the main window closes without its
// question (its tasks stop, the Run entry goes as at a quit) and the
// profile window follows it; without a main window the profile window
// closes, which ends the program.
bool EndWithoutAsking(TFORM_Profile* profile) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A hidden main window is passed over, so the profile window is closed instead.
        if (auto* main = qobject_cast<TFORM_Main*>(window); main && main->isVisible()) {
            main->EndWithoutAsking();
            return true;
        }
    }
    if (profile) profile->close();
    return true;
}

}  // namespace

std::string ShowRequestName() { return platform::NamedLock::FileFor(kInstanceLock).string() + ".show"; }

// Blocks for up to three waits of 3 seconds. True means that the request was written, not that a
// window came to the front.
bool AskRunningInstanceToShow() {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(ShowRequestName()));
    if (!socket.waitForConnected(3000)) return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(3000);
    // The listener disconnects after reading the line, which ends this wait early.
    socket.waitForDisconnected(3000);
    return sent;
}

int RunFennick(int argc, char** argv, const StartupOptions& options) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const RunMode mode = ClassifyCommandLine(arguments);
    // Leaves before any lock or application object is made.
    if (mode == RunMode::kEnd) return 0;

    // Declared outside the switch and the try block so that the lock object outlives the forms. It
    // stays null for debug and view runs.
    std::unique_ptr<platform::NamedLock> instance;
    if (mode == RunMode::kInteractive) {
        instance = std::make_unique<platform::NamedLock>(kInstanceLock);
        switch (instance->Acquire()) {
        case platform::NamedLock::Outcome::kAcquired:
            // Done under the lock, so a second interactive start cannot remove files the first is
            // still writing.
            cms::RemoveLeftoversOfKilledWrites(ProfileFolders(options.profile));
            break;
        case platform::NamedLock::Outcome::kHeldElsewhere: {
            // No window is shown here, so a QCoreApplication will do. It is local to its case, as
            // a process may have one application object at a time.
            QCoreApplication app(argc, argv);
            AskRunningInstanceToShow();
            return 0;
        }
        case platform::NamedLock::Outcome::kCannotMake: {
            QApplication app(argc, argv);
            cmsmain::ShowMessage(nullptr, "Create Mutex fail", "Fennick");
            return 0;
        }
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Fennick");
    QApplication::setApplicationDisplayName("Fennick");
    // The profile window is the main form: the program ends when it closes.
    QApplication::setQuitOnLastWindowClosed(false);
    controls::InstallUiDump();
    ShowRequests requests;
    // A failed Listen is logged and the program runs on without show requests.
    if (instance) requests.Listen();

    // An exception from here on is shown in an error box, and the exit code is still 0.
    try {
        const int language = GetLanguageIndex();
        auto data = std::make_unique<backup::TFORM_ADODataSetCenter>();
        ProfileServices profile = options.profile;
        profile.arguments = arguments;
        // The closing panel is made with the profile window and lives as
        // long; the main window shows it while it shuts down.
        auto closing = std::make_unique<TFORM_Close>(nullptr);
        // A viewer or main-window factory supplied by the caller is kept; the defaults fill the
        // gaps.
        if (!profile.historyLog) {
            backup::TFORM_ADODataSetCenter* module = data.get();
            profile.historyLog = [module](QWidget* owner, int language) {
                // Exec runs a nested event loop in which the owner may delete the viewer. The
                // QPointer is then null and the delete below does nothing.
                QPointer<TFORM_HistoryLog> viewer = new TFORM_HistoryLog(owner, module);
                viewer->SetMode(0);
                viewer->SetLanguage(language);
                cmsmain::CurrentDialogs().Exec(*viewer);
                delete viewer.data();
            };
        }
        if (!profile.mainWindow) {
            MainServices main = options.main;
            // The factory keeps these raw pointers, so the data module and the default closing
            // panel must outlive every main window it makes.
            main.data = data.get();
            if (!main.closingPanel) main.closingPanel = closing.get();
            profile.mainWindow = [main](const MainArgs& a) -> std::unique_ptr<QWidget> {
                auto window = std::make_unique<TFORM_Main>(a.owner, a.debugSwitch, a.rootPath, a.profileName,
                                                           a.programMode, a.startFile, a.config, main);
                window->SetLanguage(a.language);
                return window;
            };
        }
        auto form = std::make_unique<TFORM_Profile>(nullptr, *data, std::move(profile));
        FORM_Profile = form.get();
        FORM_Close = closing.get();
        FORM_ADODataSetCenter = data.get();
        auto copyCam = std::make_unique<TFORM_CopyCam>(form.get());
        FORM_CopyCam = copyCam.get();
        // The data module outlives the profile window; a message after that gets a null parent
        // instead of a dangling one.
        QPointer<TFORM_Profile> guard(form.get());
        data->SetBoxFunction([guard](const std::string& text, const std::string& caption) {
            cmsmain::ShowMessage(guard, text, caption);
        });
        form->SetLanguage(language);
        closing->SetLanguage(language);
        copyCam->SetLanguage(language);
        // Needed because quitting on the last closed window is switched off above.
        QObject::connect(form.get(), &TFORM_Profile::Closed, &app, &QCoreApplication::quit);
        form->show();
        // If an end was requested during construction, the event loop is skipped and teardown
        // starts at once.
        if (!cmsmain::TerminateRequested()) {
            QPointer<TFORM_Profile> profileWindow(form.get());
            cmsmain::OutsideEnd outsideEnd([profileWindow] { return EndWithoutAsking(profileWindow); });
            outsideEnd.WatchSignals();
            QApplication::exec();
        }
        // The copy-camera form was made with the profile window as its argument, so it goes first.
        // The data module goes last, at the end of this block.
        FORM_CopyCam = nullptr;
        copyCam.reset();
        FORM_Profile = nullptr;
        form.reset();
        FORM_Close = nullptr;
        closing.reset();
        FORM_ADODataSetCenter = nullptr;
    } catch (const std::exception& e) {
        cmsmain::ShowMessage(nullptr, e.what(), "Fennick", cmsmain::Dialogs::Icon::kError);
    }
    return 0;
}

}  // namespace fennick
