// The main window's PTZ page: the pad of the enlarged camera, its speed and
// preset entry, and the question whether the camera has PTZ. Every command
// and question goes to the window's PTZ worker, so the window never waits
// for a DVR; each carries the camera of the click.
#include "cmsmain/TFORM_Main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "cmsmain/Dialogs.h"
#include "cmsmain/MainCommands.h"
#include "controls/Skin.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"

namespace {

// Name of the dynamic property in which a pad button carries its command number; a sender without
// the property counts as 0.
constexpr const char* kTag = "Tag";

void RegisterPtzTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"IDS_21", "Preset Points:"},
        {"IDS_156", "> PTZ Preset Points"},
        {"IDS_157", "> ptz presetpoints"},
        {"IDS_158", "bad value"},
        {"TABSHEET_Ptz", "PTZ Control"},
        {"PANEL_PtzNoSupport", "Please check the setup of PTZ in DVR."},
    });
}

}  // namespace

void TFORM_Main::BuildPtzControls() {
    // The texts have to be registered before the first siLang1.q below, because the tab title and
    // the notice are looked up while the page is being built.
    RegisterPtzTexts();
    PAGECONTROL_Control = new QTabWidget(PANEL_Control);
    PAGECONTROL_Control->setObjectName("PAGECONTROL_Control");
    TABSHEET_Ptz = new QWidget;
    TABSHEET_Ptz->setObjectName("TABSHEET_Ptz");
    PAGECONTROL_Control->addTab(TABSHEET_Ptz, siLang1.q("TABSHEET_Ptz"));

    auto* notice = new QLabel(siLang1.q("PANEL_PtzNoSupport"), TABSHEET_Ptz);
    notice->setObjectName("PANEL_PtzNoSupport");
    notice->setWordWrap(true);
    notice->hide();
    PANEL_PtzNoSupport = notice;
    PANEL_PTZPOS = new QWidget(TABSHEET_Ptz);
    PANEL_PTZPOS->setObjectName("PANEL_PTZPOS");
    PANEL_PTZPOS->hide();

    qenodvr::PtzPadHandlers handlers;
    // The number handed over with the press is dropped; SPEEDBUTTON_Click reads the button's own
    // tag instead.
    handlers.pressed = [this](QPushButton* button, int) { SPEEDBUTTON_Click(button); };
    handlers.presetChanged = [this] { EDIT_PresetChange(); };
    handlers.presetEnter = [this] { EDIT_PresetKeyDown(Qt::Key_Return); };
    handlers.go = [this] { BUTTON_PTZGOClick(); };
    pad_ = qenodvr::BuildPtzPad(PANEL_PTZPOS, std::move(handlers));
    SPEEDBUTTON_Up = pad_.up;
    SPEEDBUTTON_Left = pad_.left;
    SPEEDBUTTON_AF = pad_.autoFocus;
    SPEEDBUTTON_Right = pad_.right;
    SPEEDBUTTON_Down = pad_.down;
    SPEEDBUTTON_Zoomin = pad_.zoomIn;
    SPEEDBUTTON_Zoomout = pad_.zoomOut;
    SPEEDBUTTON_FocusIn = pad_.focusNear;
    SPEEDBUTTON_Out = pad_.focusFar;
    SPEEDBUTTON_AutopanStart = pad_.autoPanStart;
    SPEEDBUTTON_AutopanStop = pad_.autoPanStop;
    SPEEDBUTTON_preset = pad_.presets;
    LABEL_Max = pad_.maxLabel;
    COMBOBOX_Speed = pad_.speed;
    EDIT_Preset = pad_.preset;
    BUTTON_PTZGO = pad_.go;
    LABEL_Msg = pad_.message;

    // A request time of zero or less counts as not configured and gives way to the worker's own
    // default.
    ptzWorker_ = std::make_unique<qenodvr::CPtzWorker>(
        services_.ptzRequestSeconds > 0 ? services_.ptzRequestSeconds : qenodvr::CPtzWorker::kRequestSeconds);
    if (services_.queryPtz) {
        // The query keeps its own copy of the function and no pointer to the window, so it can run
        // without touching window members.
        ptzWorker_->SetStatusQuery([ask = services_.queryPtz](const qenodvr::PtzTarget& t) {
            const cmsmain::PtzAnswer answer = ask({t.host, t.port, t.user, t.password}, t.camera);
            qenodvr::PtzStatusAnswer out;
            out.ptz = answer.ptz;
            out.presets = answer.presets;
            return out;
        });
    }
    ptzWorker_->OnStatus = [this](const qenodvr::PtzStatusAnswer& answer) { PtzStatusAnswered(answer); };
}

void TFORM_Main::ArrangePtzControls() {
    // Nothing can be placed until BuildPtzControls has made the tabs.
    if (!PAGECONTROL_Control) return;
    PAGECONTROL_Control->setGeometry(0, 0, PANEL_Control->width(), PANEL_Control->height());
    // The page itself is sized by its tab widget only when that is laid out.
    const int pageWidth = std::max(0, PANEL_Control->width() - 4);
    // The pad has a fixed size and is centred: a panel 400 wide gives a page of 396 and a left
    // edge of 103. On a page narrower than the pad the left edge stays at 0 and the pad runs over
    // the right side.
    PANEL_PTZPOS->setGeometry(std::max(0, (pageWidth - 190) / 2), 2, 190, 246);
    PANEL_PtzNoSupport->setGeometry(4, 4, std::max(0, pageWidth - 8), 60);
}

// dvr is passed on unchecked, so callers rule out a bad index first: ShowPtzPanel tests the range
// and the click handlers reject negative values.
qenodvr::PtzTarget TFORM_Main::PtzTargetOf(int dvr, int camera) const {
    const cmsmain::DeviceAddress address = AddressOf(dvr);
    return {dvr, camera, address.host, address.port, address.user, address.password};
}

void TFORM_Main::ShowPtzPanel(int dvr, int camera) {
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    // Until the DVR answers, the pad is not offered.
    PANEL_PTZPOS->hide();
    // While the question is open the panel looks as it does for a camera without PTZ;
    // PtzStatusAnswered swaps the two when the answer says otherwise.
    PANEL_PtzNoSupport->show();
    ptzWorker_->QueryStatus(PtzTargetOf(dvr, camera));
}

void TFORM_Main::PtzStatusAnswered(const qenodvr::PtzStatusAnswer& answer) {
    // The operator may have left the window or enlarged another one.
    if (m_ExclusiveMode != 1 || m_ExclusiveDvr != answer.dvr || m_ExclusiveCamera != answer.camera) return;
    PANEL_PTZPOS->setVisible(answer.ptz);
    PANEL_PtzNoSupport->setVisible(!answer.ptz);
    if (!answer.ptz) return;
    // Both checks of the preset entry, while typing and on Go, measure against this limit, so it
    // has to follow the camera now enlarged.
    m_MaxPresetPoint = answer.presets;
    qenodvr::ShowPtzAnswer(pad_, answer.presets, siLang1.q("IDS_21"));
}

void TFORM_Main::SPEEDBUTTON_Click(QObject* sender) {
    if (!sender || m_ExclusiveDvr < 0 || m_ExclusiveCamera < 0) return;
    const int tag = sender->property(kTag).toInt();
    const qenodvr::PtzTarget target = PtzTargetOf(m_ExclusiveDvr, m_ExclusiveCamera);
    // A preset button puts its label into the entry and sends the number read back from there:
    // label 5 shows 5 and sends preset 5. Text that is not a whole number sends nothing.
    if (tag == qenodvr::kPtzPreset) {
        if (auto* button = qobject_cast<QPushButton*>(sender)) EDIT_Preset->setText(button->text());
        long preset = 0;
        if (cmsmain::ParseWholeNumber(EDIT_Preset->text().toStdString(), preset)) {
            ptzWorker_->Command(target, qenodvr::kPtzPreset, preset);
        }
        return;
    }
    ptzWorker_->Command(target, tag, qenodvr::PtzPadSpeed(pad_));
}

void TFORM_Main::EDIT_PresetChange() {
    const cmsmain::PresetEntryCheck check = cmsmain::CheckPresetEntry(EDIT_Preset->text().toStdString(), m_MaxPresetPoint);
    // The old message goes before a new one is set, so a check that asks for both leaves the
    // warning standing.
    if (check.clearMessage) LABEL_Msg->clear();
    if (check.overMaximum) LABEL_Msg->setText(siLang1.q("IDS_156"));
    if (check.emptyEntry) EDIT_Preset->clear();
}

void TFORM_Main::BUTTON_PTZGOClick() {
    // The entry is checked before the camera: a bad or too high number is reported even when no
    // camera is enlarged, while a good one is then dropped without a message.
    const cmsmain::PresetGo go = cmsmain::CheckPresetGo(EDIT_Preset->text().toStdString(), m_MaxPresetPoint);
    switch (go.kind) {
        case cmsmain::PresetGo::kBadValue:
            cmsmain::ShowMessage(this, siLang1("IDS_158"), siLang1("IDS_192"));
            EDIT_Preset->setFocus();
            return;
        case cmsmain::PresetGo::kAboveMaximum:
            cmsmain::ShowMessage(this, siLang1("IDS_157"), siLang1("IDS_192"));
            EDIT_Preset->setFocus();
            return;
        case cmsmain::PresetGo::kSend:
            if (m_ExclusiveDvr >= 0 && m_ExclusiveCamera >= 0) {
                ptzWorker_->Command(PtzTargetOf(m_ExclusiveDvr, m_ExclusiveCamera), qenodvr::kPtzPreset, go.preset);
            }
            return;
    }
}

void TFORM_Main::EDIT_PresetKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    BUTTON_PTZGOClick();
    EDIT_Preset->setFocus();
}
