// quillet, the e-map editor.
#include <QApplication>

#include "quillet/QuilletApplication.h"
#include "quillet/TFORM_Map.h"

int main(int argc, char** argv) {
    quillet::QuilletApplication app(argc, argv);
    return quillet::RunQuillet(app);
}
