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

constexpr const char* kTag = "Tag";
constexpr int kPresetButtons = 16;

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

// The pad's buttons: Tag, hint, skin picture.
struct PadButton {
    QPushButton* TFORM_Main::*member;
    const char* name;
    int tag;
    const char* hint;
    const char* skin;
    int x;
    int y;
};
constexpr PadButton kPadButtons[] = {
    {&TFORM_Main::SPEEDBUTTON_Up, "SPEEDBUTTON_Up", qenodvr::kPtzUp, "Up", "ptz/tilt_up", 36, 0},
    {&TFORM_Main::SPEEDBUTTON_Left, "SPEEDBUTTON_Left", qenodvr::kPtzLeft, "Left", "ptz/pan_left", 2, 34},
    {&TFORM_Main::SPEEDBUTTON_AF, "SPEEDBUTTON_AF", qenodvr::kPtzAutoFocus, "Auto Focus", "ptz/auto_focus", 36, 34},
    {&TFORM_Main::SPEEDBUTTON_Right, "SPEEDBUTTON_Right", qenodvr::kPtzRight, "Right", "ptz/pan_right", 70, 34},
    {&TFORM_Main::SPEEDBUTTON_Down, "SPEEDBUTTON_Down", qenodvr::kPtzDown, "Down", "ptz/tilt_down", 36, 68},
    {&TFORM_Main::SPEEDBUTTON_Zoomin, "SPEEDBUTTON_Zoomin", qenodvr::kPtzZoomIn, "Zoom In", "ptz/zoom_in", 116, 0},
    {&TFORM_Main::SPEEDBUTTON_Zoomout, "SPEEDBUTTON_Zoomout", qenodvr::kPtzZoomOut, "Zoom Out", "ptz/zoom_out", 150, 0},
    {&TFORM_Main::SPEEDBUTTON_FocusIn, "SPEEDBUTTON_FocusIn", qenodvr::kPtzFocusNear, "Focus +", "ptz/focus_near", 116, 34},
    {&TFORM_Main::SPEEDBUTTON_Out, "SPEEDBUTTON_Out", qenodvr::kPtzFocusFar, "Focus -", "ptz/focus_far", 150, 34},
    {&TFORM_Main::SPEEDBUTTON_AutopanStart, "SPEEDBUTTON_AutopanStart", qenodvr::kPtzAutoPanStart, "Autopan Start",
     "ptz/autopan_start", 116, 68},
    {&TFORM_Main::SPEEDBUTTON_AutopanStop, "SPEEDBUTTON_AutopanStop", qenodvr::kPtzAutoPanStop, "Autopan Stop",
     "ptz/autopan_stop", 150, 68},
};
constexpr int kPadButtonSize = 32;

}  // namespace

void TFORM_Main::BuildPtzControls() {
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

    for (const PadButton& spec : kPadButtons) {
        auto* button = new QPushButton(PANEL_PTZPOS);
        button->setObjectName(spec.name);
        button->setToolTip(spec.hint);
        button->setIcon(controls::SkinIcon(spec.skin));
        button->setIconSize(QSize(kPadButtonSize, kPadButtonSize));
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(spec.x, spec.y, kPadButtonSize, kPadButtonSize);
        button->setProperty(kTag, spec.tag);
        connect(button, &QPushButton::clicked, this, [this, button] { SPEEDBUTTON_Click(button); });
        this->*spec.member = button;
    }
    for (int n = 0; n < kPresetButtons; ++n) {
        auto* preset = new QPushButton(QString::number(n + 1), PANEL_PTZPOS);
        preset->setObjectName(QString("SPEEDBUTTON_preset%1").arg(n + 1));
        preset->setProperty(kTag, qenodvr::kPtzPreset);
        preset->setFocusPolicy(Qt::NoFocus);
        preset->setEnabled(false);
        preset->setGeometry(2 + (n % 4) * 47, 104 + (n / 4) * 21, 44, 19);
        connect(preset, &QPushButton::clicked, this, [this, preset] { SPEEDBUTTON_Click(preset); });
        SPEEDBUTTON_preset[n] = preset;
    }
    LABEL_Max = new QLabel(PANEL_PTZPOS);
    LABEL_Max->setObjectName("LABEL_Max");
    LABEL_Max->setGeometry(2, 188, 186, 15);

    COMBOBOX_Speed = new QComboBox(PANEL_PTZPOS);
    COMBOBOX_Speed->setObjectName("COMBOBOX_Speed");
    COMBOBOX_Speed->setToolTip("PTZ Speed");
    for (int speed = 1; speed <= 10; ++speed) COMBOBOX_Speed->addItem(QString::number(speed));
    COMBOBOX_Speed->setCurrentIndex(4);
    COMBOBOX_Speed->setGeometry(2, 205, 52, 22);
    EDIT_Preset = new QLineEdit("1", PANEL_PTZPOS);
    EDIT_Preset->setObjectName("EDIT_Preset");
    EDIT_Preset->setToolTip("Preset Point");
    EDIT_Preset->setMaxLength(3);
    EDIT_Preset->setAttribute(Qt::WA_InputMethodEnabled, false);
    EDIT_Preset->setGeometry(60, 205, 40, 22);
    BUTTON_PTZGO = new QPushButton("Go", PANEL_PTZPOS);
    BUTTON_PTZGO->setObjectName("BUTTON_PTZGO");
    BUTTON_PTZGO->setGeometry(106, 205, 44, 22);
    LABEL_Msg = new QLabel(PANEL_PTZPOS);
    LABEL_Msg->setObjectName("LABEL_Msg");
    LABEL_Msg->setGeometry(2, 229, 186, 15);
    connect(EDIT_Preset, &QLineEdit::textChanged, this, [this] { EDIT_PresetChange(); });
    connect(EDIT_Preset, &QLineEdit::returnPressed, this, [this] { EDIT_PresetKeyDown(Qt::Key_Return); });
    connect(BUTTON_PTZGO, &QPushButton::clicked, this, [this] { BUTTON_PTZGOClick(); });

    ptzWorker_ = std::make_unique<qenodvr::CPtzWorker>(
        services_.ptzRequestSeconds > 0 ? services_.ptzRequestSeconds : qenodvr::CPtzWorker::kRequestSeconds);
    if (services_.queryPtz) {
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
    if (!PAGECONTROL_Control) return;
    PAGECONTROL_Control->setGeometry(0, 0, PANEL_Control->width(), PANEL_Control->height());
    // The page itself is sized by its tab widget only when that is laid out.
    const int pageWidth = std::max(0, PANEL_Control->width() - 4);
    PANEL_PTZPOS->setGeometry(std::max(0, (pageWidth - 190) / 2), 2, 190, 246);
    PANEL_PtzNoSupport->setGeometry(4, 4, std::max(0, pageWidth - 8), 60);
}

qenodvr::PtzTarget TFORM_Main::PtzTargetOf(int dvr, int camera) const {
    const cmsmain::DeviceAddress address = AddressOf(dvr);
    return {dvr, camera, address.host, address.port, address.user, address.password};
}

void TFORM_Main::ShowPtzPanel(int dvr, int camera) {
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    // Until the DVR answers, the pad is not offered.
    PANEL_PTZPOS->hide();
    PANEL_PtzNoSupport->show();
    ptzWorker_->QueryStatus(PtzTargetOf(dvr, camera));
}

void TFORM_Main::PtzStatusAnswered(const qenodvr::PtzStatusAnswer& answer) {
    // The operator may have left the window or enlarged another one.
    if (m_ExclusiveMode != 1 || m_ExclusiveDvr != answer.dvr || m_ExclusiveCamera != answer.camera) return;
    PANEL_PTZPOS->setVisible(answer.ptz);
    PANEL_PtzNoSupport->setVisible(!answer.ptz);
    if (!answer.ptz) return;
    m_MaxPresetPoint = answer.presets;
    for (int n = 0; n < kPresetButtons; ++n) SPEEDBUTTON_preset[n]->setEnabled(n < answer.presets);
    LABEL_Max->setText(siLang1.q("IDS_21") + QString::number(answer.presets));
    SPEEDBUTTON_AutopanStart->setEnabled(true);
    SPEEDBUTTON_AutopanStop->setEnabled(true);
}

void TFORM_Main::SPEEDBUTTON_Click(QObject* sender) {
    if (!sender || m_ExclusiveDvr < 0 || m_ExclusiveCamera < 0) return;
    const int tag = sender->property(kTag).toInt();
    const qenodvr::PtzTarget target = PtzTargetOf(m_ExclusiveDvr, m_ExclusiveCamera);
    if (tag == qenodvr::kPtzPreset) {
        if (auto* button = qobject_cast<QPushButton*>(sender)) EDIT_Preset->setText(button->text());
        long preset = 0;
        if (cmsmain::ParseWholeNumber(EDIT_Preset->text().toStdString(), preset)) {
            ptzWorker_->Command(target, qenodvr::kPtzPreset, preset);
        }
        return;
    }
    ptzWorker_->Command(target, tag, COMBOBOX_Speed->currentIndex() + 1);
}

void TFORM_Main::EDIT_PresetChange() {
    const cmsmain::PresetEntryCheck check = cmsmain::CheckPresetEntry(EDIT_Preset->text().toStdString(), m_MaxPresetPoint);
    if (check.clearMessage) LABEL_Msg->clear();
    if (check.overMaximum) LABEL_Msg->setText(siLang1.q("IDS_156"));
    if (check.emptyEntry) EDIT_Preset->clear();
}

void TFORM_Main::BUTTON_PTZGOClick() {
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
