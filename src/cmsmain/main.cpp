// velmora, the operator's program: the profile manager, and the monitoring
// window of the profile opened from it.
#include <QApplication>

#include "cmsmain/Startup.h"
#include "controls/UiDump.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    controls::InstallUiDump();
    return cmsmain::RunVelmora();
}
