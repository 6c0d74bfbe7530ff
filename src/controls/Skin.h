#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <string_view>

class QWidget;
class TImageBtn;

// The skin: every picture the forms show, compiled into the controls library
// and named "<area>/<name>" with the file ":/skin/<area>/<name>.png". A
// picture button's three pictures are "<name>_up", "<name>_over" and
// "<name>_down"; the forms name the button by "<area>/<name>" alone. Areas
// group the pictures by the windows that show them ("main" for the main
// window and the monitor windows, "ptz", "tree", "snapshot" for the
// snapshot viewer).
namespace controls {

QString SkinPath(std::string_view name);

// A null image, with a warning in the log, when the skin has no such picture.
QImage SkinImage(std::string_view name);

// Gives the button its three pictures. False, and the button keeps the
// pictures it has, when one of them is missing.
bool LoadButtonSkin(TImageBtn& button, std::string_view name);

// A picture button with its skin and tool tip, for a layout to place: a
// layout would squeeze a button without a size hint to nothing, so its size
// is fixed to its picture's (32 x 32 when the skin has none).
TImageBtn* NewSkinButton(QWidget* parent, const char* name, std::string_view skin, const char* hint);

// The same three pictures as an icon for standard buttons: normal, hover
// (active) and pressed (selected, and the checked state).
QIcon SkinIcon(std::string_view name);

// The image list of the DVR tree of the main window and the monitor windows,
// by the tree's image index: 0 connected, 1 an API version out of range,
// 3 disabled, 4 not yet connected (or checked), 5 login refused, 6 another
// camera count than configured (the DVR setup: not available), 7 stopped
// (the DVR setup: timed out); cameras 8 not shown
// (11 its selected image), 9 shown, 10 refused by the DVR, 12 and 20 called
// up while every reserved window was busy. Other indexes have no picture.
inline constexpr int kDvrTreeImageCount = 21;
std::string_view DvrTreeImageName(int index);
QImage DvrTreeImage(int index);

// fennick's DVR tree (area "backup"), by the tree's image index: DVRs 0 as
// added, 1 a product version too old, 2 not reachable (or 404, no status),
// 3 backup not enabled, 5 login refused, 6 another status, 7 timed out;
// cameras 9 backed up (11 its selected image), 10 not backed up; recording
// dates 12 (13 selected). Other indexes have no picture.
inline constexpr int kBackupTreeImageCount = 14;
std::string_view BackupTreeImageName(int index);
QImage BackupTreeImage(int index);

}  // namespace controls
