#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cmsmain/DvrSetupLogic.h"

class QDialog;
class QWidget;

namespace cmsmain {

// The remote setup window of one DVR generation, as the DVR setup window
// opens it: InitControl with the language, SetServer with the DVR's
// address and login, Connect (logs in and loads the DVR's configuration),
// then a modal run of Dialog(). The form calls the hide handler when the
// operator leaves it.
class RemoteSetupForm {
public:
    virtual ~RemoteSetupForm() = default;
    virtual QDialog* Dialog() = 0;
    virtual void SetHideHandler(std::function<void()> handler) = 0;
    virtual void InitControl(int language) = 0;
    // The last two arguments are not read.
    virtual void SetServer(const std::string& host, long port, const std::string& user, const std::string& password,
                           long, long) = 0;
    virtual void Connect() = 0;
};

// Makes the form of a generation, owned by `owner`; null when the program
// has none for it.
using RemoteSetupFactory =
    std::function<std::unique_ptr<RemoteSetupForm>(dvrsetup::Generation generation, QWidget* owner)>;

// The program's remote setup forms: generation 4's (TDVRRemoteSetup4),
// generation 3's (TDVRRemoteSetup) and generation 2's (TDVRRemoteSetup2).
RemoteSetupFactory ProgramRemoteSetupForms();

}  // namespace cmsmain
