#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "platform/ComBase.h"
#include "platform/Clock.h"
#include "platform/TextTable.h"
#include "tovik/typelib/VoiceTypes.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace platform {
class HiddenWindow;
}

namespace qenodvr {

// What the two-way audio dialog shows for a call state: the button's and the
// state label's text identifiers and what becomes of the duration.
struct VoiceCallDisplay {
    enum class Duration { kStop, kUnchanged, kStart };
    const char* button;
    const char* state;
    Duration duration;
};
VoiceCallDisplay DisplayForVoiceState(long state);

// "hh:nn:ss" of a duration in whole seconds (hours grow past 99).
std::string FormatCallDuration(long long seconds);

// Makes the call object; tests hand in their own. The default creates
// tovik's CVoiceCall by class identifier.
using VoiceCallFactory = std::function<platform::ComPtr<IVoiceCall>()>;
platform::ComPtr<IVoiceCall> CreateVoiceCall();

}  // namespace qenodvr

// Talk with the site of one DVR and listen to it: one button starts and
// stops the call, the state and, while the call runs, its duration show.
// GUI thread only; the duration timer runs on the given clock.
class TFORM_VoiceCall : public QDialog {
    Q_OBJECT

public:
    TFORM_VoiceCall(QWidget* owner, const std::string& dvrName, const std::string& host, const std::string& user,
                    const std::string& password, qenodvr::VoiceCallFactory factory = qenodvr::CreateVoiceCall,
                    platform::Clock& clock = platform::SystemClock());
    ~TFORM_VoiceCall() override;

    platform::FormTexts siLang1{"TFORM_VoiceCall"};

    QPushButton* BTN_Start = nullptr;
    QPushButton* BTN_Exit = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* LABEL_State = nullptr;
    QLabel* LABEL_DurationTime = nullptr;

    bool DurationTimerEnabled() const { return timerOn_; }
    IVoiceCall* VoiceCall() const { return voice_.get(); }

public slots:
    void BTN_StartClick();
    void BTN_ExitClick();
    void DurationTimerTimer();
    void OnStateChanged(long oldState, long newState);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Sink;

    std::string name_, host_, user_, password_;
    platform::Clock& clock_;
    platform::ComPtr<IVoiceCall> voice_;
    platform::ComPtr<Sink> sink_;
    DWORD cookie_ = 0;
    std::unique_ptr<platform::HiddenWindow> timer_;
    bool timerOn_ = false;
    platform::Clock::TimePoint start_{};
};
