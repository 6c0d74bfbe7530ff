/*
 * Edits the PTZ presets that one source, a DI or a camera's motion, triggers on each camera. After
 * the first show, Prepare asks the DVR about each camera, sets the row limits and then lets
 * LoadEvents lay the rule's events over them. The preset table holds the entries of all sources
 * while the rows show only m_sourceIndex; OK overwrites that source's entries from the rows and
 * stores the whole table. The widget vectors and autopan_ share the zero-based camera index. A
 * question to the DVR can outlive the form, so callers test a guarded pointer before touching
 * members again.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtzConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "qenodvr-client/RemoteSetup4/PtzQuestions.h"
#include "tovik/setup/RemoteSetup4.h"

namespace {

namespace ui = remotesetup4::alarmui;
namespace steps = remotesetup4::alarm;

void RegisterPresetDialogTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4AlarmEventDiToPtzConfig", {
            {"IDS_0", "DI %d -> Camera PTZ preset point"},
            {"IDS_1", "Please select event."},
            {"IDS_2", "Message"},
            {"IDS_3", "Camera Motion -> Camera PTZ preset point"},
            {"Rule", "Rule"},
            {"Camera", "Camera"},
            {"Preset Point", "Preset Point"},
            {"Return Position", "Return Position"},
            {"Autopan", "Autopan"},
            {"Duration", "Duration"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

// The longest preset list a row offers, whatever the DVR says.
constexpr int kPresetRowMax = 255;

}  // namespace

// The camera count is clamped because it bounds both the row vectors and the camera index of the
// preset table. The source index is kept as given, so BITBTN_OkClick tests its range before using
// it.
TFORM_K7RSUI4AlarmEventDiToPtzConfig::TFORM_K7RSUI4AlarmEventDiToPtzConfig(
    QWidget* owner, int mode, int sourceIndex, const std::string& host, int port, const std::string& userName,
    const std::string& password, int cameraCount, ALARM_RULE* rule, RemoteSetup4* setup, int language)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_mode(mode),
      m_sourceIndex(sourceIndex),
      m_cameraCount(std::clamp(cameraCount, 0, steps::kTableSize)),
      m_rule(rule),
      m_setup(setup) {
    RegisterPresetDialogTexts();
    siLang1.SetLanguage(language);
    setObjectName("K7RSUI4AlarmEventDiToPtzConfig");
    setWindowTitle(siLang1.q("Rule"));
    setFixedSize(869, 630);

    LABEL_Title = ui::Label(this, "LABEL_Title", "", 8, 8, 600, 20);
    // The index is zero-based and the title counts from one: source index 2 reads "DI 3 -> Camera
    // PTZ preset point". The motion title names no camera.
    if (m_mode == kMotionMode)
        LABEL_Title->setText(siLang1.q("IDS_3"));
    else
        LABEL_Title->setText(QString::fromStdString(siLang1.Format("IDS_0", {m_sourceIndex + 1})));
    ui::Bevel(this, 4, 34, 861);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setGeometry(8, 40, 853, 530);
    auto* rows = new QWidget;
    rows->setObjectName("ScrollBox1_Contents");
    // The scroll area takes ownership of the contents. This has to come before BuildRow, which
    // fetches the contents through widget() and takes its column positions from the header labels.
    ScrollBox1->setWidget(rows);
    LABEL_Camera = ui::Label(rows, "LABEL_Camera", siLang1.q("Camera"), 24, 8, 120);
    LABEL_PresetPoint = ui::Label(rows, "LABEL_PresetPoint", siLang1.q("Preset Point"), 180, 8, 100);
    LABEL_ReturnPosition = ui::Label(rows, "LABEL_ReturnPosition", siLang1.q("Return Position"), 320, 8, 120);
    LABEL_Autopan = ui::Label(rows, "LABEL_Autopan", siLang1.q("Autopan"), 480, 8, 80);
    LABEL_Duration = ui::Label(rows, "LABEL_Duration", siLang1.q("Duration"), 580, 8, 80);
    ui::Bevel(this, 4, 576, 861);
    BITBTN_Ok = ui::Button(this, "BITBTN_Ok", siLang1.q("OK"), 690, 590);
    BITBTN_Cancel = ui::Button(this, "BITBTN_Cancel", siLang1.q("Cancel"), 780, 590);
    BITBTN_Ok->setDefault(true);
    connect(BITBTN_Ok, &QPushButton::clicked, this, &TFORM_K7RSUI4AlarmEventDiToPtzConfig::BITBTN_OkClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_remoteControl = std::make_unique<remotesetup4::PtzQuestions>(this, host, port, userName, password);
    // -1 means that nothing is known about auto-pan yet. The vector gets its full size here
    // because Prepare and EnableCameraRow write by index.
    autopan_.assign(std::size_t(m_cameraCount), -1);
    for (int c = 0; c < m_cameraCount; ++c) {
        BuildRow(c);
        // Nothing can be chosen before the DVR has told which cameras
        // take part.
        SetCameraRowAvailable(c, false);
    }
    // The contents have no layout, so the scroll range comes from this size alone. With the labels
    // at y 8, 16 cameras need 8 + 20 + 400 + 10 = 438 pixels.
    rows->resize(820, LABEL_Camera->y() + 20 + 25 * m_cameraCount + 10);
    m_PresetTable.Clear();
}

// Members still exist while this body runs, so Abort reaches the question object before the
// unique_ptr destroys it.
TFORM_K7RSUI4AlarmEventDiToPtzConfig::~TFORM_K7RSUI4AlarmEventDiToPtzConfig() {
    if (m_remoteControl) m_remoteControl->Abort();
}

// Appends one widget to each vector, so it must run once per camera in rising order for index c to
// mean camera c everywhere. Rows are 25 pixels apart: with the label at y 8, the third row (c = 2)
// starts at 78.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::BuildRow(int c) {
    QWidget* rows = ScrollBox1->widget();
    const int top = LABEL_Camera->y() + 20 + 25 * c;
    const QString n = QString::number(c + 1);
    const QString caption = "Camera " + n;
    auto* camera = new QCheckBox(caption, rows);
    camera->setObjectName("Camera_" + n);
    camera->setGeometry(LABEL_Camera->x() - 5, top, 22 * int(caption.size()) + 22, 17);
    camera->setProperty("Tag", c);
    // clicked fires for the user's clicks but not for setChecked, so code that ticks a box has to
    // call the matching handler itself if it wants the rule applied.
    connect(camera, &QCheckBox::clicked, this, [this, c] { CameraCheckClick(c); });
    auto spin = [rows, top](const QString& name, int left, int max) {
        auto* s = new TCSpinEdit(rows);
        s->setObjectName(name);
        s->setGeometry(left, top, 50, 17);
        s->MinValue = 1;
        s->MaxValue = max;
        s->SetValue(1);
        return s;
    };
    // The preset boxes allow only 1 until Prepare learns how many presets the camera has; the
    // duration box keeps its range of 1 to 60.
    TCSpinEdit* preset = spin("PresetPoint_" + n, LABEL_PresetPoint->x(), 1);
    auto* returnCheck = new QCheckBox(rows);
    returnCheck->setObjectName("ReturnPositionCheck_" + n);
    returnCheck->setGeometry(LABEL_ReturnPosition->x() + 10, top, 22, 17);
    returnCheck->setProperty("Tag", c);
    connect(returnCheck, &QCheckBox::clicked, this, [this, c] { ReturnPositionCheckClick(c); });
    TCSpinEdit* returnSpin = spin("ReturnPosition_" + n, returnCheck->x() + 15, 1);
    auto* autopan = new QCheckBox(rows);
    autopan->setObjectName("Autopan_" + n);
    autopan->setGeometry(LABEL_Autopan->x() + 15, top, 22, 17);
    autopan->setProperty("Tag", c);
    connect(autopan, &QCheckBox::clicked, this, [this, c] { AutopanCheckClick(c); });
    TCSpinEdit* duration = spin("Duration_" + n, LABEL_Duration->x(), 60);
    m_CheckBoxCamera.push_back(camera);
    m_SpinEditPresetPoint.push_back(preset);
    m_CheckBoxReturnPosition.push_back(returnCheck);
    m_SpinEditReturnPosition.push_back(returnSpin);
    m_CheckBoxAutopan.push_back(autopan);
    m_SpinEditDuration.push_back(duration);
}

void TFORM_K7RSUI4AlarmEventDiToPtzConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_ || event->spontaneous()) return;
    started_ = true;
    // After the first paint: the questions may take the DVR's watchdog.
    QTimer::singleShot(0, this, &TFORM_K7RSUI4AlarmEventDiToPtzConfig::Prepare);
}

// Asks the cameras in turn. The first question without a reply sets dvrSilent_, and the remaining
// cameras are not asked: if camera 3 of 16 stays silent, the other 13 cost no further wait.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::Prepare() {
    QPointer<TFORM_K7RSUI4AlarmEventDiToPtzConfig> self(this);
    for (int c = 0; c < m_cameraCount; ++c) {
        remotesetup4::PtzQuestions::Answer answer;
        if (!dvrSilent_) answer = m_remoteControl->Ask(c);
        // The form may have been destroyed during the question, so no member may be read before
        // this test.
        if (!self) return;
        if (!answer.replied) dvrSilent_ = true;
        long presets = 1;
        long autopan = -1;
        if (answer.ptz) {
            presets = answer.presets;
            autopan = answer.autopan;
        }
        const auto i = std::size_t(c);
        autopan_[i] = autopan;
        for (TCSpinEdit* s : {m_SpinEditPresetPoint[i], m_SpinEditReturnPosition[i]}) {
            // Keeps the upper limit within 1..255: a reported 0 gives 1, and 400 gives 255.
            s->MaxValue = int(std::clamp<long>(presets, 1, kPresetRowMax));
            s->SetValue(1);
        }
        m_CheckBoxAutopan[i]->setEnabled(autopan != 0);
        // A PTZ camera with at least one preset gets a live camera box, while the rest of its row
        // waits for the tick. Other cameras stay off unless LoadEvents finds an event for them.
        if (answer.ptz && presets > 0) {
            SetCameraRowAvailable(c, true);
            EnableCameraRow(c, false);
        } else {
            SetCameraRowAvailable(c, false);
        }
    }
    m_PresetTable.Clear();
    // Has to follow the loop, which resets each row's limits, values and availability and would
    // undo what the stored events set.
    LoadEvents();
    if (!self) return;
    prepared_ = true;
}

// Switching a row on asks the DVR again about auto-pan and so may end with the form destroyed.
// Switching it off returns before the question, which lets Prepare use it without extra waits.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::EnableCameraRow(int c, bool on) {
    if (c < 0 || c >= m_cameraCount) return;
    const auto i = std::size_t(c);
    m_SpinEditPresetPoint[i]->setEnabled(on);
    m_CheckBoxReturnPosition[i]->setEnabled(on);
    m_SpinEditDuration[i]->setEnabled(on);
    m_SpinEditReturnPosition[i]->setEnabled(m_CheckBoxReturnPosition[i]->isChecked());
    // Turned off, the auto-pan box is off whatever the camera says.
    if (!on) {
        m_CheckBoxAutopan[i]->setEnabled(false);
        return;
    }
    QPointer<TFORM_K7RSUI4AlarmEventDiToPtzConfig> self(this);
    // Once the DVR has been found silent, no new question is sent, so ticking a camera does not
    // wait again.
    const remotesetup4::PtzQuestions::Answer answer =
        dvrSilent_ ? remotesetup4::PtzQuestions::Answer{} : m_remoteControl->Ask(c);
    if (!self) return;
    if (answer.ptz) {
        autopan_[i] = answer.autopan;
        // Only an answer of 1 frees the auto-pan box; 0 and -1 both lock it. A camera that does
        // not report PTZ leaves the box as it was.
        m_CheckBoxAutopan[i]->setEnabled(answer.autopan == 1);
    }
}

// The two directions are not mirror images. Available frees only the camera box; unavailable also
// locks the other controls and clears the return and auto-pan ticks, but leaves the camera tick
// and the numbers alone.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::SetCameraRowAvailable(int c, bool available) {
    if (c < 0 || c >= m_cameraCount) return;
    const auto i = std::size_t(c);
    m_CheckBoxCamera[i]->setEnabled(available);
    if (available) return;
    for (TCSpinEdit* s : {m_SpinEditPresetPoint[i], m_SpinEditReturnPosition[i], m_SpinEditDuration[i]})
        s->setEnabled(false);
    for (QCheckBox* b : {m_CheckBoxReturnPosition[i], m_CheckBoxAutopan[i]}) {
        b->setEnabled(false);
        b->setChecked(false);
    }
}

// LoadEvents calls this directly after ticking a box. It can ask the DVR, so that caller has to
// check that the form still exists afterwards.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::CameraCheckClick(int c) {
    if (c < 0 || c >= m_cameraCount) return;
    EnableCameraRow(c, m_CheckBoxCamera[std::size_t(c)]->isChecked());
}

// Return position and auto-pan exclude each other: a click on either box clears the other one.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::ReturnPositionCheckClick(int c) {
    if (c < 0 || c >= m_cameraCount) return;
    const auto i = std::size_t(c);
    const bool back = m_CheckBoxReturnPosition[i]->isChecked();
    m_SpinEditReturnPosition[i]->setEnabled(back);
    // setChecked runs no click rule.
    if (m_CheckBoxAutopan[i]->isChecked()) m_CheckBoxAutopan[i]->setChecked(false);
    // Auto-pan has just been cleared, so the duration in effect follows the return box alone.
    m_SpinEditDuration[i]->setEnabled(back || m_CheckBoxAutopan[i]->isChecked());
}

void TFORM_K7RSUI4AlarmEventDiToPtzConfig::AutopanCheckClick(int c) {
    if (c < 0 || c >= m_cameraCount) return;
    const auto i = std::size_t(c);
    // With return ticked, a click on auto-pan clears the return box and locks its number, while
    // the duration stays open because auto-pan now needs it.
    if (m_CheckBoxReturnPosition[i]->isChecked()) {
        m_CheckBoxReturnPosition[i]->setChecked(false);
        m_SpinEditReturnPosition[i]->setEnabled(false);
    }
    m_SpinEditDuration[i]->setEnabled(m_CheckBoxAutopan[i]->isChecked() ||
                                      m_CheckBoxReturnPosition[i]->isChecked());
}

// Puts the PTZ events of every source into the preset table, but fills the rows only from those of
// m_sourceIndex. The other entries must be loaded too, because OK stores the table as a whole. For
// a repeated source and camera, the later event replaces the earlier entry.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::LoadEvents() {
    if (!m_rule || !m_setup) return;
    QPointer<TFORM_K7RSUI4AlarmEventDiToPtzConfig> self(this);
    for (ALARM_EVENT* event : steps::Events(*m_setup, *m_rule)) {
        const steps::PtzSource source = steps::PtzSourceOf(*m_rule, *event);
        if (source == steps::PtzSource::kNone) continue;
        // Has to precede every use of the two arguments: the code below indexes the table and the
        // widget vectors without a test for negative values.
        if (!steps::InTable(*event)) {
            qCDebug(lcAlarmSteps) << "TFORM_K7RSUI4AlarmEventDiToPtzConfig::LoadEvents: event outside the table"
                                  << event->SourceArg << event->ActionArg;
            continue;
        }
        // Motion events keep the same settings type one level deeper, in PtzInfo, so both kinds
        // share the code below.
        const DI_TO_PTZ& settings = source == steps::PtzSource::kDi ? event->DiToPtz : event->MotionToPtz.PtzInfo;
        const int c = event->ActionArg;
        // An event for a camera beyond the rows has no widgets to fill but still enters the table.
        if (c < m_cameraCount) {
            const auto i = std::size_t(c);
            // The stored event makes the camera selectable even if the DVR was silent or reported
            // no PTZ, so an existing choice can still be seen and unticked.
            SetCameraRowAvailable(c, true);
            // A stored preset beyond what the camera told (or a camera
            // that did not answer) is shown and kept as it is.
            for (TCSpinEdit* s : {m_SpinEditPresetPoint[i], m_SpinEditReturnPosition[i]}) {
                // Presets are stored from zero. PresetPoint 11 with ReturnPosition -1 gives 12, so
                // a limit of 8 grows to 12; a result of 300 would be cut to 255. Events of other
                // sources widen the limit as well.
                const int stored = std::max(settings.PresetPoint, settings.ReturnPosition) + 1;
                s->MaxValue = std::max(s->MaxValue, std::min(stored, kPresetRowMax));
            }
            if (event->SourceArg == m_sourceIndex) {
                m_CheckBoxCamera[i]->setChecked(true);
                // Comes before the values below because it switches the whole row on, and the
                // lines after it then narrow that down to what the event uses.
                CameraCheckClick(c);
                if (!self) return;
                m_SpinEditPresetPoint[i]->SetValue(settings.PresetPoint + 1);
                // A negative position means no return. Otherwise it is zero-based, so a stored 4
                // shows as 5.
                if (settings.ReturnPosition < 0) {
                    m_CheckBoxReturnPosition[i]->setChecked(false);
                    m_SpinEditReturnPosition[i]->SetValue(m_SpinEditReturnPosition[i]->MinValue);
                    m_SpinEditReturnPosition[i]->setEnabled(false);
                } else {
                    m_CheckBoxReturnPosition[i]->setChecked(true);
                    m_SpinEditReturnPosition[i]->SetValue(settings.ReturnPosition + 1);
                    m_SpinEditReturnPosition[i]->setEnabled(true);
                }
                m_CheckBoxAutopan[i]->setChecked(settings.AutoPan >= 0);
                m_SpinEditDuration[i]->SetValue(settings.duration);
                // Overrides the row's general switch: the duration stays locked when neither
                // return nor auto-pan is ticked.
                m_SpinEditDuration[i]->setEnabled(m_CheckBoxReturnPosition[i]->isChecked() ||
                                                  m_CheckBoxAutopan[i]->isChecked());
            }
        }
        m_PresetTable.At(event->SourceArg, event->ActionArg) = steps::PresetTable::FromSettings(settings);
    }
}

// Copies the rows into this source's table entries, checks that something is chosen, and stores
// the table in the rule. Entries of other sources go through as LoadEvents read them.
void TFORM_K7RSUI4AlarmEventDiToPtzConfig::BITBTN_OkClick() {
    if (!m_rule || !m_setup) return;
    // A source index outside the table would make At run past it. The loop is then skipped, and
    // only the loaded entries take part.
    const bool ownSlot = m_sourceIndex >= 0 && m_sourceIndex < steps::kTableSize;
    for (int c = 0; c < m_cameraCount && ownSlot; ++c) {
        const auto i = std::size_t(c);
        steps::PresetEntry& entry = m_PresetTable.At(m_sourceIndex, c);
        if (m_CheckBoxCamera[i]->isChecked()) {
            entry.used = 1;
            // The boxes count from one and the table from zero: preset 7 is kept as 6, and return
            // position 1 as 0, which leaves -1 free to mean no return.
            entry.presetPoint = m_SpinEditPresetPoint[i]->Value() - 1;
            entry.duration = m_SpinEditDuration[i]->Value();
            entry.returnPosition =
                m_CheckBoxReturnPosition[i]->isChecked() ? m_SpinEditReturnPosition[i]->Value() - 1 : -1;
            entry.autoPan = m_CheckBoxAutopan[i]->isChecked() ? 1 : -1;
        } else {
            // Resets what LoadEvents may have put here, so unticking a camera removes its earlier
            // choice.
            entry = steps::PresetEntry{};
        }
    }
    // No source index is passed, so the check is not limited to this dialog's own source. After
    // the message the dialog stays open, and the next OK fills the entries from the rows again.
    if (!m_PresetTable.AnyUsed(m_cameraCount)) {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_2"));
        return;
    }
    // The source name tells which kind of event to store. This must be done before accept, since
    // the DI grid reads the rule again as soon as it sees the accepted result.
    steps::StorePresetTable(*m_setup, *m_rule, m_PresetTable, m_cameraCount,
                            m_mode == kMotionMode ? "Camera Motion" : "DI");
    accept();
}
