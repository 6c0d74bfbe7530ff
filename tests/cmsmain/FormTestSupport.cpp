/*
 * Drives the profile manager's forms in tests with no operator at hand. ProfileFixture writes a
 * data root to disk, Services points a TFORM_Profile at it, and FakeMainWindows records the main
 * windows that the form builds. Dialogs are answered through ScriptedDialogs: a test queues
 * password answers and scripts before it calls a command, and Answer takes from those queues as
 * the dialogs come up. Profiles therefore have to be added before Start, and scripts queued before
 * the click that needs them.
 */
#include "FormTestSupport.h"

#include <fstream>

#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_PackagePassword.h"
#include "cmsmain/TFORM_Passwd.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/ModalDialogs.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace cmsmain_test {

// Password prompts take from `answers` and other dialogs from `scripts`, so the two queues need no
// common order. `inside` runs first, even for a dialog that is then cancelled for want of an
// answer.
int ScriptedDialogs::Answer(QDialog& dialog) {
    if (inside) inside(dialog);
    auto* prompt = qobject_cast<TFORM_Prompt*>(&dialog);
    if (!prompt) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            seen.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        } else {
            seen.push_back(dialog.objectName().toStdString());
        }
        // The dialog is already in `seen` at this point, so one that nobody scripted still shows
        // up there.
        if (scripts.empty()) return QDialog::Rejected;
        // Taken off the queue before it runs: a script that opens a further dialog comes back into
        // Answer and must find the next script in front.
        Script script = std::move(scripts.front());
        scripts.pop_front();
        return script(dialog);
    }
    // Unlike `seen`, `prompts` gets no entry when no answer is left. A queued nullopt is recorded
    // and then cancels.
    if (answers.empty()) return QDialog::Rejected;
    // Recorded before the answer touches the box, so autologinTicked is what the form had set.
    // isHidden asks about the box itself, whether or not its parents are on screen.
    prompts.push_back({prompt->windowTitle().toStdString(), prompt->LABEL_Title->text().toStdString(),
                       !prompt->CHECKBOX_Autologin->isHidden(), prompt->CHECKBOX_Autologin->isChecked()});
    std::optional<PromptAnswer> answer = answers.front();
    answers.pop_front();
    if (!answer) return QDialog::Rejected;
    prompt->EDIT_Password->setText(QString::fromStdString(answer->password));
    if (answer->autologin) prompt->CHECKBOX_Autologin->setChecked(*answer->autologin);
    return QDialog::Accepted;
}

// Captures by value because the script runs long after the arguments are gone. A confirmation left
// out repeats its password, so "b-rw" alone fills both read/write boxes; readOnlyConfirm counts
// only together with readOnly.
ScriptedDialogs::Script FillPasswd(const std::string& name, const std::string& readWrite,
                                   std::optional<std::string> readOnly, std::optional<std::string> readWriteConfirm,
                                   std::optional<std::string> readOnlyConfirm) {
    return [=](QDialog& dialog) {
        auto* d = qobject_cast<TFORM_Passwd*>(&dialog);
        if (!d) throw std::runtime_error("not the profile setup dialog: " + dialog.objectName().toStdString());
        d->EDIT_Profilename->setText(QString::fromStdString(name));
        d->EDIT_SuperPass1->setText(QString::fromStdString(readWrite));
        d->EDIT_SuperPass2->setText(QString::fromStdString(readWriteConfirm.value_or(readWrite)));
        if (readOnly) {
            const std::string confirm = readOnlyConfirm.value_or(*readOnly);
            if (d->ReadOnlyLeftAlone()) {
                // As the operator would: keys typed into the masked pair.
                QTest::keyClick(d->EDIT_PowerPass1, Qt::Key_A, Qt::ControlModifier);
                // Ctrl+A has selected the whole mask, so one Backspace empties the box and the new
                // characters are not appended to it.
                QTest::keyClick(d->EDIT_PowerPass1, Qt::Key_Backspace);
                QTest::keyClicks(d->EDIT_PowerPass1, QString::fromStdString(*readOnly));
                QTest::keyClicks(d->EDIT_PowerPass2, QString::fromStdString(confirm));
            } else {
                d->EDIT_PowerPass1->setText(QString::fromStdString(*readOnly));
                d->EDIT_PowerPass2->setText(QString::fromStdString(confirm));
            }
        }
        d->BUTTON_SaveClick();
        // A dialog that Save did not close has never been accepted, so its result is still
        // Rejected. This also works for a dialog that was never run modally.
        return d->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    };
}

// The button becomes the dialog's result. The kind of dialog is checked when the script runs, so a
// queue out of step with the dialogs throws at the first wrong one.
ScriptedDialogs::Script Answer(int button) {
    return [button](QDialog& dialog) {
        if (!qobject_cast<QMessageBox*>(&dialog)) throw std::runtime_error("not a question box");
        return button;
    };
}

ScriptedDialogs::Script ChooseFile(const std::filesystem::path& file) {
    return [file](QDialog& dialog) {
        auto* d = qobject_cast<QFileDialog*>(&dialog);
        if (!d) throw std::runtime_error("not a file dialog");
        velmora::test::ChooseInFileDialog(*d, QString::fromStdString(file.string()));
        return static_cast<int>(QDialog::Accepted);
    };
}

// Reports Accepted itself and presses no button, unlike FillPasswd and PackagePassword, which go
// through the form's own handler.
ScriptedDialogs::Script EnterText(const std::string& text) {
    return [text](QDialog& dialog) {
        auto* d = qobject_cast<QInputDialog*>(&dialog);
        if (!d) throw std::runtime_error("not an input query");
        d->setTextValue(QString::fromStdString(text));
        return static_cast<int>(QDialog::Accepted);
    };
}

// The result comes from what the OK handler did with the two entries, so a differing `confirm` can
// be used to try its checks.
ScriptedDialogs::Script PackagePassword(const std::string& password, std::optional<std::string> confirm) {
    return [=](QDialog& dialog) {
        auto* d = qobject_cast<TFORM_PackagePassword*>(&dialog);
        if (!d) throw std::runtime_error("not the package password dialog");
        d->EDIT_Password->setText(QString::fromStdString(password));
        d->EDIT_Confirm->setText(QString::fromStdString(confirm.value_or(password)));
        d->BUTTON_OKClick();
        return d->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    };
}

namespace {

// Writes into the owner's record by index, not by pointer, since `built` may move its elements as
// it grows. The record outlives the window, so a test can read it after the form has let the
// window go; the FakeMainWindows must outlive both.
class FakeMainWindow final : public cmsmain::IMainWindow {
public:
    FakeMainWindow(FakeMainWindows& owner, std::size_t index) : owner_(owner), index_(index) {}
    QWidget* widget() override { return &widget_; }
    void SetStartupFlag(bool on) override { owner_.built[index_].startupFlag = on; }
    // Runs no event loop: it returns as soon as `during` does. The record is filled first, so
    // `during` can already look at it.
    void ShowModal() override {
        owner_.built[index_].shown = true;
        if (FORM_Event) owner_.built[index_].eventDatabaseWhileShown = FORM_Event->Database().DatabasePath();
        if (owner_.during) owner_.during();
    }
    bool EndWithoutAsking() override { return true; }

private:
    FakeMainWindows& owner_;
    std::size_t index_;
    QWidget widget_;
};

}  // namespace

// The factory holds `this`, so this object has to outlive the form that was given it.
cmsmain::MainWindowFactory FakeMainWindows::Factory() {
    return [this](const cmsmain::MainWindowArgs& a) -> std::unique_ptr<cmsmain::IMainWindow> {
        // Thrown before the record is added, so a failed construction leaves `built` as it was.
        if (failConstruction) throw std::runtime_error("alarm server unavailable");
        // The password hash is copied out, so it can be compared after the configuration is gone.
        // The last three values start unset and are filled in by the window.
        built.push_back({a.rootFolder, a.accessLevel, a.profileName, a.language,
                         a.config ? a.config->HEADER.ADMIN_PASSWD : "", false, false, {}});
        return std::make_unique<FakeMainWindow>(*this, built.size() - 1);
    };
}

// The folder "2.30" has to match the versionFolderName that Services gives. No profiles.xml exists
// until a profile or auto-login is added.
ProfileFixture::ProfileFixture() {
    base = fs::path(velmora::test::MakeTempDir("data")) / "Velmora";
    root = base / "2.30";
    fs::create_directories(root);
}

void ProfileFixture::AddProfile(const std::string& name, const std::string& rw, const std::string& ro) {
    AddProfileWithDvr(name, rw, ro, 0, "");
}

void ProfileFixture::AddProfileWithDvr(const std::string& name, const std::string& rw, const std::string& ro,
                                       int port, const std::string& dvrPassword) {
    fs::create_directories(root / name);
    auto config = std::make_unique<CMS_CONFIG>();
    // Port 0 means no DVR, which is how AddProfile makes a plain profile.
    if (port != 0) {
        DVR_CONFIG& d = config->DVR[0];
        d.UUID = "gate-1";
        d.NAME = "Gate";
        d.IP = "127.0.0.1";
        d.PORT = port;
        d.USER_NAME = "admin";
        d.USER_PASSWD = dvrPassword;
        d.ENABLED = 1;
    }
    config->HEADER.VERSION = "Velmora-2.30";
    // Few iterations keep the tests fast; the check reads them from the hash.
    config->HEADER.ADMIN_PASSWD = rw.empty() ? "" : *cms::HashProfilePassword(rw, 1000);
    // An empty password is stored as an empty string, not as the hash of one.
    config->HEADER.USER_PASSWD = ro.empty() ? "" : *cms::HashProfilePassword(ro, 1000);
    if (!SaveDataToXml((root / name / "server.xml").string(), config.get())) {
        throw std::runtime_error("cannot write server.xml");
    }
    // The name goes into the XML as it stands, so it must hold no markup characters such as an
    // ampersand or a quote.
    children_ += "<PROFILE NAME=\"" + name + "\" DATE=\"today\"/>";
    WriteList();
}

void ProfileFixture::AddBareProfile(const std::string& name) {
    // A name with a slash makes nested folders: "a/b" gives "a" with "b" inside it.
    fs::create_directories(root / name);
    children_ += "<PROFILE NAME=\"" + name + "\"/>";
    WriteList();
}

void ProfileFixture::SetAutologin(const std::string& name, const std::string& type) {
    children_ += "<autologin profile=\"" + name + "\" type=\"" + type + "\"/>";
    WriteList();
}

// Writes the whole list anew from children_, so calling it after the form has saved its own list
// would drop the form's changes. The stream is a temporary and closes with the statement, so the
// file is complete for the next reader.
void ProfileFixture::WriteList() {
    std::ofstream(root / "profiles.xml") << "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/>" << children_ << "</EMAP>";
}

cmsmain::ProfileServices ProfileFixture::Services(FakeMainWindows* windows, std::int64_t freeBytes) {
    cmsmain::ProfileServices s;
    s.freeBytes = [freeBytes](const std::string&) { return freeBytes; };
    s.displayWidth = [] { return std::optional<int>(1280); };
    if (windows) s.mainWindow = windows->Factory();
    // A copy, so the services do not depend on the fixture's lifetime.
    fs::path b = base;
    s.profileList.baseFolder = [b] { return std::optional<fs::path>(b); };
    s.profileList.versionFolderName = [] { return std::string("2.30"); };
    return s;
}

// Opens the database afresh on each call. One that cannot be opened reads as no rows, the same as
// an empty one.
std::vector<cms::EventRow> ProfileFixture::RootLobby() const {
    cms::EventDatabase db;
    if (db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return {};
    return db.LobbyRows();
}

// Lets a failed comparison of rows print their values.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.code << "," << r.detail << ",\"" << r.text << "\"}";
}

std::string ReadFile(const fs::path& file) {
    // Binary, so line ends come through unchanged and two reads can be compared byte for byte.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

LockHolder::LockHolder(const std::string& lockName) : process_(std::make_unique<QProcess>()) {
    // Errors of the child go to the test's output, while its standard output stays readable here
    // for the one line awaited.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral(PLATFORM_TEST_CHILD), {"hold-lock", QString::fromStdString(lockName)});
    process_->waitForStarted(30000);
    while (process_->state() == QProcess::Running && !process_->canReadLine()) process_->waitForReadyRead(1000);
    // A child that failed to start or ended early leaves nothing to read, so held_ is false; check
    // held() before relying on the lock.
    held_ = process_->readLine().trimmed() == "held";
}

LockHolder::~LockHolder() {
    process_->kill();
    // Waits for the process to end, so the code after the holder's scope does not run beside a
    // child still dying.
    process_->waitForFinished(30000);
}

void ProfileManagerTest::SetUp() {
    event = std::make_unique<TFORM_Event>();
    FORM_Event = event.get();
}

void ProfileManagerTest::TearDown() {
    // The form goes before the event form it logs to.
    form.reset();
    event.reset();
}

TFORM_Profile& ProfileManagerTest::Start(std::int64_t freeBytes) {
    // Destroys the old form before the new one is built; assignment alone would have both alive
    // for a while. References from an earlier Start are dead from here on.
    form.reset();
    form = std::make_unique<TFORM_Profile>(nullptr, data.Services(&windows, freeBytes));
    form->show();
    return *form;
}

std::vector<Row> ProfileManagerTest::Lobby() const {
    std::vector<Row> rows;
    for (const cms::EventRow& r : data.RootLobby()) {
        // param1 is the same for all expected rows, so it is checked here and left out of Row.
        EXPECT_EQ(r.param1, 4);
        rows.push_back({r.param2, r.param3, r.value3});
    }
    return rows;
}

std::vector<std::string> ProfileManagerTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : dialogs.boxes) texts.push_back(b.text);
    return texts;
}

std::vector<std::string> ProfileManagerTest::Listed() const {
    std::vector<std::string> names;
    for (int i = 0; i < form->LISTVIEW_Profile->count(); ++i) {
        names.push_back(form->LISTVIEW_Profile->item(i)->text().toStdString());
    }
    return names;
}

std::unique_ptr<CMS_CONFIG> ProfileManagerTest::Stored(const std::string& name) const {
    auto config = std::make_unique<CMS_CONFIG>();
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failed read
    // the caller still gets a configuration object.
    EXPECT_EQ(LoadDataFromXml((data.root / name / "server.xml").string(), config.get()), cms::ServerLoad::Read);
    return config;
}

void SelectProfile(TFORM_Profile& form, const std::string& name) {
    QList<QListWidgetItem*> items = form.LISTVIEW_Profile->findItems(QString::fromStdString(name), Qt::MatchExactly);
    if (items.isEmpty()) throw std::runtime_error("no such profile in the list: " + name);
    form.LISTVIEW_Profile->setCurrentItem(items.first());
    items.first()->setSelected(true);
    // Selecting in code sends no click, so the handler is called by hand.
    form.LISTVIEW_ProfileClick();
}

}  // namespace cmsmain_test
