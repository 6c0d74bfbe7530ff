#include "qenodvr-client/RemoteSetup2/TFORM_User.h"

#include <mutex>

TFORM_User* FORM_User = nullptr;

namespace {

std::array<bool, 3> gAddUser2ColumnToggles{};

const char* RegisteredAddUser2Texts() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterUserDialogTexts("TFORM_User"); });
    return "TFORM_User";
}

}  // namespace

TFORM_User::TFORM_User(QWidget* owner, RemoteSetup* setup)
    : RemoteSetup3UserDialog(owner, setup, RegisteredAddUser2Texts(), false, gAddUser2ColumnToggles) {
    setObjectName("User");
}

TFORM_User::~TFORM_User() = default;
