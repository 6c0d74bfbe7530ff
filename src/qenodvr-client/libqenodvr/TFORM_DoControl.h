#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Message.h"
#include "platform/TextTable.h"

class CDvrDevice;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TCSpinEdit;

namespace platform {
class HiddenWindow;
}

namespace qenodvr {

// What the duration edit's filter makes of a typed text: every character
// that is not a digit goes (and the caret moves to the end when one did),
// the digits are rewritten as their number, nothing left becomes "5" and a
// number above 3600 becomes "3600". An empty text stays as it is.
struct DurationText {
    std::string text;
    bool caretToEnd = false;
};
DurationText FilterDurationText(const std::string& typed);

}  // namespace qenodvr

// The rows of the outputs, in row order.
struct DO_CONTROL {
    std::vector<QLabel*> labels;
    std::vector<TCSpinEdit*> durations;
    std::vector<QPushButton*> buttons;
};

// Switches any digital output of a connected DVR on for a number of seconds:
// one row per output of the DVR chosen by host, whose button stays grey
// until that time has passed. The DVR ends the output by itself; changing
// the DVR or closing forgets the running times without sending anything.
//
// GUI thread only; the outputs' times run as window timers on the given
// clock.
class TFORM_DoControl : public QDialog {
    Q_OBJECT

public:
    TFORM_DoControl(QWidget* owner, std::vector<CDvrDevice*> devices,
                    platform::Clock& clock = platform::SystemClock());
    ~TFORM_DoControl() override;

    platform::FormTexts siLang1{"TFORM_DoControl"};

    QGroupBox* GroupBox1 = nullptr;
    QComboBox* COMBOBOX_DvrList = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* LABEL_Name = nullptr;
    QLabel* LABEL_Duration = nullptr;
    QLabel* LABEL_Trigger = nullptr;
    QPushButton* BITBTN_Ok = nullptr;

    static constexpr int kMinSeconds = 5;
    static constexpr int kMaxSeconds = 3600;
    static constexpr int kDefaultSeconds = 10;

    void SetLanguage(int language);
    // Rows for the device chosen in the list.
    void COMBOBOX_DvrListChange();
    void BuildRows(int outputs);
    void TriggerClick(int row);
    void TimerExpired(int row);
    void SpinEditChange(TCSpinEdit* edit);

    const DO_CONTROL& Rows() const { return rows_; }
    // The outputs now on, in the order they were triggered.
    const std::vector<int>& RunningTimers() const { return running_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ClearRows();
    CDvrDevice* ChosenDevice() const;

    std::vector<CDvrDevice*> devices_;
    platform::Clock& clock_;
    std::unique_ptr<platform::HiddenWindow> timers_;
    QWidget* rowArea_ = nullptr;
    DO_CONTROL rows_;
    std::vector<int> running_;
    bool filtering_ = false;
};
