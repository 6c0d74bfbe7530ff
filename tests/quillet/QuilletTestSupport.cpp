/*
 * Drives the quillet dialogs from a queue of steps and builds the profiles and editor window that
 * tests run on. Each modal turn hands its dialog to Answer, which runs the next queued step; the
 * step either operates the dialog and leaves it open or returns the result that ends it. Profile
 * folders are written first, and the list naming them afterwards, since it is made from the names
 * gathered so far.
 */
#include "QuilletTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <fstream>

#include "libcms/config/ProfileInfo.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AtomicFile.h"
#include "quillet/TFORM_DeviceEdit.h"
#include "quillet/TFORM_Profile.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace quillet_test {

int Script::Answer(QDialog& dialog) {
    // Steps act on the dialog until it closes itself or a step answers for
    // it; a refused OK leaves it open for the next step.
    if (!dialog.property("scriptAsked").toBool()) {
        // The mark stays on the dialog, so a box that takes several turns is written down once.
        dialog.setProperty("scriptAsked", true);
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            questions.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        }
    }
    // Rejecting keeps an unplanned dialog from blocking the run; its class name is left for the
    // test to check.
    if (steps.empty()) {
        unexpected.push_back(dialog.metaObject()->className());
        return QDialog::Rejected;
    }
    // The step leaves the queue before it runs, so a dialog it opens in turn gets the following
    // step, not this one again.
    Step step = std::move(steps.front());
    steps.pop_front();
    return step(dialog);
}

Script& Script::Profile(const std::string& name) {
    return Then([name](QDialog& d) {
        auto& dialog = dynamic_cast<TFORM_Profile&>(d);
        // With no exact match nothing is selected, yet the button is still pressed.
        for (QListWidgetItem* item : dialog.LISTVIEW_Profile->findItems(QString::fromStdString(name), Qt::MatchExactly)) {
            item->setSelected(true);
        }
        dialog.SpeedButton6Click();
        return kOpen;
    });
}

Script& Script::ProfileClose() {
    return Then([](QDialog& d) {
        auto& dialog = dynamic_cast<TFORM_Profile&>(d);
        dialog.SpeedButton1Click();
        return kOpen;
    });
}

Script& Script::Password(const std::string& password) {
    return Then([password](QDialog& d) {
        // A cast to a reference throws std::bad_cast on any other dialog, so a script out of step
        // with the program shows at once.
        auto& prompt = dynamic_cast<TFORM_Prompt&>(d);
        prompt.EDIT_Password->setText(QString::fromStdString(password));
        return int(QDialog::Accepted);
    });
}

Script& Script::PasswordCancel() {
    return Then([](QDialog& d) {
        (void)dynamic_cast<TFORM_Prompt&>(d);
        return int(QDialog::Rejected);
    });
}

Script& Script::Answer(QMessageBox::StandardButton button) {
    return Then([button](QDialog& d) {
        (void)dynamic_cast<QMessageBox&>(d);
        // A question box's result is the button's own value, not Accepted or Rejected.
        return int(button);
    });
}

Script& Script::DeviceOk(const std::string& name, int type) {
    return Then([name, type](QDialog& d) {
        auto& dialog = dynamic_cast<TFORM_DeviceEdit&>(d);
        if (!name.empty()) dialog.EDIT_Name->setText(QString::fromStdString(name));
        // The type is the index into RADIOBUTTON, so index 0 cannot be chosen through this step.
        if (type > 0) dialog.RADIOBUTTON[static_cast<std::size_t>(type)]->setChecked(true);
        dialog.BITBTN_OKClick();
        return kOpen;
    });
}

Script& Script::Cancel() {
    return Then([](QDialog&) { return int(QDialog::Rejected); });
}

// Everything under the version's data folder is deleted, so that folder must belong to the test.
Profiles::Profiles() : root(GetVersionDataFolder()) {
    // Each fixture starts from an empty data root, also when one process
    // runs several tests.
    fs::remove_all(root);
    fs::create_directories(root);
}

void Profiles::Add(const std::string& name, const std::string& rw, const std::string& ro, int dvrs) {
    fs::create_directories(root / name);
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    // An empty password is stored as empty text, not as the hash of an empty string.
    config->HEADER.ADMIN_PASSWD = rw.empty() ? "" : *cms::HashProfilePassword(rw, 1000);
    config->HEADER.USER_PASSWD = ro.empty() ? "" : *cms::HashProfilePassword(ro, 1000);
    // Indexes count from 0 and names from 1: i = 0 gives "DVR 1", "{DVR-1}" and cameras "Cam 1.1"
    // to "Cam 1.4".
    for (int i = 0; i < dvrs; ++i) {
        DVR_CONFIG& d = config->DVR[static_cast<std::size_t>(i)];
        d.NAME = "DVR " + std::to_string(i + 1);
        d.IP = "192.0.2." + std::to_string(i + 1);
        d.PORT = 80;
        d.USER_NAME = "admin";
        d.UUID = "{DVR-" + std::to_string(i + 1) + "}";
        d.CAM_COUNT = 4;
        d.DI_COUNT = 2;
        d.DO_COUNT = 2;
        for (int c = 0; c < 4; ++c) {
            d.ALIAS_NAME[static_cast<std::size_t>(c)] = "Cam " + std::to_string(i + 1) + "." + std::to_string(c + 1);
        }
    }
    config->DVR_COUNT = dvrs;
    if (!SaveDataToXml((root / name / "server.xml").string(), config.get())) throw std::runtime_error("server.xml");
    // Only remembered here; the profile is not in profiles.xml until WriteList runs.
    names_.push_back(name);
}

void Profiles::AddBare(const std::string& name) {
    fs::create_directories(root / name);
    names_.push_back(name);
}

void Profiles::AddListFile(const std::string& name, int kind, const std::string& version) {
    // Bytes not set below stay zero. The version starts at offset 0 and must end before 320, where
    // the kind would overwrite it.
    std::string image(cms::kProfileInfoImageSize, '\0');
    std::copy(version.begin(), version.end(), image.begin());
    image[320] = static_cast<char>(kind);
    std::ofstream(root / ("LIST_" + name + ".cfg"), std::ios::binary) << image;
}

// The extra names get an entry but no folder. Names are inserted as they are, so they must not
// need XML escaping.
void Profiles::WriteList(const std::vector<std::string>& extraNames) {
    std::string xml = "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/>";
    for (const std::string& n : names_) xml += "<PROFILE NAME=\"" + n + "\"/>";
    for (const std::string& n : extraNames) xml += "<PROFILE NAME=\"" + n + "\"/>";
    xml += "</EMAP>";
    platform::WriteFileAtomic(root / "profiles.xml", xml);
}

Editor::Editor() {
    quillet::EditorServices services;
    services.endProgram = [this] { ++ended; };
    services.selectProfileOnActivate = false;
    window = std::make_unique<TFORM_Map>(nullptr, services);
    window->resize(1280, 900);
    window->show();
    // Handles the events already queued by showing the window before the test touches it.
    QApplication::processEvents();
}

Editor::~Editor() {
    // No save question at the end of a test.
    window->m_EmapPath.clear();
    // The callback writes to `ended`, which is declared after the window and would end its
    // lifetime first; destroying the window here keeps the counter valid.
    window.reset();
}

fs::path WritePicture(const std::string& name, int width, int height, const char* format) {
    const fs::path file = fs::path(velmora::test::MakeTempDir("pictures")) / name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    // White dots on a slant: at 20 by 5 they fall on (0,0), (7,2) and (14,4). The modulo keeps the
    // row inside the picture and needs a height above zero.
    for (int x = 0; x < width; x += 7) image.setPixel(x, x % height, qRgb(255, 255, 255));
    image.save(QString::fromStdString(file.string()), format, 90);
    return file;
}

}  // namespace quillet_test
