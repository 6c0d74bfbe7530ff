// velmora, the operator's program: the profile manager, and the monitoring
// window of the profile opened from it.
#include <QApplication>

#include "cmsmain/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return cmsmain::RunVelmora();
}
