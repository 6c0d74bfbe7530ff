#pragma once

// The dialogs the alarm page and its rule wizard open from units of their
// own: the DVR's alarm configuration, the advanced events of an
// "Anything -> ..." or "Camera Motion -> Camera PTZ" rule, and the DI to
// PTZ preset rules. The page and the wizard know them only through these
// makers, so each can grow on its own.
//
// Every maker returns a dialog made for one modal run through
// cmsmain::CurrentDialogs().Exec, with `owner` as its owner and the owner's
// active `language`; the caller releases it after the run. A wizard step
// ends with QDialog::Accepted once it has written the rule's events,
// kAlarmStepBack from its "Back" button (back to the rule settings, the rule
// untouched) and QDialog::Rejected from Cancel (the rule untouched). The
// configuration dialog's result is not looked at. The rule, the setup
// object and the connection stay the caller's. GUI thread only.

#include <QDialog>

#include <memory>
#include <string>

#include "qenodvr-client/RemoteSetup4/ServerInfo.h"

class QWidget;
class RemoteSetup4;
struct ALARM_RULE;

namespace remotesetup4 {

// The result of a wizard step's "Back".
inline constexpr int kAlarmStepBack = 4;

// The alarm configuration (DI, DO, e-mail, FTP, SMS, voice dialer).
std::unique_ptr<QDialog> MakeAlarmConfigDialog(QWidget* owner, int language, RemoteSetup4* setup);

// The events and action settings of `rule`.
std::unique_ptr<QDialog> MakeAlarmEventAdvanceDialog(QWidget* owner, int language, ALARM_RULE* rule,
                                                     RemoteSetup4* setup, int apiVersion,
                                                     const SERVER_INFO& server);

// The DI to PTZ preset events of `rule`, over the DVR's `diCount` inputs and
// `cameras` cameras.
std::unique_ptr<QDialog> MakeAlarmEventDiToPtzDialog(QWidget* owner, int language, ALARM_RULE* rule,
                                                     RemoteSetup4* setup, int diCount, int cameras,
                                                     const SERVER_INFO& server);

}  // namespace remotesetup4
