/*
 * Finds pictures in the Qt resources by name and hands them out as images, button skins, icons and
 * tree pictures. Tree indexes are first turned into names, names into resource paths, and
 * SkinImage loads the file. A missing picture comes back as a null image, which callers test;
 * buttons and icons take their three pictures all together or not at all.
 */
#include "controls/Skin.h"

#include <QFile>
#include <QLoggingCategory>

#include <string>

#include "controls/TImageBtn.h"

Q_LOGGING_CATEGORY(lcControls, "velmora.controls")

namespace controls {

namespace {

// A file that exists but cannot be decoded also gives a null image, so SkinImage warns in both
// cases.
QImage LoadQuietly(std::string_view name) {
    const QString path = SkinPath(name);
    if (!QFile::exists(path)) return {};
    return QImage(path);
}

// "ptz/x" with "up" becomes "ptz/x_up".
std::string Suffixed(std::string_view name, std::string_view state) {
    std::string full(name);
    full += '_';
    full += state;
    return full;
}

}  // namespace

QString SkinPath(std::string_view name) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QStringLiteral(":/skin/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
           QStringLiteral(".png");
}

QImage SkinImage(std::string_view name) {
    QImage image = LoadQuietly(name);
    if (image.isNull()) qCWarning(lcControls) << "no skin picture" << SkinPath(name);
    return image;
}

bool LoadButtonSkin(TImageBtn& button, std::string_view name) {
    const QImage up = SkinImage(Suffixed(name, "up"));
    const QImage over = SkinImage(Suffixed(name, "over"));
    const QImage down = SkinImage(Suffixed(name, "down"));
    // Tested only after all three loads, so each missing picture gets its own warning and the
    // button never ends up with a mix of old and new pictures.
    if (up.isNull() || over.isNull() || down.isNull()) return false;
    button.SetNormalImage(up);
    button.SetOverImage(over);
    button.SetDownImage(down);
    return true;
}

TImageBtn* NewSkinButton(QWidget* parent, const char* name, std::string_view skin, const char* hint) {
    auto* button = new TImageBtn(parent);
    button->setObjectName(name);
    // The result can be ignored: a failed load sets no picture, and the size below then falls back
    // to 32 x 32.
    LoadButtonSkin(*button, skin);
    button->setFixedSize(button->NormalPic().isNull() ? QSize(32, 32) : button->NormalPic().size());
    button->setToolTip(hint);
    return button;
}

QIcon SkinIcon(std::string_view name) {
    QIcon icon;
    const QPixmap up = QPixmap::fromImage(SkinImage(Suffixed(name, "up")));
    const QPixmap over = QPixmap::fromImage(SkinImage(Suffixed(name, "over")));
    const QPixmap down = QPixmap::fromImage(SkinImage(Suffixed(name, "down")));
    if (up.isNull() || over.isNull() || down.isNull()) return icon;
    icon.addPixmap(up, QIcon::Normal, QIcon::Off);
    icon.addPixmap(over, QIcon::Active, QIcon::Off);
    icon.addPixmap(down, QIcon::Selected, QIcon::Off);
    // Off and On are the unchecked and checked states; a checked button shows the down picture
    // both at rest and under the pointer.
    icon.addPixmap(down, QIcon::Normal, QIcon::On);
    icon.addPixmap(down, QIcon::Active, QIcon::On);
    return icon;
}

// The views point at string literals and stay valid for the whole run. Indexes such as 2 or 13 to
// 19 give an empty view.
std::string_view DvrTreeImageName(int index) {
    switch (index) {
    case 0: return "tree/dvr_connected";
    case 1: return "tree/dvr_version";
    case 3: return "tree/dvr_disabled";
    case 4: return "tree/dvr_connecting";
    case 5: return "tree/dvr_refused";
    case 6: return "tree/dvr_mismatch";
    case 7: return "tree/dvr_stopped";
    case 8: return "tree/camera_idle";
    case 9: return "tree/camera_shown";
    case 10: return "tree/camera_refused";
    case 11: return "tree/camera_selected";
    case 12:
    case 20: return "tree/camera_busy";
    default: return {};
    }
}

QImage DvrTreeImage(int index) {
    const std::string_view name = DvrTreeImageName(index);
    // An index without a picture is an ordinary case; passing the empty name on would log a
    // warning for it.
    return name.empty() ? QImage() : SkinImage(name);
}

// Indexes 4 and 8 are gaps and fall to the empty default, like anything outside the range.
std::string_view BackupTreeImageName(int index) {
    switch (index) {
    case 0: return "backup/dvr";
    case 1: return "backup/dvr_version";
    case 2: return "backup/dvr_unreachable";
    case 3: return "backup/dvr_disabled";
    case 5: return "backup/dvr_refused";
    case 6: return "backup/dvr_status";
    case 7: return "backup/dvr_timeout";
    case 9: return "backup/camera_backup";
    case 10: return "backup/camera_skip";
    case 11: return "backup/camera_backup_selected";
    case 12: return "backup/date";
    case 13: return "backup/date_selected";
    default: return {};
    }
}

QImage BackupTreeImage(int index) {
    const std::string_view name = BackupTreeImageName(index);
    return name.empty() ? QImage() : SkinImage(name);
}

}  // namespace controls
