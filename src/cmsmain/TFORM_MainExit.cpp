// The main window's exit watchdog and the forced end it may have to make.
#include <cstdlib>
#include <string>
#include <vector>

#include <QLoggingCategory>

#include "cmsmain/TFORM_Main.h"
#include "libcms/eventdb/EventDatabase.h"
#include "libcms/profiles/LobbyCodes.h"

namespace {

Q_LOGGING_CATEGORY(lcMainExit, "velmora.main")

std::string DeviceLabel(const CDvrDevice& device) {
    return "[" + std::to_string(device.index + 1) + "] " + device.name;
}

}  // namespace

qenodvr::PositionTable TFORM_Main::CurrentPositions() const { return m_Live.CurrentPositions(); }

void TFORM_Main::ArmExitWatchdog() {
    SetTimerEnabled(cmsmain::kTimerExit, true, cmsmain::kExitTimerMs);
    if (!exitWatchdog_) {
        std::function<void()> end = services_.exitProgram;
        if (!end) end = [] { std::_Exit(cmsmain::kForcedExitStatus); };
        exitWatchdog_ = std::make_unique<cmsmain::ExitWatchdog>(std::chrono::milliseconds(cmsmain::kExitTimerMs),
                                                                std::move(end), clock_);
    }
    // What a forced end still writes is taken now, on this thread: the
    // watchdog's thread must not read the window while it is held up.
    const qenodvr::PositionTable positions = CurrentPositions();
    const bool writePositions = accessLevel_ == 1;
    const std::filesystem::path positionFile = profileFolder_ / "pos.cfg";
    const std::filesystem::path root = rootFolder_;
    const std::string profile = profileName_;
    exitWatchdog_->Arm([positions, writePositions, positionFile, root, profile] {
        if (writePositions && !positions.Save(positionFile)) qCWarning(lcMainExit, "pos.cfg cannot be written");
        // The lobby's end of the session, which the profile manager would
        // have written once the window had closed.
        cms::EventDatabase lobby;
        lobby.OpenEventDatabase(root, cms::OpenMode::kExistingOnly);
        if (!lobby.IsOpen() ||
            !lobby.WriteLog(cms::kEventClassLobby, cms::kLobbyProgramClose, 0, 0, 0, 0, 0, 0, 0, profile, "", "", 0, 0,
                            0)) {
            qCWarning(lcMainExit, "the end of the session cannot be logged");
        }
    });
}

void TFORM_Main::DisarmExitWatchdog() {
    SetTimerEnabled(cmsmain::kTimerExit, false, cmsmain::kExitTimerMs);
    if (exitWatchdog_) exitWatchdog_->Disarm();
}

void TFORM_Main::StopDevicesUnderWatchdog() {
    const std::vector<CDvrDevice*> devices = m_DvrDevices;
    std::vector<std::string> names;
    for (const CDvrDevice* device : devices) names.push_back(DeviceLabel(*device));
    if (exitWatchdog_) exitWatchdog_->SetStopping(names);
    // Side by side: DVRs that do not answer their closing requests cost the
    // close one closing limit together, well within the watchdog's time.
    StopDvrDevices(devices, [this](CDvrDevice* device) {
        if (exitWatchdog_) exitWatchdog_->Stopped(DeviceLabel(*device));
    });
}

void TFORM_Main::TIMER_ExitTimer() {
    if (exitWatchdog_) {
        exitWatchdog_->ForceEnd();
    } else if (services_.exitProgram) {
        services_.exitProgram();
    } else {
        std::_Exit(cmsmain::kForcedExitStatus);
    }
}
