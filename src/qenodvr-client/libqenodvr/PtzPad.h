#pragma once

// The PTZ pad of an enlarged camera, shared by the main window and the
// monitor windows: the direction, zoom, focus and auto-pan buttons, the 16
// preset buttons, the speed box ("1" to "10", "5" chosen), the preset entry
// with its "Go" and message, and the rules of that entry. The windows say
// what a press does; every command goes to their PTZ worker.

#include <QString>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qenodvr {

struct PtzPad {
    QPushButton* up = nullptr;
    QPushButton* left = nullptr;
    QPushButton* autoFocus = nullptr;
    QPushButton* right = nullptr;
    QPushButton* down = nullptr;
    QPushButton* zoomIn = nullptr;
    QPushButton* zoomOut = nullptr;
    QPushButton* focusNear = nullptr;  // "Focus +"
    QPushButton* focusFar = nullptr;   // "Focus -"
    QPushButton* autoPanStart = nullptr;
    QPushButton* autoPanStop = nullptr;
    std::array<QPushButton*, 16> presets{};
    QLabel* maxLabel = nullptr;
    QComboBox* speed = nullptr;
    QLineEdit* preset = nullptr;
    QPushButton* go = nullptr;
    QLabel* message = nullptr;
};

struct PtzPadHandlers {
    // A direction, zoom, focus, auto-pan or preset button: its command tag
    // (kPtz* of CPtzWorker.h).
    std::function<void(QPushButton* button, int tag)> pressed;
    std::function<void()> presetChanged;
    // Enter in the preset entry, and "Go".
    std::function<void()> presetEnter;
    std::function<void()> go;
};

// The pad's controls in `panel` (190 x 246), named as the windows' designs
// name them; the presets wait for the DVR's answer.
PtzPad BuildPtzPad(QWidget* panel, PtzPadHandlers handlers);
// The DVR's answer for a PTZ camera: its presets usable, the count shown
// after `maxText`.
void ShowPtzAnswer(const PtzPad& pad, int presets, const QString& maxText);
// The speed chosen, 1 to 10.
int PtzPadSpeed(const PtzPad& pad);

// A whole decimal number with an optional sign, nothing around it.
bool ParseWholeNumber(const std::string& text, long& value);

// The preset entry while it is typed: an empty text is left alone; any
// other clears the message; a text that is no whole number, or one of 0 and
// below, empties the entry; one above the DVR's preset count empties it and
// shows the "> PTZ Preset Points" message.
struct PresetEntryCheck {
    bool clearMessage = false;
    bool emptyEntry = false;
    bool overMaximum = false;
};
PresetEntryCheck CheckPresetEntry(const std::string& text, long maxPreset);

// "Go": the preset to send, or the message that refuses the entry.
struct PresetGo {
    enum Kind { kSend, kBadValue, kAboveMaximum };
    Kind kind = kBadValue;
    long preset = 0;
};
PresetGo CheckPresetGo(const std::string& text, long maxPreset);

}  // namespace qenodvr
