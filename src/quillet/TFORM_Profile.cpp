/*
 * Offers the stored profile names in a list and lets one be opened with a password. The
 * constructor fills the list through LoadProfileList; the Open button and a double click both end
 * in OpenProfile, which reads the passwords into the caller's CMS_CONFIG and prompts for one. The
 * access level and profile name are set only once every check has passed, just before the dialog
 * is accepted. Until then a failed attempt shows a message and leaves the dialog open.
 */
#include "quillet/TFORM_Profile.h"

#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>

#include <vector>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "libcms/profiles/CXMLParser.h"
#include "libcms/profiles/ProfileLogin.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AtomicFile.h"

Q_LOGGING_CATEGORY(lcQuilletProfile, "velmora.quillet.profile")

namespace {

const platform::TextTableRegistration kProfileTexts("TFORM_Profile", {
    {"IDS_0", "Open"},
    {"IDS_1", "Password Error"},
    {"IDS_2", "Server list empty"},
    {"IDS_3", "Please Select Profile"},
    {"IDS_4", "Please create a profile with CMS."},
    {"IDS_5", "EMAP Editor"},
});

constexpr int kPasswordTries = 3;
constexpr int kMaxProfiles = 1024;

QIcon ListImage(int image) {
    return QIcon(QPixmap::fromImage(controls::SkinImage(image == 0 ? "emap/profile" : "emap/profile_autologin")));
}

}  // namespace

TFORM_Profile::TFORM_Profile(QWidget* owner, CMS_CONFIG* config) : QDialog(owner), m_Config(config) {
    setObjectName("FORM_Profile");
    setWindowTitle("Profile");
    setFixedSize(480, 320);
    LISTVIEW_Profile = new QListWidget(this);
    LISTVIEW_Profile->setObjectName("LISTVIEW_Profile");
    LISTVIEW_Profile->setGeometry(12, 12, 456, 250);
    LISTVIEW_Profile->setViewMode(QListView::IconMode);
    LISTVIEW_Profile->setIconSize(QSize(48, 48));
    LISTVIEW_Profile->setMovement(QListView::Static);
    LISTVIEW_Profile->setResizeMode(QListView::Adjust);
    // Sorting makes the row order differ from the order in profiles.xml, so a profile is opened by
    // its item's text and never by its row.
    LISTVIEW_Profile->setSortingEnabled(true);
    LISTVIEW_Profile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpeedButton6 = new QPushButton("Open", this);
    SpeedButton6->setObjectName("SpeedButton6");
    SpeedButton6->setGeometry(290, 278, 84, 28);
    SpeedButton6->setDefault(true);
    SpeedButton1 = new QPushButton("Close", this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setGeometry(384, 278, 84, 28);
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(LISTVIEW_Profile, &QListWidget::itemDoubleClicked, this, [this] { LISTVIEW_ProfileDblClick(); });
    LoadProfileList();
}

// Defined here because the header only declares CXMLParser, and the unique_ptr needs the complete
// type to delete it.
TFORM_Profile::~TFORM_Profile() = default;

// Runs in the constructor and again after a successful open, so the old items are cleared first.
// The parser is made once and reused until FormClose drops it; a later call would make a new one.
void TFORM_Profile::LoadProfileList() {
    LISTVIEW_Profile->clear();
    m_RootPath = GetVersionDataFolder();
    std::string why;
    if (!platform::EnsurePrivateDir(m_RootPath, false, &why)) {
        qCWarning(lcQuilletProfile) << "cannot make the data folder:" << why.c_str();
    }
    if (!parser_) parser_ = std::make_unique<CXMLParser>((m_RootPath / "profiles.xml").string());
    std::vector<std::string> names(kMaxProfiles);
    // The vector goes in with room for 1024 names, and the returned count cuts it down: a count of
    // 3 leaves three names for the loop.
    names.resize(static_cast<std::size_t>(parser_->GetAttributeList("PROFILE", "NAME", names)));
    for (const std::string& name : names) {
        // The check comes before ReadListFile, which uses the name together with the root path.
        if (!cms::IsValidProfileName(name)) {
            qCWarning(lcQuilletProfile) << "profile name refused:" << name.c_str();
            continue;
        }
        // Only 0 keeps the plain picture; every other kind becomes 1 and gets the auto-login
        // picture.
        const int image = ReadListFile(name) == 0 ? 0 : 1;
        auto* item = new QListWidgetItem(ListImage(image), QString::fromStdString(name));
        item->setData(Qt::UserRole, image);
        LISTVIEW_Profile->addItem(item);
    }
}

int TFORM_Profile::ReadListFile(const std::string& name) const {
    return cms::ListFileAutologinKind(m_RootPath, name, GetVersionFolderName());
}

void TFORM_Profile::SpeedButton6Click() {
    const QList<QListWidgetItem*> selected = LISTVIEW_Profile->selectedItems();
    // With nothing selected the empty name goes on to OpenProfile, which chooses the message:
    // select a profile if the list has entries, create one if it is empty.
    OpenProfile(selected.isEmpty() ? std::string() : selected.front()->text().toStdString());
}

void TFORM_Profile::LISTVIEW_ProfileDblClick() { SpeedButton6Click(); }

void TFORM_Profile::OpenProfile(const std::string& name) {
    if (name.empty()) {
        cmsmain::ShowMessage(this, siLang1(LISTVIEW_Profile->count() > 0 ? "IDS_3" : "IDS_4"), siLang1("IDS_5"));
        return;
    }
    // The folder comes from the checked name only.
    const std::optional<std::filesystem::path> folder = cms::ProfileFolder(m_RootPath, name);
    cms::ConfigError error;
    // A name that yields no folder counts as kNoProfile, and m_Config is then left untouched.
    const cms::PasswordRead read = folder ? cms::ReadProfilePasswords(*folder, m_Config, &error)
                                          : cms::PasswordRead::kNoProfile;
    if (read == cms::PasswordRead::kFailed) {
        cmsmain::ShowMessage(this, error.Message(), siLang1("IDS_5"), cmsmain::Dialogs::Icon::kError);
        return;
    }
    // Without a profile file the profile opens for nobody: no password is
    // asked for it.
    if (read == cms::PasswordRead::kNoProfile) {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_5"));
        return;
    }
    // Level 0 means that the password matched nothing. Each try gets a fresh prompt, and
    // cancelling one gives up at once. After a third wrong password the loop ends with level still
    // 0, and the dialog stays open with m_AccessLevel unchanged.
    int level = 0;
    for (int attempt = 0; attempt < kPasswordTries && level == 0; ++attempt) {
        TFORM_Prompt prompt(this, "1");
        prompt.SetLanguage(siLang1.language());
        prompt.setWindowTitle(siLang1.q("IDS_0"));
        if (cmsmain::CurrentDialogs().Exec(prompt) != QDialog::Accepted) return;
        level = cms::AccessLevelForPassword(prompt.Password(), m_Config->HEADER);
        if (level == 0) cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_5"));
    }
    if (level == 0) return;
    // Tested after the password, so a profile without DVRs still asks for one before it is turned
    // down.
    if (m_Config->DVR_COUNT == 0) {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_5"));
        return;
    }
    m_AccessLevel = level;
    m_ProfileName = name;
    // The reload comes before accept because accept runs done, which drops the parser that this
    // call can still reuse.
    LoadProfileList();
    accept();
}

void TFORM_Profile::SpeedButton1Click() { reject(); }

void TFORM_Profile::FormClose() { parser_.reset(); }

// Accepting, rejecting and closing the dialog all pass through here, so the parser is released
// whichever way it ends.
void TFORM_Profile::done(int result) {
    FormClose();
    QDialog::done(result);
}
