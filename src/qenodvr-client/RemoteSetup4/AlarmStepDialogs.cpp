/*
 * Creates the alarm page's step dialogs behind plain QDialog pointers, so callers need none of the
 * concrete classes. Each maker passes its arguments on to a constructor and runs nothing; the
 * connection data is unpacked from SERVER_INFO into host, port, user name and password.
 */
#include "qenodvr-client/RemoteSetup4/AlarmStepDialogs.h"

#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmConfig.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventAdvance.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtz.h"
#include "tovik/setup/RemoteSetup4.h"

namespace remotesetup4 {

std::unique_ptr<QDialog> MakeAlarmConfigDialog(QWidget* owner, int language, RemoteSetup4* setup) {
    auto dialog = std::make_unique<TFORM_K7RSUI4AlarmConfig>(owner, setup);
    // This constructor takes no language, so it is set before the dialog is handed out.
    dialog->SetLanguage(language);
    return dialog;
}

std::unique_ptr<QDialog> MakeAlarmEventAdvanceDialog(QWidget* owner, int language, ALARM_RULE* rule,
                                                     RemoteSetup4* setup, int apiVersion,
                                                     const SERVER_INFO& server) {
    return std::make_unique<TFORM_K7RSUI4AlarmEventAdvance>(owner, server.host, server.port, server.userName,
                                                            server.password, apiVersion, setup, rule, language);
}

std::unique_ptr<QDialog> MakeAlarmEventDiToPtzDialog(QWidget* owner, int language, ALARM_RULE* rule,
                                                     RemoteSetup4* setup, int diCount, int cameras,
                                                     const SERVER_INFO& server) {
    // The constructor wants cameras before diCount, the reverse of this maker's order. Both are
    // int, so a swap would compile unnoticed.
    return std::make_unique<TFORM_K7RSUI4AlarmEventDiToPtz>(owner, server.host, server.port, server.userName,
                                                            server.password, cameras, diCount, setup, rule,
                                                            language);
}

}  // namespace remotesetup4
