/*
 * Runs one voice call from a dialog: the constructor prepares the call object and subscribes a
 * sink to it, and the button starts or stops it. BTN_StartClick leaves the labels alone; state
 * events come back through the sink to OnStateChanged, which uses DisplayForVoiceState to turn a
 * state into texts and a timer action. While the call runs, a timer on a hidden window recomputes
 * the duration from the moment the running state was reported. Closing or destroying the dialog
 * stops the call.
 */
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <mutex>

#include "controls/Dialogs.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"

namespace qenodvr {

namespace {

constexpr UINT_PTR kDurationTimer = 1;

void RegisterVoiceCallTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_VoiceCall",
                                {{"IDS_0", "Error"},
                                 {"IDS_1", "Audio input device not found / Audio output device not found"},
                                 {"IDS_2", "Stop"},
                                 {"IDS_3", "Connecting"},
                                 {"IDS_4", "Waitng"},
                                 {"IDS_6", "Connected"},
                                 {"IDS_7", "Start"}});
    });
}

}  // namespace

// The button text names what a click would do and the label names the state, so a stopped call
// gives Start on the button and Stop on the label. Connecting and waiting leave the duration
// alone. A state not listed here shows Error with a button that still stops the call.
VoiceCallDisplay DisplayForVoiceState(long state) {
    using D = VoiceCallDisplay::Duration;
    switch (state) {
        case VOICECALL_STATE_STOP: return {"IDS_7", "IDS_2", D::kStop};
        case VOICECALL_STATE_CONNECTING: return {"IDS_2", "IDS_3", D::kUnchanged};
        case VOICECALL_STATE_WAITING_HELLO:
        case VOICECALL_STATE_WAITING_ACCEPTED: return {"IDS_2", "IDS_4", D::kUnchanged};
        case VOICECALL_STATE_RUNNING: return {"IDS_2", "IDS_6", D::kStart};
        default: return {"IDS_2", "IDS_0", D::kUnchanged};
    }
}

// Hours are not wrapped, minutes and seconds are: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and a
// rest of 5, so 01:02:05. A negative duration shows as 00:00:00.
std::string FormatCallDuration(long long seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// An empty pointer is the caller's only sign of failure; the dialog tests for it before using the
// call.
platform::ComPtr<IVoiceCall> CreateVoiceCall() {
    platform::ComPtr<IVoiceCall> call;
    platform::CoCreateInstance(CLSID_CVoiceCall, nullptr, IVoiceCall::kIid, reinterpret_cast<void**>(call.put()));
    return call;
}

}  // namespace qenodvr

// Forwards the call's events to the form through a plain pointer. The sink is reference counted
// and may outlive the form, so the form detaches it on destruction; later events are answered with
// S_OK and dropped.
class TFORM_VoiceCall::Sink final : public platform::ComObject<Sink, _IVoiceCallEvents> {
public:
    explicit Sink(TFORM_VoiceCall* form) : form_(form) {}
    void Detach() { form_ = nullptr; }
    HRESULT OnStateChanged(VOICECALL_STATE OldState, VOICECALL_STATE NewState) override {
        if (form_) form_->OnStateChanged(OldState, NewState);
        return S_OK;
    }

private:
    TFORM_VoiceCall* form_;
};

TFORM_VoiceCall::TFORM_VoiceCall(QWidget* owner, const std::string& dvrName, const std::string& host,
                                 const std::string& user, const std::string& password,
                                 qenodvr::VoiceCallFactory factory, platform::Clock& clock)
    : QDialog(owner), name_(dvrName), host_(host), user_(user), password_(password), clock_(clock) {
    qenodvr::RegisterVoiceCallTexts();
    setObjectName("FORM_VoiceCall");
    setWindowTitle(QString::fromStdString(name_));

    BTN_Start = new QPushButton("&Start", this);
    BTN_Start->setObjectName("BTN_Start");
    BTN_Exit = new QPushButton("&Close", this);
    BTN_Exit->setObjectName("BTN_Exit");
    GroupBox1 = new QGroupBox("Connection", this);
    GroupBox1->setObjectName("GroupBox1");
    LABEL_State = new QLabel("Disconnected", GroupBox1);
    LABEL_State->setObjectName("LABEL_State");
    LABEL_DurationTime = new QLabel("00:00:00", GroupBox1);
    LABEL_DurationTime->setObjectName("LABEL_DurationTime");
    LABEL_DurationTime->hide();
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel("State:", GroupBox1), 0, 0);
    grid->addWidget(LABEL_State, 0, 1);
    grid->addWidget(new QLabel("Time:", GroupBox1), 1, 0);
    grid->addWidget(LABEL_DurationTime, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BTN_Start);
    buttons->addWidget(BTN_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    resize(300, 150);
    connect(BTN_Start, &QPushButton::clicked, this, &TFORM_VoiceCall::BTN_StartClick);
    connect(BTN_Exit, &QPushButton::clicked, this, &TFORM_VoiceCall::BTN_ExitClick);

    // Created before the sink is advised, because OnStateChanged uses the timer without a null
    // check.
    timer_ = std::make_unique<platform::HiddenWindow>(
        [this](platform::Message& m) -> LRESULT {
            if (m.message == WM_TIMER && m.wParam == qenodvr::kDurationTimer) DurationTimerTimer();
            return 0;
        },
        clock_);

    // The call is prepared now; no sound flows before Start.
    if (factory) voice_ = factory();
    if (voice_) {
        long port = TOVIK_VOICE_DEFAULT_PORT;
        voice_->get_DefaultHostPort(&port);
        voice_->ConnecTo(host_, port, user_, password_);
        sink_ = platform::MakeComObject<Sink>(this);
        platform::AdviseSink(voice_.get(), DIID__IVoiceCallEvents, sink_.get(), &cookie_);
    }
}

TFORM_VoiceCall::~TFORM_VoiceCall() {
    // Detached first: a state change raised by Stop would otherwise reach a form that is being
    // destroyed.
    if (sink_) sink_->Detach();
    if (voice_) voice_->Stop();
    voice_ = nullptr;
}

void TFORM_VoiceCall::BTN_StartClick() {
    if (!voice_) {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_0"), cmsmain::Dialogs::Icon::kError);
        return;
    }
    VOICECALL_STATE state = VOICECALL_STATE_STOP;
    voice_->get_State(&state);
    // Any state but stopped, connecting and waiting included, makes the click end the call.
    if (state != VOICECALL_STATE_STOP) {
        voice_->Stop();
        return;
    }
    long success = 0;
    const HRESULT hr = voice_->Start(&success);
    // A start can fail by its HRESULT or by a success value of 0; both give the same message.
    if (FAILED(hr) || success == 0) {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_0"), cmsmain::Dialogs::Icon::kError);
    }
}

void TFORM_VoiceCall::BTN_ExitClick() { close(); }

void TFORM_VoiceCall::closeEvent(QCloseEvent* event) {
    // The sink is still attached here, so a stop reported now still resets the labels and the
    // timer.
    if (voice_) voice_->Stop();
    QDialog::closeEvent(event);
}

void TFORM_VoiceCall::OnStateChanged(long, long newState) {
    const qenodvr::VoiceCallDisplay d = qenodvr::DisplayForVoiceState(newState);
    BTN_Start->setText(siLang1.q(d.button));
    LABEL_State->setText(siLang1.q(d.state));
    using D = qenodvr::VoiceCallDisplay::Duration;
    if (d.duration == D::kStop) {
        timer_->KillTimer(qenodvr::kDurationTimer);
        timerOn_ = false;
        LABEL_DurationTime->hide();
    } else if (d.duration == D::kStart) {
        // Each report of the running state restarts the duration from zero.
        start_ = clock_.Now();
        LABEL_DurationTime->setText(QString::fromStdString(qenodvr::FormatCallDuration(0)));
        timer_->SetTimer(qenodvr::kDurationTimer, 1000);
        timerOn_ = true;
        LABEL_DurationTime->show();
    }
}

void TFORM_VoiceCall::DurationTimerTimer() {
    // Taken from the start time instead of counting ticks, so late ticks add no error; 1.9 s is
    // cut to 1 and shows 00:00:01.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(clock_.Now() - start_).count();
    LABEL_DurationTime->setText(QString::fromStdString(qenodvr::FormatCallDuration(elapsed)));
}
