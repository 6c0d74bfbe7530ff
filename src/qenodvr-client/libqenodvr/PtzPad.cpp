/*
 * Builds the camera control pad on a panel supplied by the caller and holds the rules for the
 * typed preset number. One table drives the command buttons, and their clicks, like those of the
 * presets, meet in a single handler that receives the button and its tag. The presets start
 * disabled until ShowPtzAnswer is told how many the camera has. The entry checks touch no widget:
 * they return a verdict that the window carries out.
 */
#include "qenodvr-client/libqenodvr/PtzPad.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <charconv>

#include "controls/Skin.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"

namespace qenodvr {

namespace {

constexpr const char* kTag = "Tag";
constexpr int kPadButtonSize = 32;

struct PadButton {
    // A pointer to member lets one loop create the buttons and still store each in its own named
    // field of PtzPad.
    QPushButton* PtzPad::*member;
    const char* name;
    int tag;
    const char* hint;
    const char* skin;
    int x;
    int y;
};
constexpr PadButton kPadButtons[] = {
    {&PtzPad::up, "SPEEDBUTTON_Up", kPtzUp, "Up", "ptz/tilt_up", 36, 0},
    {&PtzPad::left, "SPEEDBUTTON_Left", kPtzLeft, "Left", "ptz/pan_left", 2, 34},
    {&PtzPad::autoFocus, "SPEEDBUTTON_AF", kPtzAutoFocus, "Auto Focus", "ptz/auto_focus", 36, 34},
    {&PtzPad::right, "SPEEDBUTTON_Right", kPtzRight, "Right", "ptz/pan_right", 70, 34},
    {&PtzPad::down, "SPEEDBUTTON_Down", kPtzDown, "Down", "ptz/tilt_down", 36, 68},
    {&PtzPad::zoomIn, "SPEEDBUTTON_Zoomin", kPtzZoomIn, "Zoom In", "ptz/zoom_in", 116, 0},
    {&PtzPad::zoomOut, "SPEEDBUTTON_Zoomout", kPtzZoomOut, "Zoom Out", "ptz/zoom_out", 150, 0},
    {&PtzPad::focusNear, "SPEEDBUTTON_FocusIn", kPtzFocusNear, "Focus +", "ptz/focus_near", 116, 34},
    {&PtzPad::focusFar, "SPEEDBUTTON_Out", kPtzFocusFar, "Focus -", "ptz/focus_far", 150, 34},
    {&PtzPad::autoPanStart, "SPEEDBUTTON_AutopanStart", kPtzAutoPanStart, "Autopan Start", "ptz/autopan_start", 116,
     68},
    {&PtzPad::autoPanStop, "SPEEDBUTTON_AutopanStop", kPtzAutoPanStop, "Autopan Stop", "ptz/autopan_stop", 150, 68},
};

}  // namespace

PtzPad BuildPtzPad(QWidget* panel, PtzPadHandlers handlers) {
    PtzPad pad;
    // The connections made below share this one copy of the handlers, which lives as long as any
    // of them holds it. The caller's object need not outlive this function.
    auto pressed = std::make_shared<PtzPadHandlers>(std::move(handlers));
    for (const PadButton& spec : kPadButtons) {
        auto* button = new QPushButton(panel);
        button->setObjectName(spec.name);
        button->setToolTip(spec.hint);
        button->setIcon(controls::SkinIcon(spec.skin));
        button->setIconSize(QSize(kPadButtonSize, kPadButtonSize));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(spec.x, spec.y, kPadButtonSize, kPadButtonSize);
        button->setProperty(kTag, spec.tag);
        // The panel is the context object, so the connection ends with it. The tag is copied into
        // the lambda because spec is only the loop's reference.
        QObject::connect(button, &QPushButton::clicked, panel, [pressed, button, tag = spec.tag] {
            if (pressed->pressed) pressed->pressed(button, tag);
        });
        pad.*spec.member = button;
    }
    // Names and captions count from 1 while the array counts from 0: presets[5] is the button "6".
    for (int n = 0; n < static_cast<int>(pad.presets.size()); ++n) {
        auto* preset = new QPushButton(QString::number(n + 1), panel);
        preset->setObjectName(QString("SPEEDBUTTON_preset%1").arg(n + 1));
        preset->setProperty(kTag, kPtzPreset);
        preset->setFocusPolicy(Qt::NoFocus);
        preset->setEnabled(false);
        // Four buttons to a row: n = 5 falls in column 1 of row 1, at x = 2 + 47 = 49 and y = 104
        // + 21 = 125.
        preset->setGeometry(2 + (n % 4) * 47, 104 + (n / 4) * 21, 44, 19);
        QObject::connect(preset, &QPushButton::clicked, panel, [pressed, preset] {
            if (pressed->pressed) pressed->pressed(preset, kPtzPreset);
        });
        pad.presets[static_cast<std::size_t>(n)] = preset;
    }
    pad.maxLabel = new QLabel(panel);
    pad.maxLabel->setObjectName("LABEL_Max");
    pad.maxLabel->setGeometry(2, 188, 186, 15);

    pad.speed = new QComboBox(panel);
    pad.speed->setObjectName("COMBOBOX_Speed");
    pad.speed->setToolTip("PTZ Speed");
    for (int speed = 1; speed <= 10; ++speed) pad.speed->addItem(QString::number(speed));
    pad.speed->setCurrentIndex(4);
    pad.speed->setGeometry(2, 205, 52, 22);
    pad.preset = new QLineEdit("1", panel);
    pad.preset->setObjectName("EDIT_Preset");
    pad.preset->setToolTip("Preset Point");
    pad.preset->setMaxLength(3);
    pad.preset->setAttribute(Qt::WA_InputMethodEnabled, false);
    pad.preset->setGeometry(60, 205, 40, 22);
    pad.go = new QPushButton("Go", panel);
    pad.go->setObjectName("BUTTON_PTZGO");
    pad.go->setGeometry(106, 205, 44, 22);
    pad.message = new QLabel(panel);
    pad.message->setObjectName("LABEL_Msg");
    pad.message->setGeometry(2, 229, 186, 15);
    QObject::connect(pad.preset, &QLineEdit::textChanged, panel, [pressed] {
        if (pressed->presetChanged) pressed->presetChanged();
    });
    QObject::connect(pad.preset, &QLineEdit::returnPressed, panel, [pressed] {
        if (pressed->presetEnter) pressed->presetEnter();
    });
    QObject::connect(pad.go, &QPushButton::clicked, panel, [pressed] {
        if (pressed->go) pressed->go();
    });
    return pad;
}

void ShowPtzAnswer(const PtzPad& pad, int presets, const QString& maxText) {
    // With 5 presets the buttons 1 to 5 are enabled and the rest disabled. A count above 16
    // enables all the buttons, while the label still shows the full count.
    for (int n = 0; n < static_cast<int>(pad.presets.size()); ++n) pad.presets[std::size_t(n)]->setEnabled(n < presets);
    pad.maxLabel->setText(maxText + QString::number(presets));
    pad.autoPanStart->setEnabled(true);
    pad.autoPanStop->setEnabled(true);
}

// Relies on the box holding 1 to 10 in order, so that index 4 means speed 5.
int PtzPadSpeed(const PtzPad& pad) { return pad.speed->currentIndex() + 1; }

bool ParseWholeNumber(const std::string& text, long& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over first.
    if (*begin == '+') ++begin;
    const auto [at, error] = std::from_chars(begin, end, value);
    // The number must use up the whole text: "12" passes, while "12a" stops at the letter and "
    // 12" fails at the space. A number too large for long comes back as an error. After a false
    // result the value is not to be used, since "12a" has already stored 12.
    return error == std::errc() && at == end && begin != end;
}

// With a maximum of 128, "128" only clears the message, "0" and "abc" also empty the entry, and
// "129" empties it and sets overMaximum. Emptying the entry may bring the check back with an empty
// text, which asks for nothing, so the message just shown stays.
PresetEntryCheck CheckPresetEntry(const std::string& text, long maxPreset) {
    PresetEntryCheck out;
    if (text.empty()) return out;
    out.clearMessage = true;
    long value = 0;
    if (!ParseWholeNumber(text, value)) {
        out.emptyEntry = true;
    } else if (value > maxPreset) {
        out.emptyEntry = true;
        out.overMaximum = true;
    } else if (value <= 0) {
        out.emptyEntry = true;
    }
    return out;
}

// Text that does not parse is refused with preset 0, while a number above the maximum is handed
// back with its refusal. A number equal to the maximum is sent.
PresetGo CheckPresetGo(const std::string& text, long maxPreset) {
    long value = 0;
    if (!ParseWholeNumber(text, value)) return {PresetGo::kBadValue, 0};
    if (value > maxPreset) return {PresetGo::kAboveMaximum, value};
    return {PresetGo::kSend, value};
}

}  // namespace qenodvr
