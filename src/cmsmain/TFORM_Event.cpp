/*
 * Puts a widget around one event database: calls to open, write and mark rows are handed on to it,
 * and its errors come back through a handler as message boxes. Texts are looked up by key in the
 * table registered below, under the same name that siLang1 is built with. A failed opening is
 * reported at once and asks the program to end, while errors that arrive through the handler are
 * posted for later. The handler calls into this object, so the constructor sets it and the
 * destructor takes it out.
 */
#include "cmsmain/TFORM_Event.h"

#include "cmsmain/Dialogs.h"

TFORM_Event* FORM_Event = nullptr;

namespace {

// Constructing this object registers the texts, so no form has to do it. A translated or changed
// text must keep its %d and %s places in number, order and type, because the arguments are given
// by position; IDS_Replaced, for example, gets exactly one.
const platform::TextTableRegistration kEventTexts("TFORM_Event", {
    {"IDS_0", "Databases fix error"},
    {"IDS_1", "Database Error .. need reconstruct."},
    {"IDS_2", "ADOCommandExecute Exception"},
    {"IDS_3", "DVR#%d: Motion Event Detected on Camera:[%d]%s"},
    {"IDS_4", "DVR#%d: Motion Event Stop on Camera:[%d]%s"},
    {"IDS_7", "DVR#%d DI:%salarm on"},
    {"IDS_8", "DVR#%d DI:%salarm off"},
    {"IDS_11", "DVR#%d DO:%s alarm on"},
    {"IDS_12", "DVR#%d DO:%s alarm off"},
    {"IDS_13", "DVR#%d: No Signal on Camera:[%d]%s"},
    {"IDS_14", "DVR#%d: Signal fail on Camera:[%d]%s"},
    {"IDS_15", "DVR#%d: Record Start on Camera:[%d]"},
    {"IDS_16", "DVR#%d: Record Stop on Camera:[%d]%s"},
    {"IDS_17", "DVR#%d: Camera:[%d]%s Enable"},
    {"IDS_18", "DVR#%d: Camera:[%d]%s Disable"},
    {"IDS_19", "DVR#%d: Signal success detect on Camera:[%d]%s"},
    {"IDS_20", "DVR# [%d] %s: found"},
    {"IDS_21", "DVR# [%d] %s: Connecting"},
    {"IDS_22", "DVR# [%d] %s: Connected"},
    {"IDS_23", "DVR# [%d] %s is Disabled"},
    {"IDS_24", "DVR# [%d] %s Hello Connect Error"},
    {"IDS_26", "DVR# [%d] %s Disconnected"},
    {"IDS_27", "DVR# [%d] %s resource limited"},
    {"IDS_28", "DVR# [%d] %s Not a Support DVR!"},
    {"IDS_29", "DVR# [%d] %s Auth Fail!"},
    {"IDS_30", "DVR# [%d] %s Version mismatch!"},
    {"IDS_31", "DVR# [%d] %s DVR Service Stop or Network Disconnected"},
    {"IDS_32", "DVR# [%d] %s Connect Timeout"},
    {"IDS_33", "DVR# [%d] %s DVR not available!"},
    {"IDS_34", "DVR# [%d] %s Server Internal Error"},
    {"IDS_35", "DVR# [%d] %s Retry %d Times"},
    {"IDS_36", "DVR# [%d] %s Retry Stop"},
    {"IDS_37", "DVR# [%d] %s Get DVR infomation retry.."},
    {"IDS_38", "Evenlog Database GC : dvrevent"},
    {"IDS_39", "Evenlog Database GC : cmsevent"},
    {"IDS_40", "User Clear All Log"},
    {"IDS_41", "User Selected Refresh"},
    {"IDS_42", "Enter System Setup"},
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
    {"IDS_68", "DVR#%d: User Start Motion Event Detect on Camera:%s"},
    {"IDS_69", "DVR#%d: User Stop Motion Event Detect on Camera:%s"},
    {"IDS_160", "DVR#%d:%s: Masking on Camera:[%d] %s"},
    {"IDS_161", "DVR#%d:%s: Scene Change on Camera:[%d] %s"},
    {"IDS_162", "DVR#%d:%s: Line Crossing on Camera:[%d] %s"},
    {"IDS_163", "DVR#%d:%s: Missing Object on Camera:[%d] %s"},
    {"IDS_164", "DVR#%d:%s: Unattended Object on Camera:[%d] %s"},
    {"IDS_165", "DVR#%d:%s: Flow Counting on Camera:[%d] %s"},
    {"IDS_LeaveSetup", "Leave System Setup"},
    {"IDS_Replaced", "The event log was damaged and has been replaced by a repaired copy; rows that could not be "
                     "read are missing. The damaged file is kept as %s."},
});

}  // namespace

TFORM_Event::TFORM_Event(QWidget* owner, cms::EventDatabase::Options options)
    : QWidget(owner),
      DvrList(std::make_unique<DVR_LIST>()),
      database_(std::make_unique<cms::EventDatabase>(std::move(options))) {
    setObjectName("FORM_Event");
    // The lambda holds a bare this, so it must not outlive the form; the destructor empties it.
    database_->SetErrorHandler([this](const cms::EventDbError& e) { ShowDatabaseError(e); });
}

TFORM_Event::~TFORM_Event() {
    // Emptied before the members go, so that an error raised while the database is being destroyed
    // cannot call into a form that is half gone.
    database_->SetErrorHandler({});
    // The global is cleared only while it still names this holder, so one assigned later keeps its
    // entry.
    if (FORM_Event == this) FORM_Event = nullptr;
}

// The outcome is returned in every case, also after the message and the request to end, so the
// caller still has to act on a failure. For outcomes other than the two failures text stays null
// and nothing is shown.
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
    // An id alone does not name a row, since MarkPopped wants the table as well. The event class
    // in param1 decides: kEventClassCms means cmsevent, and every other value is taken as
    // dvrevent.
    cms::EventTable table = current.param1 == cms::kEventClassCms ? cms::EventTable::kCmsEvent
                                                                  : cms::EventTable::kDvrEvent;
    return database_->MarkPopped(table, current.id);
}

bool TFORM_Event::MarkAllPopped() { return database_->MarkAllPopped(); }

void TFORM_Event::ShowDatabaseError(const cms::EventDbError& error) {
    // Writes happen inside every kind of handler (a device's event, a
    // timer, a grid's update): the box comes after the handler is done.
    if (error.kind == cms::EventDbError::Kind::kReplaced) {
        // The message fills the %s of IDS_Replaced, where the sentence expects the name under
        // which the damaged file is kept.
        cmsmain::PostMessage(nullptr, siLang1.Format("IDS_Replaced", {error.message}), siLang1("IDS_67"),
                             cmsmain::Dialogs::Icon::kWarning);
        return;
    }
    std::string text;
    if (error.kind == cms::EventDbError::Kind::kRepairFailed) {
        text = siLang1("IDS_0") + "\n" + error.message;
    } else {
        // A message "locked" with the operation "insert" gives three lines: the text of IDS_2,
        // then ", locked", then ", insert".
        text = siLang1("IDS_2") + "\n, " + error.message + "\n, " + error.operation;
    }
    cmsmain::PostMessage(nullptr, text, siLang1("IDS_67"), cmsmain::Dialogs::Icon::kError);
}
