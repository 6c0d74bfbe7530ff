/*
 * Runs real Qt dialogs in their own modal loops with scripted answers, and builds on disk the data
 * root that the tests read. Message and Exec both go through RunModal, which queues the answer
 * before it enters the loop and closes the dialog with the result. Message answers by itself,
 * while Exec takes the next script from the queue. For the data root, AddProfile collects PROFILE
 * elements that WriteProfilesXml later writes out, and MakeCmsLog has to come before SetAutoLogin,
 * which opens an existing database only.
 */
#include "FennickTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ProfileInfo.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace fennick_test {

namespace {

// Runs the dialog's own modal loop and answers it from a call queued in
// that loop once the dialog is shown.
int RunModal(QDialog& dialog, const std::function<int(QDialog&)>& answer) {
    // The context object of the queued calls: when this function returns it is destroyed, and Qt
    // drops any call still pending, which would otherwise use dead locals.
    QObject turns;
    // Turns null if the dialog is deleted while its loop runs.
    QPointer<QDialog> shown(&dialog);
    // An exception must not travel through Qt's event loop, so it is kept here and thrown again
    // once exec() has returned.
    std::exception_ptr failure;
    std::function<void()> turn;
    turn = [&] {
        if (!shown) return;
        if (!shown->isVisible()) {
            // The dialog is not on screen yet, so the call queues itself again and lets the loop
            // go on showing it.
            QMetaObject::invokeMethod(&turns, [&] { turn(); }, Qt::QueuedConnection);
            return;
        }
        // Stays in force when the answer throws, so the dialog still closes and exec() can return.
        int result = QDialog::Rejected;
        try {
            result = answer(*shown);
        } catch (...) {
            failure = std::current_exception();
        }
        // An answer may have closed the dialog itself, as a click on its button does; that result
        // is then left alone.
        if (shown && shown->isVisible()) shown->done(result);
    };
    // Queued before exec(), because exec() does not return until the dialog is closed.
    QMetaObject::invokeMethod(&turns, [&] { turn(); }, Qt::QueuedConnection);
    const int result = dialog.exec();
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace

void Boxes::Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) {
    // The owner is the box's Qt parent and may delete it first; the pointer is then null and the
    // delete below does nothing.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(caption),
                                                QString::fromStdString(text), QMessageBox::Ok, owner);
    boxes.push_back(caption + ": " + text);
    RunModal(*box, [](QDialog&) { return int(QMessageBox::Ok); });
    delete box.data();
}

int Boxes::Exec(QDialog& dialog) {
    dialogs.push_back(dialog.objectName().toStdString());
    return RunModal(dialog, [this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            // A question is noted in boxes as well as in dialogs, and No is its answer when no
            // script is left.
            if (scripts.empty()) return int(QMessageBox::No);
        }
        if (scripts.empty()) return int(QDialog::Rejected);
        // Taken off the queue before it runs, because a script may open another dialog, which
        // enters Exec again and needs the next one.
        Script script = std::move(scripts.front());
        scripts.pop_front();
        return script(d);
    });
}

Boxes::Script Press(int button) {
    return [button](QDialog&) { return button; };
}

Boxes::Script TypePassword(const std::string& password) {
    return [password](QDialog& d) {
        auto* prompt = dynamic_cast<TFORM_Prompt*>(&d);
        // Reaches the test through RunModal, which closes the wrong dialog first.
        if (!prompt) throw std::runtime_error("the password prompt was expected, not " + d.objectName().toStdString());
        prompt->EDIT_Password->setFocus();
        QTest::keyClicks(prompt->EDIT_Password, QString::fromStdString(password));
        QTest::mouseClick(prompt->Button2, Qt::LeftButton);
        // The click has already ended the prompt, so its own result is passed on.
        return prompt->result();
    };
}

Boxes::Script Act(std::function<void(QDialog&)> act, int result) {
    return [act = std::move(act), result](QDialog& d) {
        act(d);
        return result;
    };
}

DataRoot::DataRoot() {
    root = fs::path(velmora::test::MakeTempDir("data")) / "Velmora" / "2.30";
    fs::create_directories(root);
}

void DataRoot::AddProfile(const std::string& name, const std::string& rw, const std::string& ro,
                          const std::function<void(CMS_CONFIG&)>& edit) {
    fs::create_directories(root / name);
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    // Few iterations keep the tests fast; the check reads them from the hash.
    config->HEADER.ADMIN_PASSWD = rw.empty() ? "" : *cms::HashProfilePassword(rw, 1000);
    config->HEADER.USER_PASSWD = ro.empty() ? "" : *cms::HashProfilePassword(ro, 1000);
    // Runs last, so it can replace anything set above.
    if (edit) edit(*config);
    if (!SaveDataToXml((root / name / "server.xml").string(), config.get())) {
        throw std::runtime_error("cannot write server.xml");
    }
    // Reaches profiles.xml at the next WriteProfilesXml, so profiles are added before that call.
    children_ += "<PROFILE NAME=\"" + name + "\"/>";
}

void DataRoot::WriteProfilesXml() {
    WriteProfilesXmlText("<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/>" + children_ + "</EMAP>");
}

void DataRoot::WriteProfilesXmlText(const std::string& text) {
    std::ofstream(root / "profiles.xml", std::ios::binary) << text;
}

void DataRoot::WriteListFile(const std::string& name, const std::string& version, int kind) {
    PROFILE_INFO info;
    info.VERSION = version;
    info.PROFILE_NAME = name;
    info.AUTO_LOGIN = kind;
    const cms::ProfileInfoImage image = cms::ProfileInfoToImage(info);
    std::ofstream(root / ("LIST_" + name + ".cfg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

void DataRoot::MakeCmsLog() {
    cms::EventDatabase db;
    const cms::OpenOutcome outcome = db.OpenEventDatabase(root);
    // Both outcomes will do, so a second call on the same root does no harm.
    if (outcome != cms::OpenOutcome::kCreated && outcome != cms::OpenOutcome::kOpened) {
        throw std::runtime_error("no cmslog.mdb");
    }
}

void DataRoot::SetAutoLogin(const std::string& name) {
    cms::EventDatabase db;
    if (db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened ||
        !db.SetBackupConfig("AutoLogin", name)) {
        throw std::runtime_error("cannot set AutoLogin");
    }
}

bool DataRoot::HasAutoLoginItem() const {
    cms::EventDatabase db;
    std::string value;
    // False also when the database cannot be opened, not just when the item is absent.
    return db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) == cms::OpenOutcome::kOpened &&
           db.GetBackupConfig("AutoLogin", &value) == cms::LookupStatus::kFound;
}

std::vector<std::string> DataRoot::BackupLog() const {
    std::vector<std::string> rows;
    SQLite::Database db((root / "cmslog.mdb").string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT fMsg FROM BackupLog ORDER BY fInd");
    while (q.executeStep()) rows.push_back(q.getColumn(0).getString());
    return rows;
}

std::vector<std::string> DataRoot::Events(const fs::path& folder) const {
    std::vector<std::string> events;
    // A folder without a log has no events; opening a missing file read-only would throw.
    if (!fs::exists(folder / "FKLog.mdb")) return events;
    SQLite::Database db((folder / "FKLog.mdb").string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT param1, param2, param3, param4, value3 FROM lobby ORDER BY id");
    while (q.executeStep()) {
        std::string event;
        // The four numbers are joined without separators: 5, 6, 0, 0 become "5600". A name in
        // value3 follows after a space.
        for (int i = 0; i < 4; ++i) event += std::to_string(q.getColumn(i).getInt());
        const std::string name = q.getColumn(4).isNull() ? "" : q.getColumn(4).getString();
        if (!name.empty()) event += " " + name;
        events.push_back(event);
    }
    return events;
}

void AddDvr(CMS_CONFIG& config, int slot, const std::string& name, int cameras, const std::string& dir) {
    DVR_CONFIG& d = config.DVR[static_cast<std::size_t>(slot)];
    d.UUID = "uuid-" + std::to_string(slot);
    d.NAME = name;
    d.IP = "127.0.0.1";
    d.PORT = 80;
    d.USER_NAME = "admin";
    d.CAM_COUNT = cameras;
    for (int c = 0; c < cameras; ++c) d.ALIAS_NAME[static_cast<std::size_t>(c)] = "Camera " + std::to_string(c + 1);
    REMOTE_BACKUP_SCHEDULE& s = config.BACKUP_SCHEDULE[static_cast<std::size_t>(slot)];
    s.DIR = dir;
    s.BACKUP_ENABLE = dir.empty() ? "" : "1";
    // A "0" and then a "1" for each camera: two cameras give "011".
    s.BACKUP_CAM = "0" + std::string(static_cast<std::size_t>(cameras), '1');
    // Slots may be filled in any order: slot 3 alone makes the count 4, and adding slot 0
    // afterwards leaves it at 4.
    config.DVR_COUNT = std::max(config.DVR_COUNT, slot + 1);
}

}  // namespace fennick_test
