/*
 * Lets the operator paint a camera's motion area over live pictures and set the motion and mask
 * sensitivities. RunMotionDialog drives one run: it builds the dialog, fills the controls through
 * run.get, executes it, copies the choices out, deletes it and, after OK, writes them through
 * run.set. Showing the dialog starts a hidden snapshot frame, whose pictures arrive in
 * DVRSnapshot1ReceiveImage and go on to the area editor. The tabbed and grouped layouts share the
 * same controls, except for the page control and the note labels, which stay null in the grouped
 * one.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

TFORM_K7RSUI4Motion* FORM_K7RSUI4Motion = nullptr;

namespace {

constexpr const char* kMotionNote =
    "The region of motion detection you set in preview window. After you finish the setting, it will be effective "
    "until you click \"Save to DVR\" tab in upper right corner of the menu.";

void RegisterMotionTexts() {
    // The text table is registered once per process, however many dialogs are constructed.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4Motion", {
            {"Detection", "Detection"},
            {"Motion", "Motion"},
            {"Mask", "Mask"},
            {"Sensitivity", "Sensitivity"},
            {"Set Detection Area", "Set Detection Area"},
            {"Clear Detection Area", "Clear Detection Area"},
            {"Set All", "Set All"},
            {"Clear All", "Clear All"},
            {"Note:", "Note:"},
            {"NoteTxt", kMotionNote},
            {"Mask Detect", "Mask Detect"},
            {"Enable", "Enable"},
            {"Disable", "Disable"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

// Gives the ten entries "10" to "100" for both sensitivity lists. Item i reads (i + 1) * 10, so
// "80" is item 7.
QStringList MotionSensitivities() {
    QStringList items;
    for (int s = 10; s <= 100; s += 10) items << QString::number(s);
    return items;
}

QLabel* MotionLabel(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(at);
    return label;
}

}  // namespace

// The connection data is copied into the dialog because it is needed later, when FormShow hands it
// to the snapshot frame.
TFORM_K7RSUI4Motion::TFORM_K7RSUI4Motion(QWidget* owner, const remotesetup4::SERVER_INFO& server, bool tabs)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(server.host),
      port_(server.port),
      userName_(server.userName),
      password_(server.password) {
    RegisterMotionTexts();
    setObjectName("FORM_K7RSUI4Motion");
    setWindowTitle("Detection");
    setModal(true);
    setFixedSize(620, 330);

    LABEL_Detection = MotionLabel(this, "LABEL_Detection", "Detection", QRect(12, 8, 200, 22));
    QFont heading = LABEL_Detection->font();
    heading.setBold(true);
    LABEL_Detection->setFont(heading);
    FMOTIONSETUP_Preview = new TFMotionSetup(this);
    FMOTIONSETUP_Preview->setObjectName("FMOTIONSETUP_Preview");
    FMOTIONSETUP_Preview->move(12, 36);
    // The snapshot frame lives in a hidden panel of one pixel, so it fetches pictures without
    // showing them itself; what the operator sees is FMOTIONSETUP_Preview.
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 1, 1);
    Panel1->hide();
    TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(Panel1);
    TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    // The callback captures this, so it must not run once the dialog is gone; the destructor stops
    // the frame for that reason.
    TFRAME_DvrSnapshot1->OnReceiveImage = [this](QObject* sender, const QImage& picture) {
        DVRSnapshot1ReceiveImage(sender, picture);
    };

    // Whichever layout is chosen, these two end up as the parents of the motion and mask controls,
    // so the code below is the same for both.
    QWidget* motion = nullptr;
    QWidget* mask = nullptr;
    if (tabs) {
        PageControl1 = new QTabWidget(this);
        PageControl1->setObjectName("PageControl1");
        PageControl1->setGeometry(344, 8, 268, 270);
        // The pages are made without a parent; addTab puts them under the tab widget, which then
        // owns them.
        motion = new QWidget;
        motion->setObjectName("TabSheet1");
        mask = new QWidget;
        mask->setObjectName("TabSheet2");
        PageControl1->addTab(motion, "Motion");
        PageControl1->addTab(mask, "Mask");
    } else {
        auto* motionGroup = new QGroupBox("Motion", this);
        motionGroup->setObjectName("GROUPBOX_Motion");
        motionGroup->setGeometry(344, 8, 268, 150);
        auto* maskGroup = new QGroupBox("Mask", this);
        maskGroup->setObjectName("GROUPBOX_Mask");
        maskGroup->setGeometry(344, 166, 268, 110);
        motion = motionGroup;
        mask = maskGroup;
    }
    MotionLabel(motion, "Label8", "Sensitivity", QRect(10, 20, 100, 22));
    COMBOBOX_Sensitivity = new QComboBox(motion);
    COMBOBOX_Sensitivity->setObjectName("COMBOBOX_Sensitivity");
    COMBOBOX_Sensitivity->addItems(MotionSensitivities());
    COMBOBOX_Sensitivity->setCurrentText("80");
    COMBOBOX_Sensitivity->setGeometry(120, 18, 120, 24);
    RADIOBUTTON_SetArea = new QRadioButton("Set Detection Area", motion);
    RADIOBUTTON_SetArea->setObjectName("RADIOBUTTON_SetArea");
    RADIOBUTTON_SetArea->setGeometry(10, 50, 240, 22);
    RADIOBUTTON_SetArea->setChecked(true);
    RADIOBUTTON_ClearArea = new QRadioButton("Clear Detection Area", motion);
    RADIOBUTTON_ClearArea->setObjectName("RADIOBUTTON_ClearArea");
    RADIOBUTTON_ClearArea->setGeometry(10, 76, 240, 22);
    // Both buttons share one slot. It listens to clicked, which setChecked does not emit, so the
    // initial check above does not reach the editor and RunMotionDialog sets the draw mode itself.
    for (QRadioButton* b : {RADIOBUTTON_SetArea, RADIOBUTTON_ClearArea}) {
        connect(b, &QRadioButton::clicked, this, &TFORM_K7RSUI4Motion::RADIOBUTTON_SetAreaClick);
    }
    BUTTON_Setall = new QPushButton("Set All", motion);
    BUTTON_Setall->setObjectName("BUTTON_Setall");
    BUTTON_Setall->setGeometry(10, 106, 110, 26);
    connect(BUTTON_Setall, &QPushButton::clicked, this, &TFORM_K7RSUI4Motion::BUTTON_SetallClick);
    BUTTON_ClearAll = new QPushButton("Clear All", motion);
    BUTTON_ClearAll->setObjectName("BUTTON_ClearAll");
    BUTTON_ClearAll->setGeometry(130, 106, 110, 26);
    connect(BUTTON_ClearAll, &QPushButton::clicked, this, &TFORM_K7RSUI4Motion::BUTTON_ClearAllClick);
    // The note exists in the tabbed layout alone; other code must test these labels for null
    // before using them.
    if (tabs) {
        LABEL_MotionNote = MotionLabel(motion, "LABEL_MotionNote", "Note:", QRect(10, 136, 240, 18));
        LABEL_NoteTxt = MotionLabel(motion, "LABEL_NoteTxt", kMotionNote, QRect(10, 154, 250, 84));
        LABEL_NoteTxt->setWordWrap(true);
        QFont small = LABEL_NoteTxt->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        LABEL_NoteTxt->setFont(small);
    }

    MotionLabel(mask, "Label1", "Mask Detect", QRect(10, 20, 100, 22));
    COMBOBOX_Status = new QComboBox(mask);
    COMBOBOX_Status->setObjectName("COMBOBOX_Status");
    COMBOBOX_Status->addItems({"Enable", "Disable"});
    COMBOBOX_Status->setGeometry(120, 18, 120, 24);
    // Connected after the items are added: the first item moves the current index from -1 to 0,
    // and the slot would then use COMBOBOX_MaskSensitivity, which is created a few lines further
    // down.
    connect(COMBOBOX_Status, &QComboBox::currentIndexChanged, this, &TFORM_K7RSUI4Motion::COMBOBOX_StatusChange);
    MotionLabel(mask, "Label2", "Sensitivity", QRect(10, 56, 100, 22));
    COMBOBOX_MaskSensitivity = new QComboBox(mask);
    COMBOBOX_MaskSensitivity->setObjectName("COMBOBOX_MaskSensitivity");
    COMBOBOX_MaskSensitivity->addItems(MotionSensitivities());
    COMBOBOX_MaskSensitivity->setGeometry(120, 54, 120, 24);

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(420, 290, 90, 30);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(520, 290, 90, 30);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFORM_K7RSUI4Motion::~TFORM_K7RSUI4Motion() {
    // Freeing the dialog ends its pictures.
    TFRAME_DvrSnapshot1->Stop();
}

void TFORM_K7RSUI4Motion::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Detection"));
    LABEL_Detection->setText(siLang1.q("Detection"));
    if (PageControl1) {
        PageControl1->setTabText(0, siLang1.q("Motion"));
        PageControl1->setTabText(1, siLang1.q("Mask"));
    }
    RADIOBUTTON_SetArea->setText(siLang1.q("Set Detection Area"));
    RADIOBUTTON_ClearArea->setText(siLang1.q("Clear Detection Area"));
    BUTTON_Setall->setText(siLang1.q("Set All"));
    BUTTON_ClearAll->setText(siLang1.q("Clear All"));
    if (LABEL_MotionNote) LABEL_MotionNote->setText(siLang1.q("Note:"));
    if (LABEL_NoteTxt) LABEL_NoteTxt->setText(siLang1.q("NoteTxt"));
    // The items are renamed in place, which keeps the selection. The code recognises them by
    // position, 0 for enabled and 1 for disabled, so their order must not change, while their
    // wording may.
    COMBOBOX_Status->setItemText(0, siLang1.q("Enable"));
    COMBOBOX_Status->setItemText(1, siLang1.q("Disable"));
    BitBtn1->setText(siLang1.q("OK"));
    BitBtn2->setText(siLang1.q("Cancel"));
}

void TFORM_K7RSUI4Motion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Subtracting the dialog's own centre turns the target centre into a top left corner. With an
    // available area of 1920 x 1040 at the origin, (959, 519) minus (309, 164) puts this 620 x 330
    // dialog at (650, 355).
    if (DesktopCentred && screen()) move(screen()->availableGeometry().center() - rect().center());
    else if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    FormShow();
}

// Runs on each show event. The server is set before Start; the channel and camera mode are not set
// here, so they must be in place before the dialog is shown, as RunMotionDialog does.
void TFORM_K7RSUI4Motion::FormShow() {
    TFRAME_DvrSnapshot1->SetServer(host_, port_, userName_, password_);
    TFRAME_DvrSnapshot1->Start();
    TFRAME_DvrSnapshot1->SelfPaint = false;
}

void TFORM_K7RSUI4Motion::DVRSnapshot1ReceiveImage(QObject*, const QImage& picture) {
    ++pictures_;
    FMOTIONSETUP_Preview->SetPreviewImage(picture);
}

void TFORM_K7RSUI4Motion::BUTTON_SetallClick() { FMOTIONSETUP_Preview->SetAll(true); }

void TFORM_K7RSUI4Motion::BUTTON_ClearAllClick() { FMOTIONSETUP_Preview->SetAll(false); }

void TFORM_K7RSUI4Motion::RADIOBUTTON_SetAreaClick() {
    // The two buttons exclude each other, so reading one is enough: true draws area, false means
    // "Clear Detection Area" is chosen.
    FMOTIONSETUP_Preview->SetDrawMode(RADIOBUTTON_SetArea->isChecked());
}

void TFORM_K7RSUI4Motion::COMBOBOX_StatusChange() {
    // Only item 1, "Disable", greys the list out; an empty selection (-1) leaves it enabled.
    COMBOBOX_MaskSensitivity->setEnabled(COMBOBOX_Status->currentIndex() != 1);
}

namespace remotesetup4 {

// The steps depend on their order: fill before Exec, read the controls before the delete, and call
// run.set last, when the dialog no longer exists.
bool RunMotionDialog(const MotionDialogRun& run) {
    auto* dialog = new TFORM_K7RSUI4Motion(run.owner, run.server, run.tabs);
    dialog->DesktopCentred = run.desktopCentred;
    if (run.desktopCentred) dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Exec runs an event loop in which the dialog can be destroyed, for instance together with its
    // owner. The guard turns null then, and the run ends as not accepted without touching the
    // dialog again.
    QPointer<TFORM_K7RSUI4Motion> guard(dialog);
    FORM_K7RSUI4Motion = dialog;
    dialog->SetLanguage(run.language);
    dialog->TFRAME_DvrSnapshot1->SetChannel(run.camera);
    dialog->FMOTIONSETUP_Preview->SetDrawMode(true);
    dialog->FMOTIONSETUP_Preview->SetAll(true);
    dialog->TFRAME_DvrSnapshot1->CameraMode = run.cameraMode;
    if (dialog->LABEL_MotionNote) {
        dialog->LABEL_MotionNote->setVisible(run.note);
        dialog->LABEL_NoteTxt->setVisible(run.note);
    }
    dialog->FMOTIONSETUP_Preview->SetMaskText(run.get("sensor"));
    // The baseline is the editor's own text taken after loading, not the raw attribute, so the
    // comparison after OK sets two texts of the same form side by side.
    const std::string loadedArea = dialog->FMOTIONSETUP_Preview->GetMaskText();
    // A value that names no item leaves its list without a selection.
    const std::optional<int> sensitivity = record::SensitivityItem(run.get("srate"));
    dialog->COMBOBOX_Sensitivity->setCurrentIndex(sensitivity ? *sensitivity : -1);
    // Only the exact text "enable" counts as on. An empty or different value shows as "Disable"
    // and is stored as "disable" after OK.
    const bool maskOn = run.get("mask_status") == "enable";
    dialog->COMBOBOX_Status->setCurrentIndex(maskOn ? 0 : 1);
    // Set directly because the slot cannot be relied on here: the list already stands at item 0
    // after construction, so selecting item 0 again emits no change.
    dialog->COMBOBOX_MaskSensitivity->setEnabled(maskOn);
    const std::optional<int> maskSensitivity = record::SensitivityItem(run.get("mask_sensitive"));
    dialog->COMBOBOX_MaskSensitivity->setCurrentIndex(maskSensitivity ? *maskSensitivity : -1);

    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    // Cleared before the guard is tested, so the global handle does not dangle on either path.
    FORM_K7RSUI4Motion = nullptr;
    if (!guard) return false;
    const std::string area = dialog->FMOTIONSETUP_Preview->GetMaskText();
    const int chosen = dialog->COMBOBOX_Sensitivity->currentIndex();
    const QString chosenText = dialog->COMBOBOX_Sensitivity->currentText();
    const bool maskDisabled = dialog->COMBOBOX_Status->currentIndex() == 1;
    const int maskChosen = dialog->COMBOBOX_MaskSensitivity->currentIndex();
    const QString maskText = dialog->COMBOBOX_MaskSensitivity->currentText();
    // The delete comes before the result is tested, so Cancel frees the dialog too.
    delete dialog;
    if (result != QDialog::Accepted) return false;

    // The DVR's own text stays while the operator left the area as it came
    // (a text of another case or length reads as the same area).
    if (area != loadedArea && (!run.maskCheck || run.maskCheck(area))) run.set("sensor", area);
    // The item's text is stored, not its index: item 7 is written as "80".
    if (chosen >= 0) run.set("srate", chosenText.toStdString());
    // Unlike the area, this is written after each OK, whether or not it changed.
    run.set("mask_status", maskDisabled ? "disable" : "enable");
    if (maskChosen >= 0) run.set("mask_sensitive", maskText.toStdString());
    return true;
}

}  // namespace remotesetup4
