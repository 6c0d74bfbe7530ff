#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct CMS_CONFIG;
class QWidget;

// What the profile manager needs of the main monitoring window. Its
// constructor takes, in this order, the owner (the profile manager), the root
// folder, the access level (1 full rights, 2 view only), the profile name,
// the language index and the profile manager's CMS_CONFIG, of which it keeps
// its own copy. A constructor that fails throws and leaves no window. The
// window never closes or frees the profile manager.
namespace cmsmain {

struct MainWindowArgs {
    QWidget* owner = nullptr;
    std::filesystem::path rootFolder;
    int accessLevel = 1;
    std::string profileName;
    int language = 1;
    const CMS_CONFIG* config = nullptr;
};

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual QWidget* widget() = 0;
    // The start-up flag, set right after construction: the window waits for
    // its devices to finish connecting before it applies its view again.
    virtual void SetStartupFlag(bool on) = 0;
    // Shows the window and returns when the operator has closed it.
    virtual void ShowModal() = 0;
    // Quits without asking, as a request to end from outside does; false
    // while the window cannot close yet (asked again later).
    virtual bool EndWithoutAsking() = 0;
};

using MainWindowFactory = std::function<std::unique_ptr<IMainWindow>(const MainWindowArgs&)>;

// Shows `window` and runs its own loop until it is closed or destroyed. The
// window blocks nothing: the windows opened from it while it runs (playback,
// log query, alarm popup, ...) take their own input, and its opener waits
// hidden.
void RunWindowModal(QWidget* window);

}  // namespace cmsmain

// The main window in force, null when there is none.
extern cmsmain::IMainWindow* FORM_Main;
