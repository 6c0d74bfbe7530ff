// quillet, the e-map editor.
#include <QApplication>

#include "controls/UiDump.h"
#include "quillet/QuilletApplication.h"
#include "quillet/TFORM_Map.h"

// Creates the application object first, since RunQuillet needs it, and returns RunQuillet's result
// as exit code.
int main(int argc, char** argv) {
    quillet::QuilletApplication app(argc, argv);
    controls::InstallUiDump();
    return quillet::RunQuillet(app);
}
