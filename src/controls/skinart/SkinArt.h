#pragma once

#include <QImage>

#include <string>
#include <vector>

// The drawing code of the skin's pictures. The pictures in resources/skin are
// its output (scripts/make-skin.sh); a picture is added by drawing it here and
// running that script.
namespace controls::skinart {

struct Picture {
    std::string name;  // "<area>/<name>", as controls::SkinImage takes it
    QImage image;
};

// Every picture of the skin, in a fixed order. Needs no application object.
std::vector<Picture> DrawSkin();

}  // namespace controls::skinart
