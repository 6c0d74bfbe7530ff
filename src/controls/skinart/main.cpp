// Writes the skin's pictures as PNG files below a folder:
//   skinart <folder>   ->   <folder>/<area>/<name>.png
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "controls/skinart/SkinArt.h"

// Draws the skin in memory and saves each picture as a PNG, creating its area folder first because
// QImage::save does not. The first failure ends the run with 1, leaving pictures already saved; a
// wrong argument count returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const controls::skinart::Picture& picture : controls::skinart::DrawSkin()) {
        const QString path = root.filePath(QString::fromStdString(picture.name) + QStringLiteral(".png"));
        if (!QDir().mkpath(QFileInfo(path).path()) || !picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
