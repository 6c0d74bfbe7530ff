#include "FormTestSupport.h"

#include <fstream>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "cmsmain/TFORM_Event.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace cmsmain_test {

int ScriptedDialogs::Exec(QDialog& dialog) {
    auto* prompt = qobject_cast<TFORM_Prompt*>(&dialog);
    if (!prompt || answers.empty()) return QDialog::Rejected;
    prompts.push_back({prompt->windowTitle().toStdString(), prompt->LABEL_Title->text().toStdString(),
                       !prompt->CHECKBOX_Autologin->isHidden(), prompt->CHECKBOX_Autologin->isChecked()});
    std::optional<PromptAnswer> answer = answers.front();
    answers.pop_front();
    if (!answer) return QDialog::Rejected;
    prompt->EDIT_Password->setText(QString::fromStdString(answer->password));
    if (answer->autologin) prompt->CHECKBOX_Autologin->setChecked(*answer->autologin);
    return QDialog::Accepted;
}

namespace {

class FakeMainWindow final : public cmsmain::IMainWindow {
public:
    FakeMainWindow(FakeMainWindows& owner, std::size_t index) : owner_(owner), index_(index) {}
    QWidget* widget() override { return &widget_; }
    void SetStartupFlag(bool on) override { owner_.built[index_].startupFlag = on; }
    void ShowModal() override {
        owner_.built[index_].shown = true;
        if (FORM_Event) owner_.built[index_].eventDatabaseWhileShown = FORM_Event->Database().DatabasePath();
        if (owner_.during) owner_.during();
    }

private:
    FakeMainWindows& owner_;
    std::size_t index_;
    QWidget widget_;
};

}  // namespace

cmsmain::MainWindowFactory FakeMainWindows::Factory() {
    return [this](const cmsmain::MainWindowArgs& a) -> std::unique_ptr<cmsmain::IMainWindow> {
        if (failConstruction) throw std::runtime_error("alarm server unavailable");
        built.push_back({a.rootFolder, a.accessLevel, a.profileName, a.language,
                         a.config ? a.config->HEADER.ADMIN_PASSWD : "", false, false, {}});
        return std::make_unique<FakeMainWindow>(*this, built.size() - 1);
    };
}

ProfileFixture::ProfileFixture() {
    base = fs::path(velmora::test::MakeTempDir("data")) / "Velmora";
    root = base / "2.30";
    fs::create_directories(root);
}

void ProfileFixture::AddProfile(const std::string& name, const std::string& rw, const std::string& ro) {
    fs::create_directories(root / name);
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    // Few iterations keep the tests fast; the check reads them from the hash.
    config->HEADER.ADMIN_PASSWD = rw.empty() ? "" : *cms::HashProfilePassword(rw, 1000);
    config->HEADER.USER_PASSWD = ro.empty() ? "" : *cms::HashProfilePassword(ro, 1000);
    if (!SaveDataToXml((root / name / "server.xml").string(), config.get())) {
        throw std::runtime_error("cannot write server.xml");
    }
    children_ += "<PROFILE NAME=\"" + name + "\" DATE=\"today\"/>";
    WriteList();
}

void ProfileFixture::AddBareProfile(const std::string& name) {
    fs::create_directories(root / name);
    children_ += "<PROFILE NAME=\"" + name + "\"/>";
    WriteList();
}

void ProfileFixture::SetAutologin(const std::string& name, const std::string& type) {
    children_ += "<autologin profile=\"" + name + "\" type=\"" + type + "\"/>";
    WriteList();
}

void ProfileFixture::WriteList() {
    std::ofstream(root / "profiles.xml") << "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/>" << children_ << "</EMAP>";
}

cmsmain::ProfileServices ProfileFixture::Services(FakeMainWindows* windows, std::int64_t freeBytes) {
    cmsmain::ProfileServices s;
    s.freeBytes = [freeBytes](const std::string&) { return freeBytes; };
    s.displayWidth = [] { return std::optional<int>(1280); };
    if (windows) s.mainWindow = windows->Factory();
    fs::path b = base;
    s.profileList.baseFolder = [b] { return std::optional<fs::path>(b); };
    s.profileList.versionFolderName = [] { return std::string("2.30"); };
    return s;
}

std::vector<cms::EventRow> ProfileFixture::RootLobby() const {
    cms::EventDatabase db;
    if (db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return {};
    return db.LobbyRows();
}

void SelectProfile(TFORM_Profile& form, const std::string& name) {
    QList<QListWidgetItem*> items = form.LISTVIEW_Profile->findItems(QString::fromStdString(name), Qt::MatchExactly);
    if (items.isEmpty()) throw std::runtime_error("no such profile in the list: " + name);
    form.LISTVIEW_Profile->setCurrentItem(items.first());
    items.first()->setSelected(true);
    form.LISTVIEW_ProfileClick();
}

}  // namespace cmsmain_test
