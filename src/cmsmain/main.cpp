// velmora, the operator's program: the profile manager, and the monitoring
// window of the profile opened from it.
#include <QApplication>

#include <chrono>

#include "cmsmain/Startup.h"
#include "controls/UiDump.h"
#include "platform/FreedMemoryReturn.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    controls::InstallUiDump();
    // Live video of many cameras frees tens of megabytes a minute on
    // several threads, and a control room runs for weeks.
    const platform::FreedMemoryReturn freedMemory(std::chrono::seconds(10));
    return cmsmain::RunVelmora();
}
