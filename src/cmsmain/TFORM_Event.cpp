#include "cmsmain/TFORM_Event.h"

#include "cmsmain/Dialogs.h"

TFORM_Event* FORM_Event = nullptr;

namespace {

const platform::TextTableRegistration kTexts("TFORM_Event", {
    {"IDS_0", "Databases fix error"},
    {"IDS_1", "Database Error .. need reconstruct."},
    {"IDS_2", "ADOCommandExecute Exception"},
    {"IDS_43", "Login in profile: [%s] "},
    {"IDS_44", "%s successful (Readonly)"},
    {"IDS_45", "%s successful (R/W)"},
    {"IDS_46", "%s  fail"},
    {"IDS_47", "%s password error"},
    {"IDS_48", "New Profile:%s"},
    {"IDS_49", "Edit profile: [%s] "},
    {"IDS_50", "Edit profile name change to: [%s] "},
    {"IDS_51", "Cancel edit profile name: [%s] "},
    {"IDS_52", "Delete Profile: [%s] "},
    {"IDS_53", "Import Profile: [%s] "},
    {"IDS_54", "Export Profile: [%s] "},
    {"IDS_55", "Auto Login ,profile : [%s] "},
    {"IDS_56", "CMS Program Close "},
    {"IDS_57", "Enter main screen : [%s] "},
    {"IDS_58", "CMS Program Start"},
    {"IDS_59", "Lobby"},
    {"IDS_67", "Velmora"},
    {"IDS_Replaced", "The event log was damaged and has been replaced by a repaired copy; rows that could not be "
                     "read are missing. The damaged file is kept as %s."},
});

}  // namespace

TFORM_Event::TFORM_Event(QWidget* owner, cms::EventDatabase::Options options)
    : QWidget(owner),
      DvrList(std::make_unique<DVR_LIST>()),
      database_(std::make_unique<cms::EventDatabase>(std::move(options))) {
    setObjectName("FORM_Event");
    database_->SetErrorHandler([this](const cms::EventDbError& e) { ShowDatabaseError(e); });
}

TFORM_Event::~TFORM_Event() {
    database_->SetErrorHandler({});
    if (FORM_Event == this) FORM_Event = nullptr;
}

cms::OpenOutcome TFORM_Event::OpenEventDatabase(const std::filesystem::path& folder) {
    cms::OpenOutcome outcome = database_->OpenEventDatabase(folder);
    const char* text = nullptr;
    if (outcome == cms::OpenOutcome::kRepairFailed) text = "IDS_0";
    if (outcome == cms::OpenOutcome::kOpenFailed) text = "IDS_1";
    if (text) {
        cmsmain::ShowMessage(nullptr, siLang1(text), siLang1("IDS_67"), cmsmain::Dialogs::Icon::kError);
        cmsmain::RequestTerminate();
    }
    return outcome;
}

bool TFORM_Event::WriteLog(int eventClass, int param2, int param3, int param4, int start,
                           int server, int camera, int value1, int value2,
                           const std::string& value3, const std::string& Value4,
                           const std::string& ps, std::int64_t dvrtime, int alarmpopup,
                           int poped) {
    return database_->WriteLog(eventClass, param2, param3, param4, start, server, camera, value1,
                               value2, value3, Value4, ps, dvrtime, alarmpopup, poped);
}

void TFORM_Event::SetRangeOption(int option) { database_->SetRangeOption(option); }

bool TFORM_Event::MarkCurrentPopped(const cms::EventRow& current) {
    cms::EventTable table = current.param1 == cms::kEventClassCms ? cms::EventTable::kCmsEvent
                                                                  : cms::EventTable::kDvrEvent;
    return database_->MarkPopped(table, current.id);
}

bool TFORM_Event::MarkAllPopped() { return database_->MarkAllPopped(); }

void TFORM_Event::ShowDatabaseError(const cms::EventDbError& error) {
    std::string text;
    if (error.kind == cms::EventDbError::Kind::kReplaced) {
        cmsmain::ShowMessage(nullptr, siLang1.Format("IDS_Replaced", {error.message}), siLang1("IDS_67"),
                             cmsmain::Dialogs::Icon::kWarning);
        return;
    }
    if (error.kind == cms::EventDbError::Kind::kRepairFailed) {
        text = siLang1("IDS_0") + "\n" + error.message;
    } else {
        text = siLang1("IDS_2") + "\n, " + error.message + "\n, " + error.operation;
    }
    cmsmain::ShowMessage(nullptr, text, siLang1("IDS_67"), cmsmain::Dialogs::Icon::kError);
}
