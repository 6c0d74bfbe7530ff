/*
 * Edits one alarm rule in a dialog whose layout depends on the rule's type: event sources on the
 * left and, for most types, the action on the right. The constructor makes the empty shell; the
 * first show prepares the selection, builds the frames for the type and restores what the rule
 * already holds. OK checks the input, writes it to the rule and its events, and closes; Back and
 * Cancel close without running that step. The source frame works on m_Selection by address, so the
 * selection must exist before the frame and outlive it.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventAdvance.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmDeviceSource.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventActions.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventDo.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventSource.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmMotionDetection.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"

namespace {

namespace ui = remotesetup4::alarmui;
namespace steps = remotesetup4::alarm;

// Texts are registered under the form's name, so the same key can differ between forms: IDS_0 is
// the message box title here but the word for "Disable" in the alarm configuration form.
void RegisterAdvanceTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4AlarmEventAdvance", {
            {"IDS_0", "Message"},
            {"IDS_1", "Please select event and enter E-Mail address."},
            {"IDS_2", "Please select event."},
            {"IDS_3", "Please select event and enter mobile phone number and subject."},
            {"IDS_4", "Please to set event for at least one."},
            {"IDS_5", "All Events -> DO"},
            {"IDS_6", "All Events -> E-Mail"},
            {"IDS_7", "All Events -> FTP"},
            {"IDS_8", "All Events -> SMS"},
            {"IDS_9", "Camera Motion -> Camera PTZ"},
            {"Rule", "Rule"},
            {"Back", "Back"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

// These are matched exactly against the rule's type name in BuildLayout and are not shown to the
// user, so they must not be translated; the visible titles come from IDS_5 to IDS_9.
constexpr const char* kAdvanceEmail = "Anything -> E-Mail";
constexpr const char* kAdvanceFtp = "Anything -> FTP";
constexpr const char* kAdvanceSms = "Anything -> SMS";
constexpr const char* kAdvanceDo = "Anything -> DO";
constexpr const char* kAdvanceMotionPtz = "Camera Motion -> Camera PTZ";

// True only when every field is empty, so one filled address out of three is enough to pass. A
// field holding just spaces counts as filled.
bool AdvanceAllEmpty(std::initializer_list<const QLineEdit*> edits) {
    return std::all_of(edits.begin(), edits.end(), [](const QLineEdit* e) { return e->text().isEmpty(); });
}

}  // namespace

// Keeps the setup and rule pointers without owning them, and passes them on to some of the frames,
// so both must outlive the dialog. The language is set before any control is made because the
// captions are looked up just once, here.
TFORM_K7RSUI4AlarmEventAdvance::TFORM_K7RSUI4AlarmEventAdvance(QWidget* owner, const std::string& host, int port,
                                                               const std::string& userName,
                                                               const std::string& password, int apiVersion,
                                                               RemoteSetup4* setup, ALARM_RULE* rule, int language)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_host(host),
      m_port(port),
      m_userName(userName),
      m_password(password),
      m_apiVersion(apiVersion),
      m_setup(setup),
      m_rule(rule) {
    RegisterAdvanceTexts();
    siLang1.SetLanguage(language);
    setObjectName("K7RSUI4AlarmEventAdvance");
    setWindowTitle(siLang1.q("Rule"));
    setFixedSize(670, 509);

    if (m_setup) {
        m_cameraCount = steps::CameraCount(*m_setup);
        // Starting from zero means that a call which writes no address yields a null record, and
        // the two counts then keep their initial values. Otherwise they are held to 0..kTableSize,
        // so a negative maximum becomes 0.
        long address = 0;
        m_setup->get_AlarmConfig(&address);
        if (const auto* alarm = reinterpret_cast<const _ALARM*>(address)) {
            m_diCount = std::clamp(alarm->DiData.MaxDiCount, 0, steps::kTableSize);
            m_doCount = std::clamp(alarm->DoData.MaxDoCount, 0, steps::kTableSize);
        }
    }

    LABEL_Title = ui::Label(this, "LABEL_Title", "", 8, 8, 600, 20);
    ui::Bevel(this, 4, 34, 662);
    PANEL_Source = new QWidget(this);
    PANEL_Source->setObjectName("PANEL_Source");
    PANEL_Source->setGeometry(8, 42, 321, 401);
    PANEL_Action = new QWidget(this);
    PANEL_Action->setObjectName("PANEL_Action");
    PANEL_Action->setGeometry(341, 42, 321, 401);
    ui::Bevel(this, 4, 452, 662);
    BITBTN_Back = ui::Button(this, "BITBTN_Back", siLang1.q("Back"), 410, 468);
    BITBTN_OK = ui::Button(this, "BITBTN_OK", siLang1.q("OK"), 495, 468);
    BITBTN_Cancel = ui::Button(this, "BITBTN_Cancel", siLang1.q("Cancel"), 580, 468);
    BITBTN_OK->setDefault(true);
    // Closes with a result code of its own, which lets the caller tell a step back from OK and
    // Cancel. Nothing is stored on this path.
    connect(BITBTN_Back, &QPushButton::clicked, this, [this] { done(kBack); });
    connect(BITBTN_OK, &QPushButton::clicked, this, &TFORM_K7RSUI4AlarmEventAdvance::BITBTN_OKClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Members such as m_Selection are destroyed before the QWidget base class deletes the remaining
// children, so a frame left to the base class would for a moment point at a list that is gone.
// Deleting a frame that was not built is harmless, as its pointer is null.
TFORM_K7RSUI4AlarmEventAdvance::~TFORM_K7RSUI4AlarmEventAdvance() {
    // The frames hold the lists by address: they go first.
    delete m_SourceFrame;
    delete m_MotionFrame;
}

// Returns -1 when there is no rule to search.
int TFORM_K7RSUI4AlarmEventAdvance::GetSourceIndex(const std::string& name) const {
    return m_rule ? steps::SourceIndexOf(*m_rule, name) : -1;
}

void TFORM_K7RSUI4AlarmEventAdvance::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    // The order matters: the selection is sized from the camera and input counts first, the layout
    // then hands its address to the source frame, and restoring comes last because it also sets
    // combo boxes of that frame.
    m_Selection = steps::MakeSelection(m_cameraCount, m_diCount);
    BuildLayout();
    RestoreSelections();
    if (m_MotionFrame) {
        // Once painted: the PTZ questions may take the DVR's watchdog.
        QPointer<TFRAME_AlarmMotionDetection> frame = m_MotionFrame;
        // A zero timer fires once control is back in the event loop. Passing the dialog as context
        // drops the call if the dialog is destroyed first, and the guarded pointer covers the
        // frame itself.
        QTimer::singleShot(0, this, [frame] {
            if (frame) frame->AskPtzCameras();
        });
    }
}

void TFORM_K7RSUI4AlarmEventAdvance::BuildLayout() {
    // Without a rule the type is empty and matches no branch, which is why the branches use m_rule
    // without testing it. An unknown type likewise leaves both panels empty.
    m_type = m_rule ? steps::TypeName(*m_rule) : std::string();
    const int language = siLang1.language();
    // The panels are already visible when the frames are made, and Qt keeps a child added to a
    // visible parent hidden until it is shown explicitly.
    auto place = [](QWidget* frame, QWidget* panel) {
        frame->setParent(panel);
        frame->move(0, 0);
        frame->show();
    };
    auto sourceFrame = [&] {
        m_SourceFrame = new TFRAME_AlarmEventSource(PANEL_Source, m_cameraCount, m_diCount, &m_Selection);
        m_SourceFrame->SetLanguage(language);
        place(m_SourceFrame, PANEL_Source);
        // Rows the DVR's API version does not reach are hidden. Version 639 shows neither group,
        // 650 shows masking, scene change and line crossing, and 700 also shows flow counting,
        // missing object and unattended object.
        const bool scenes = m_apiVersion > 639, objects = m_apiVersion > 699;
        for (auto list : {steps::kMasking, steps::kSceneChange, steps::kLineCrossing})
            m_SourceFrame->SetRowVisible(list, scenes);
        for (auto list : {steps::kFlowCounting, steps::kMissingObject, steps::kUnattendedObject})
            m_SourceFrame->SetRowVisible(list, objects);
    };
    if (m_type == kAdvanceEmail) {
        LABEL_Title->setText(siLang1.q("IDS_6"));
        sourceFrame();
        m_EmailFrame = new TFRAME_AlarmEventEmail(PANEL_Action);
        m_EmailFrame->SetLanguage(language);
        place(m_EmailFrame, PANEL_Action);
        const ACTION_CONFIG& a = m_rule->ActionConfig;
        m_EmailFrame->EDIT_EmailTo1->setText(steps::FieldText(a.EmailMotion[0]));
        m_EmailFrame->EDIT_EmailTo2->setText(steps::FieldText(a.EmailMotion[1]));
        m_EmailFrame->EDIT_EmailTo3->setText(steps::FieldText(a.EmailMotion[2]));
    } else if (m_type == kAdvanceFtp) {
        LABEL_Title->setText(siLang1.q("IDS_7"));
        sourceFrame();
        m_FtpFrame = new TFRAME_AlarmEventFtp(PANEL_Action);
        m_FtpFrame->SetLanguage(language);
        place(m_FtpFrame, PANEL_Action);
        m_FtpFrame->EDIT_FtpPath->setText(steps::FieldText(m_rule->ActionConfig.FtpUploadDir));
    } else if (m_type == kAdvanceSms) {
        LABEL_Title->setText(siLang1.q("IDS_8"));
        sourceFrame();
        m_SmsFrame = new TFRAME_AlarmEventSms(PANEL_Action);
        m_SmsFrame->SetLanguage(language);
        place(m_SmsFrame, PANEL_Action);
        const ACTION_CONFIG& a = m_rule->ActionConfig;
        m_SmsFrame->EDIT_SmsTo1->setText(steps::FieldText(a.SmsTo[0]));
        m_SmsFrame->EDIT_SmsTo2->setText(steps::FieldText(a.SmsTo[1]));
        m_SmsFrame->EDIT_SmsTo3->setText(steps::FieldText(a.SmsTo[2]));
        m_SmsFrame->MEMO_Sms->setPlainText(steps::FieldText(a.SmsContent));
    } else if (m_type == kAdvanceDo) {
        LABEL_Title->setText(siLang1.q("IDS_5"));
        // This layout has no source frame and leaves the action panel empty. The frame gets the
        // setup object and the rule themselves, and BITBTN_OKClick judges it by the rule's events
        // instead of by m_Selection.
        m_DoFrame = new TFRAME_AlarmEventDo(PANEL_Source, m_doCount, m_diCount, m_setup, m_rule);
        m_DoFrame->SetLanguage(language);
        place(m_DoFrame, PANEL_Source);
        m_DoFrame->SetObjectRowsVisible(m_apiVersion > 699);
    } else if (m_type == kAdvanceMotionPtz) {
        LABEL_Title->setText(siLang1.q("IDS_9"));
        m_DeviceFrame = new TFRAME_AlarmDeviceSource(PANEL_Source, m_setup);
        m_DeviceFrame->SetLanguage(language);
        place(m_DeviceFrame, PANEL_Source);
        m_MotionFrame =
            new TFRAME_AlarmMotionDetection(PANEL_Action, m_rule, m_host, m_port, m_userName, m_password, m_setup);
        m_MotionFrame->SetLanguage(language);
        place(m_MotionFrame, PANEL_Action);
        // The device frame is still alive when the destructor deletes the motion frame, so its
        // callback holds a guarded pointer, which turns null, and not a plain one.
        QPointer<TFRAME_AlarmMotionDetection> motion = m_MotionFrame;
        m_DeviceFrame->OnCameraChange = [motion](QObject*, int camera) {
            if (motion) motion->SelectCamera(camera);
        };
        m_MotionFrame->TFRAME_DvrSnapshot1->Start();
    }
}

// Applies to the e-mail, FTP and SMS layouts, the ones with a source frame. The two system combo
// boxes are set by hand, index 1 meaning chosen, and CurrentSelection reads them back the same
// way.
void TFORM_K7RSUI4AlarmEventAdvance::RestoreSelections() {
    if (!m_SourceFrame || !m_rule || !m_setup) return;
    steps::RestoreSelection(m_Selection, *m_rule, steps::Events(*m_setup, *m_rule));
    m_SourceFrame->COMBOBOX_SystemError->setCurrentIndex(m_Selection.systemError ? 1 : 0);
    m_SourceFrame->COMBOBOX_SystemWarn->setCurrentIndex(m_Selection.systemWarning ? 1 : 0);
}

// Works on a copy, so reading the system combo boxes leaves m_Selection untouched. Use this and
// not the member whenever the state on screen is wanted.
steps::Selection TFORM_K7RSUI4AlarmEventAdvance::CurrentSelection() const {
    steps::Selection s = m_Selection;
    if (m_SourceFrame) {
        s.systemError = m_SourceFrame->COMBOBOX_SystemError->currentIndex() == 1;
        s.systemWarning = m_SourceFrame->COMBOBOX_SystemWarn->currentIndex() == 1;
    }
    return s;
}

void TFORM_K7RSUI4AlarmEventAdvance::Message(const char* textId) {
    cmsmain::ShowMessage(this, siLang1(textId), siLang1("IDS_0"));
}

// Each branch checks its input before it writes anything, so a refused OK shows a message, leaves
// the rule as it was and keeps the dialog open for correction.
void TFORM_K7RSUI4AlarmEventAdvance::BITBTN_OKClick() {
    if (!m_rule || !m_setup) return;
    const bool sourceLayout = m_SourceFrame != nullptr;
    const std::vector<steps::ChosenSource> sources =
        sourceLayout ? steps::ChosenSources(CurrentSelection(), *m_rule) : std::vector<steps::ChosenSource>{};
    // With a source frame the choice is what is on screen now; the DO and motion layouts count the
    // events the rule already holds.
    const bool chosen = sourceLayout ? !sources.empty() : !steps::Events(*m_setup, *m_rule).empty();
    ACTION_CONFIG& a = m_rule->ActionConfig;
    // Stays 0 for the DO and motion layouts, where it is not used: it is passed on only with a
    // source frame, and each layout that has one sets it below.
    int action = 0;
    if (m_EmailFrame) {
        auto* f = m_EmailFrame;
        if (!chosen || AdvanceAllEmpty({f->EDIT_EmailTo1, f->EDIT_EmailTo2, f->EDIT_EmailTo3})) return Message("IDS_1");
        a.EmailStatus = 1;
        steps::SetField(a.EmailMotion[0], f->EDIT_EmailTo1->text());
        steps::SetField(a.EmailMotion[1], f->EDIT_EmailTo2->text());
        steps::SetField(a.EmailMotion[2], f->EDIT_EmailTo3->text());
        action = ACTION_TYPE_EMAIL;
    } else if (m_FtpFrame) {
        if (!chosen) return Message("IDS_2");
        a.FtpStatus = 1;
        steps::SetField(a.FtpUploadDir, m_FtpFrame->EDIT_FtpPath->text());
        action = ACTION_TYPE_FTP;
    } else if (m_SmsFrame) {
        auto* f = m_SmsFrame;
        // An SMS needs all three parts: a chosen event, at least one number and a message text.
        if (!chosen || AdvanceAllEmpty({f->EDIT_SmsTo1, f->EDIT_SmsTo2, f->EDIT_SmsTo3}) ||
            f->MEMO_Sms->toPlainText().isEmpty())
            return Message("IDS_3");
        a.SmsStatus = 1;
        steps::SetField(a.SmsTo[0], f->EDIT_SmsTo1->text());
        steps::SetField(a.SmsTo[1], f->EDIT_SmsTo2->text());
        steps::SetField(a.SmsTo[2], f->EDIT_SmsTo3->text());
        steps::SetField(a.SmsContent, f->MEMO_Sms->toPlainText());
        action = ACTION_TYPE_SMS;
    } else if (m_DoFrame || m_MotionFrame) {
        if (!chosen) return Message("IDS_4");
    } else {
        // A type without a layout has nothing to store.
        return;
    }
    // The chosen sources become the rule's events only after every check has passed. The motion
    // layout instead rewrites the events it has, to bring in the masks drawn in its frame.
    if (sourceLayout) steps::StoreSourceEvents(*m_setup, *m_rule, sources, action);
    if (m_MotionFrame) StoreMasks();
    accept();
}

// Runs in three passes: copy every event and its mask, clear the rule's event set, then allocate
// and add the events again. It relies on BITBTN_OKClick having checked the rule, the setup object
// and the motion frame.
void TFORM_K7RSUI4AlarmEventAdvance::StoreMasks() {
    // Loaded events may hold a shorter mask buffer than a whole mask, and a
    // modified rule shares them with the rule it copies: the events are
    // made anew, each with a buffer of its own.
    struct Kept {
        ALARM_EVENT event;
        std::string mask;
    };
    std::vector<Kept> kept;
    // Events and masks are copied by value before the set is cleared, because the pointers in this
    // list must not be relied on after that.
    for (const ALARM_EVENT* event : steps::Events(*m_setup, *m_rule)) {
        // A camera index inside the table takes its mask from the frame, with the user's changes.
        // Any other, such as -1, has no place there and keeps the mask the event came with.
        const bool inTable = event->SourceArg >= 0 && event->SourceArg < steps::kTableSize;
        kept.push_back({*event, inTable ? m_MotionFrame->GetMaskText(event->SourceArg) : steps::MaskOf(*event)});
    }
    const long handle = m_rule->AlarmEventSet.AlarmEventData;
    m_setup->ClearEventNotice(handle);
    for (const Kept& k : kept) {
        ALARM_EVENT* event = nullptr;
        // An event that cannot be allocated is skipped, and the remaining ones are still added.
        if (FAILED(m_setup->AllocAlarmEventNotice(handle, &event)) || !event) continue;
        // The assignment below overwrites the whole structure, including the number and the mask
        // buffer that belong to the new event, so both are saved first.
        const int no = event->No;
        char* mask = event->MotionToPtz.MASK;
        *event = k.event;
        event->No = no;
        // The copied pointer still refers to the old event's buffer. The new event's own buffer
        // must be back in place before SetMask fills in the text, and the event joins the set only
        // when it is complete.
        event->MotionToPtz.MASK = mask;
        steps::SetMask(*event, k.mask);
        m_setup->AddAlarmEventNotice(handle, event);
    }
}
