/*
 * Sets up the shared user dialog with three column flags in static storage, which outlive each
 * dialog object.
 */
#include "qenodvr-client/RemoteSetup2/TFORM_User.h"

TFORM_User* FORM_User = nullptr;

namespace {

std::array<bool, 3> gAddUser2ColumnToggles{};

}  // namespace

TFORM_User::TFORM_User(QWidget* owner, RemoteSetup* setup)
    : RemoteSetup3UserDialog(owner, setup, "TFORM_User", false, gAddUser2ColumnToggles) {
    setObjectName("User");
}

TFORM_User::~TFORM_User() = default;
