// The two-way audio dialog on its own, as the main window opens it for a
// DVR. --fake-sound stands a microphone and a speaker in for a machine
// without sound devices; --start presses Start once the dialog shows.

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "platform/sound/FakeSoundBackend.h"
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: voice-call NAME HOST USER PASSWORD [--fake-sound] [--start]\n");
        return 2;
    }
    bool fakeSound = false, start = false;
    for (int i = 5; i < argc; ++i) {
        fakeSound = fakeSound || std::strcmp(argv[i], "--fake-sound") == 0;
        start = start || std::strcmp(argv[i], "--start") == 0;
    }
    platform::ManualClock soundClock;
    platform::sound::FakeSoundBackend fake(soundClock);
    if (fakeSound) {
        fake.SetInputs({{0, "stand-in microphone"}});
        platform::sound::InstallBackend(&fake);
    }
    TFORM_VoiceCall form(nullptr, argv[1], argv[2], argv[3], argv[4]);
    form.show();
    if (start) QTimer::singleShot(200, &form, [&form] { form.BTN_Start->click(); });
    std::puts("voice-call shown");
    std::fflush(stdout);
    const int result = app.exec();
    platform::sound::InstallBackend(nullptr);
    return result;
}
