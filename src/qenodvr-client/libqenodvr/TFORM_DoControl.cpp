/*
 * A click on a row's button sends the output and its seconds to the chosen device, starts a timer
 * and greys the button until the timer expires. The zero-based row number serves as index into
 * rows_, as timer id, as entry in running_ and as the output number sent. Showing the dialog or
 * choosing another device rebuilds the rows, and ClearRows first kills the running timers, so a
 * time started for one device cannot act on the rows of the next.
 */
#include "qenodvr-client/libqenodvr/TFORM_DoControl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "controls/TCSpinEdit.h"
#include "platform/HiddenWindow.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"

namespace qenodvr {

namespace {

constexpr int kRowStep = 30;
// BuildRows cuts the output count a device reports to this many rows.
constexpr int kMaxRows = 64;

void RegisterDoControlTexts() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterTexts("TFORM_DoControl", {{"IDS_0", "Trigger"}}); });
}

// An estimate from the number of characters, not from the font: "DO 1" gets 4 * 12 + 12 = 60
// pixels, "Trigger" 96.
int CaptionWidth(const QString& caption) { return 12 * static_cast<int>(caption.size()) + 12; }

}  // namespace

// "1a2" becomes "12" with the caret at the end; "007" becomes "7" and the caret is not sent to the
// end, as no character was foreign. A number below kMinSeconds passes unchanged, so the 3 of 30
// can be typed.
DurationText FilterDurationText(const std::string& typed) {
    if (typed.empty()) return {typed, false};
    std::string digits;
    for (char c : typed) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    DurationText out;
    out.caretToEnd = digits.size() != typed.size();
    // Reached when the text had characters but no digit: "abc" gives "5".
    if (digits.empty()) {
        out.text = std::to_string(TFORM_DoControl::kMinSeconds);
        return out;
    }
    // The number the digits make, which can be far past any int.
    const auto first = digits.find_first_not_of('0');
    const std::string number = first == std::string::npos ? "0" : digits.substr(first);
    // The length is tested first because std::stoi throws on a number too large for int; eleven
    // nines become "3600" without being converted. Leading zeros are already gone, so "0003600"
    // counts as four digits and stays 3600.
    if (number.size() > 4 || std::stoi(number) > TFORM_DoControl::kMaxSeconds) {
        out.text = std::to_string(TFORM_DoControl::kMaxSeconds);
    } else {
        out.text = number;
    }
    return out;
}

}  // namespace qenodvr

TFORM_DoControl::TFORM_DoControl(QWidget* owner, std::vector<CDvrDevice*> devices, platform::Clock& clock)
    : QDialog(owner), devices_(std::move(devices)), clock_(clock) {
    qenodvr::RegisterDoControlTexts();
    setObjectName("FORM_DoControl");
    setWindowTitle("DO Control");

    GroupBox1 = new QGroupBox("DVR List", this);
    GroupBox1->setObjectName("GroupBox1");
    COMBOBOX_DvrList = new QComboBox(GroupBox1);
    COMBOBOX_DvrList->setObjectName("COMBOBOX_DvrList");
    (new QVBoxLayout(GroupBox1))->addWidget(COMBOBOX_DvrList);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    rowArea_ = new QWidget;
    LABEL_Name = new QLabel("Name", rowArea_);
    LABEL_Name->setObjectName("LABEL_Name");
    LABEL_Name->setGeometry(16, 8, 80, 17);
    LABEL_Duration = new QLabel("Duration(sec)", rowArea_);
    LABEL_Duration->setObjectName("LABEL_Duration");
    LABEL_Duration->setGeometry(110, 8, 100, 17);
    LABEL_Trigger = new QLabel("Trigger", rowArea_);
    LABEL_Trigger->setObjectName("LABEL_Trigger");
    LABEL_Trigger->setGeometry(220, 8, 80, 17);
    rowArea_->resize(320, LABEL_Name->y() + 20);
    ScrollBox1->setWidget(rowArea_);
    ScrollBox1->setFixedHeight(220);

    BITBTN_Ok = new QPushButton("OK", this);
    BITBTN_Ok->setObjectName("BITBTN_Ok");
    connect(BITBTN_Ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BITBTN_Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(ScrollBox1);
    layout->addLayout(buttons);
    resize(360, 340);
    setFixedHeight(340);

    timers_ = std::make_unique<platform::HiddenWindow>(
        [this](platform::Message& m) -> LRESULT {
            // wParam carries the timer id, which is the row that was triggered.
            if (m.message == WM_TIMER) TimerExpired(static_cast<int>(m.wParam));
            return 0;
        },
        clock_);

    for (CDvrDevice* device : devices_) {
        // A null device still gets an empty entry, so that a position in the list is always the
        // same position in devices_.
        COMBOBOX_DvrList->addItem(device ? QString::fromStdString(device->host) : QString());
    }
    if (!devices_.empty()) COMBOBOX_DvrList->setCurrentIndex(0);
    // Connected after the list is filled, so filling it builds no rows; the first ones come with
    // showEvent.
    connect(COMBOBOX_DvrList, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_DvrListChange(); });
}

// Stops the timers and deletes the rows while timers_ still exists.
TFORM_DoControl::~TFORM_DoControl() { ClearRows(); }

void TFORM_DoControl::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    for (QPushButton* button : rows_.buttons) button->setText(siLang1.q("IDS_0"));
}

void TFORM_DoControl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    COMBOBOX_DvrListChange();
}

CDvrDevice* TFORM_DoControl::ChosenDevice() const {
    const int index = COMBOBOX_DvrList->currentIndex();
    // The index is -1 while the list is empty.
    if (index < 0 || static_cast<std::size_t>(index) >= devices_.size()) return nullptr;
    return devices_[static_cast<std::size_t>(index)];
}

void TFORM_DoControl::COMBOBOX_DvrListChange() {
    CDvrDevice* device = ChosenDevice();
    BuildRows(device ? device->GetDOCount() : 0);
}

void TFORM_DoControl::ClearRows() {
    // running_ is the only record of which timers are active, so they are killed before it is
    // cleared.
    for (int row : running_) timers_->KillTimer(static_cast<UINT_PTR>(row));
    running_.clear();
    for (auto* w : rows_.labels) delete w;
    for (auto* w : rows_.durations) delete w;
    for (auto* w : rows_.buttons) delete w;
    rows_ = {};
}

void TFORM_DoControl::BuildRows(int outputs) {
    ClearRows();
    outputs = std::clamp(outputs, 0, qenodvr::kMaxRows);
    // The name label lies at y = 8, so the rows start at 28, 58 and so on; with two rows y ends at
    // 88 and the area becomes 96 high.
    int y = LABEL_Name->y() + 20;
    for (int i = 0; i < outputs; ++i, y += qenodvr::kRowStep) {
        const QString number = QString::number(i + 1);
        auto* label = new QLabel("DO " + number, rowArea_);
        label->setObjectName("DO_" + number);
        label->setProperty("tag", i);
        label->setGeometry(LABEL_Name->x(), y + 2, qenodvr::CaptionWidth(label->text()), 17);

        auto* edit = new TCSpinEdit(rowArea_);
        edit->setObjectName("SpinEdit_" + number);
        edit->Tag = i;
        edit->MinValue = kMinSeconds;
        edit->MaxValue = kMaxSeconds;
        edit->SetValue(kDefaultSeconds);
        edit->setGeometry(LABEL_Duration->x(), y, 60, 17);
        // Set after SetValue, so giving the default does not run the filter.
        edit->OnChange = [this](QObject* sender) { SpinEditChange(static_cast<TCSpinEdit*>(sender)); };

        auto* button = new QPushButton(siLang1.q("IDS_0"), rowArea_);
        button->setObjectName("BitBtn_" + number);
        button->setProperty("tag", i);
        button->setGeometry(LABEL_Trigger->x(), y, qenodvr::CaptionWidth(button->text()), 25);
        connect(button, &QPushButton::clicked, this, [this, i] { TriggerClick(i); });

        for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(edit), static_cast<QWidget*>(button)}) {
            // Widgets added to a parent that is already visible stay hidden until they are shown.
            w->show();
        }
        rows_.labels.push_back(label);
        rows_.durations.push_back(edit);
        rows_.buttons.push_back(button);
    }
    // The scroll area does not resize its widget by itself, so the height is set here for the
    // scroll bar to reach the last row.
    rowArea_->resize(rowArea_->width(), y + 8);
}

void TFORM_DoControl::TriggerClick(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.buttons.size()) return;
    const int seconds = rows_.durations[static_cast<std::size_t>(row)]->Value();
    // The device and the timer get the same seconds. The row goes out zero-based although its
    // label reads one higher: "DO 1" is output 0.
    if (CDvrDevice* device = ChosenDevice()) device->SendDOInfo(row, seconds);
    timers_->SetTimer(static_cast<UINT_PTR>(row), static_cast<unsigned>(seconds) * 1000u);
    rows_.buttons[static_cast<std::size_t>(row)]->setEnabled(false);
    running_.push_back(row);
}

void TFORM_DoControl::TimerExpired(int row) {
    // A window timer repeats until it is killed, so this makes it fire once.
    timers_->KillTimer(static_cast<UINT_PTR>(row));
    const auto it = std::find(running_.begin(), running_.end(), row);
    if (it != running_.end()) running_.erase(it);
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.buttons.size()) {
        rows_.buttons[static_cast<std::size_t>(row)]->setEnabled(true);
    }
}

void TFORM_DoControl::SpinEditChange(TCSpinEdit* edit) {
    // The setText below can call this handler again, which filtering_ stops. An empty edit is left
    // alone so the user can clear it and type anew.
    if (filtering_ || !edit || edit->text().isEmpty()) return;
    const qenodvr::DurationText filtered = qenodvr::FilterDurationText(edit->text().toStdString());
    const QString text = QString::fromStdString(filtered.text);
    if (text == edit->text()) return;
    filtering_ = true;
    const int caret = edit->cursorPosition();
    edit->setText(text);
    // The old caret is limited to the new length: "05" with the caret at 2 becomes "5" with the
    // caret at 1.
    edit->setCursorPosition(filtered.caretToEnd ? static_cast<int>(text.size()) : std::min(caret, int(text.size())));
    filtering_ = false;
}
