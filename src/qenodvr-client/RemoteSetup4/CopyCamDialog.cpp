/*
 * Lays out the part of the copy dialog that the generations share and turns three picture buttons
 * into a choice of setting groups. The constructor makes the labels and group buttons, and a
 * derived constructor adds its cameras and then calls AddButtons. Nothing stores the choice
 * separately: a click flips a button's down state, and both Choice and the OK handler read that
 * state back.
 */
#include "qenodvr-client/RemoteSetup4/CopyCamDialog.h"

#include <QLabel>
#include <QPushButton>

#include <mutex>
#include <set>
#include <string>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"

namespace {

// Each class's English texts, registered with its first dialog.
void RegisterCopyCamDialogTexts(const char* formClass) {
    static std::mutex mutex;
    // Holds the class names already seen. insert gives false for a name it holds, so a second
    // dialog of the same class returns early. The lock also covers the registration itself, so
    // another thread waits until the texts are in.
    static std::set<std::string> registered;
    const std::lock_guard lock(mutex);
    if (!registered.insert(formClass).second) return;
    platform::RegisterTexts(formClass, {
        {"Copy Camera Setting", "Copy Camera Setting"},
        {"Select Setting", "Select Setting"},
        {"Copy To", "Copy To"},
        {"OK", "OK"},
        {"Cancel", "Cancel"},
        {"Warning", "Warning"},
        {"Nothing to copy, Select Setting", "Nothing to copy, Select Setting"},
    });
}

// Hands its argument back so that it can run inside the member initializer: the texts are
// registered before siLang1 is built from the same name.
const char* CopyCamDialogTexts(const char* formClass) {
    RegisterCopyCamDialogTexts(formClass);
    return formClass;
}

}  // namespace

CopyCamDialog::CopyCamDialog(QWidget* owner, Qt::WindowFlags flags, const char* formClass, int height)
    : QDialog(owner, flags), siLang1(CopyCamDialogTexts(formClass)) {
    setWindowTitle("Copy Camera Setting");
    setFixedSize(420, height);

    Label3 = new QLabel("Copy Camera Setting", this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(12, 8, 300, 22);
    Label1 = new QLabel("Select Setting", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 36, 300, 20);
    const char* const skins[] = {"remotesetup/copy_record", "remotesetup/copy_motion", "remotesetup/copy_schedule"};
    // The order ties each skin to its member: record, motion, schedule, as the Chosen methods read
    // them. The left edges come out at 40, 160 and 280.
    TImageBtn** buttons[] = {&IMAGEBTN_1, &IMAGEBTN_2, &IMAGEBTN_3};
    for (int i = 0; i < 3; ++i) {
        auto* b = new TImageBtn(this);
        b->setObjectName(QString("IMAGEBTN_%1").arg(i + 1));
        controls::LoadButtonSkin(*b, skins[i]);
        b->setGeometry(40 + 120 * i, 60, 64, 64);
        *buttons[i] = b;
    }
    IMAGEBTN_1->OnClick = [this](QObject*) { IMAGEBTN_1Click(); };
    IMAGEBTN_2->OnClick = [this](QObject*) { IMAGEBTN_2Click(); };
    IMAGEBTN_3->OnClick = [this](QObject*) { IMAGEBTN_3Click(); };
    Label2 = new QLabel("Copy To", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(12, 134, 300, 20);
}

CopyCamDialog::~CopyCamDialog() = default;

void CopyCamDialog::AddButtons() {
    // Measured from the fixed height: in a dialog 300 high the buttons start at 260 and end at
    // 288.
    const int top = height() - 40;
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(240, top, 80, 28);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &CopyCamDialog::BitBtn1Click);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(328, top, 80, 28);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void CopyCamDialog::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Copy Camera Setting"));
    Label3->setText(siLang1.q("Copy Camera Setting"));
    Label1->setText(siLang1.q("Select Setting"));
    Label2->setText(siLang1.q("Copy To"));
    // Both buttons are null until AddButtons has run, so the language may be set only after that.
    BitBtn1->setText(siLang1.q("OK"));
    BitBtn2->setText(siLang1.q("Cancel"));
}

// Flips one button and leaves the others alone, so the groups can be chosen in any combination.
void CopyCamDialog::Toggle(TImageBtn* button) {
    button->SetDown(!button->Down());
    button->update();
}

bool CopyCamDialog::RecordChosen() const { return IMAGEBTN_1->Down(); }
bool CopyCamDialog::MotionChosen() const { return IMAGEBTN_2->Down(); }
bool CopyCamDialog::ScheduleChosen() const { return IMAGEBTN_3->Down(); }

// The braces fill CopyCamChoice by position, so this order must follow its fields.
remotesetup4::CopyCamChoice CopyCamDialog::Choice() const { return {RecordChosen(), MotionChosen(), ScheduleChosen()}; }

// Closes the dialog as accepted only with a group chosen; otherwise it stays open behind the
// message for another try.
void CopyCamDialog::BitBtn1Click() {
    if (RecordChosen() || MotionChosen() || ScheduleChosen()) {
        accept();
        return;
    }
    cmsmain::ShowMessage(this, siLang1("Nothing to copy, Select Setting"), siLang1("Warning"));
}
