// Until the alarm configuration, advanced-event and DI-to-PTZ dialogs are
// built, the makers give a plain window of the same name with the same
// buttons and results: it runs its own nested loop, takes the focus and
// leaves the rule as it was.
#include "qenodvr-client/RemoteSetup4/AlarmStepDialogs.h"

#include <QLabel>
#include <QPushButton>

namespace remotesetup4 {

namespace {

std::unique_ptr<QDialog> AlarmStepStandIn(QWidget* owner, const char* name, const char* title, bool step) {
    auto dialog = std::make_unique<QDialog>(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog->setObjectName(name);
    dialog->setWindowTitle("Rule");
    dialog->setFixedSize(420, 160);
    auto* label = new QLabel(title, dialog.get());
    label->setObjectName("LABEL_Title");
    label->setGeometry(8, 8, 400, 20);
    QDialog* d = dialog.get();
    auto button = [d](const char* buttonName, const char* text, int x) {
        auto* b = new QPushButton(text, d);
        b->setObjectName(buttonName);
        b->setGeometry(x, 120, 75, 28);
        return b;
    };
    if (step) {
        QObject::connect(button("BITBTN_Back", "Back", 164), &QPushButton::clicked, d,
                         [d] { d->done(kAlarmStepBack); });
    }
    QPushButton* ok = button("BITBTN_OK", "OK", 249);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(button("BITBTN_Cancel", "Cancel", 334), &QPushButton::clicked, d, &QDialog::reject);
    return dialog;
}

}  // namespace

std::unique_ptr<QDialog> MakeAlarmConfigDialog(QWidget* owner, int, RemoteSetup4*) {
    return AlarmStepStandIn(owner, "K7RSUI4AlarmConfig", "Alarm Configuration", false);
}

std::unique_ptr<QDialog> MakeAlarmEventAdvanceDialog(QWidget* owner, int, ALARM_RULE*, RemoteSetup4*, int,
                                                     const SERVER_INFO&) {
    return AlarmStepStandIn(owner, "K7RSUI4AlarmEventAdvance", "Advanced", true);
}

std::unique_ptr<QDialog> MakeAlarmEventDiToPtzDialog(QWidget* owner, int, ALARM_RULE*, RemoteSetup4*, int, int,
                                                     const SERVER_INFO&) {
    return AlarmStepStandIn(owner, "K7RSUI4AlarmEventDiToPtz", "DI -> Camera PTZ", true);
}

}  // namespace remotesetup4
