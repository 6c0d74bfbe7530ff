#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4CopyCam.h"

#include <QLabel>
#include <QPushButton>

#include <mutex>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"

TFORM_K7RSUI4CopyCam* FORM_K7RSUI4CopyCam = nullptr;

namespace {

void RegisterCopyCamTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4CopyCam", {
            {"Copy Camera Setting", "Copy Camera Setting"},
            {"Select Setting", "Select Setting"},
            {"Copy To", "Copy To"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
            {"Warning", "Warning"},
            {"Nothing to copy, Select Setting", "Nothing to copy, Select Setting"},
        });
    });
}

}  // namespace

TFORM_K7RSUI4CopyCam::TFORM_K7RSUI4CopyCam(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint) {
    RegisterCopyCamTexts();
    setObjectName("K7RSUI4CopyCam");
    setWindowTitle("Copy Camera Setting");
    setFixedSize(420, 520);

    Label3 = new QLabel("Copy Camera Setting", this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(12, 8, 300, 22);
    Label1 = new QLabel("Select Setting", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 36, 300, 20);
    const char* const skins[] = {"remotesetup/copy_record", "remotesetup/copy_motion", "remotesetup/copy_schedule"};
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
    FRAME_SelectDevice = new TFRAME_SelectDevice(this);
    FRAME_SelectDevice->setObjectName("FRAME_SelectDevice");
    FRAME_SelectDevice->setGeometry(8, 156, 404, 310);

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(240, 480, 80, 28);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFORM_K7RSUI4CopyCam::BitBtn1Click);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(328, 480, 80, 28);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFORM_K7RSUI4CopyCam::~TFORM_K7RSUI4CopyCam() = default;

void TFORM_K7RSUI4CopyCam::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Copy Camera Setting"));
    Label3->setText(siLang1.q("Copy Camera Setting"));
    Label1->setText(siLang1.q("Select Setting"));
    Label2->setText(siLang1.q("Copy To"));
    BitBtn1->setText(siLang1.q("OK"));
    BitBtn2->setText(siLang1.q("Cancel"));
    FRAME_SelectDevice->SetLanguage(language);
}

void TFORM_K7RSUI4CopyCam::Toggle(TImageBtn* button) {
    button->SetDown(!button->Down());
    button->update();
}

bool TFORM_K7RSUI4CopyCam::RecordChosen() const { return IMAGEBTN_1->Down(); }
bool TFORM_K7RSUI4CopyCam::MotionChosen() const { return IMAGEBTN_2->Down(); }
bool TFORM_K7RSUI4CopyCam::ScheduleChosen() const { return IMAGEBTN_3->Down(); }

void TFORM_K7RSUI4CopyCam::BitBtn1Click() {
    if (RecordChosen() || MotionChosen() || ScheduleChosen()) {
        accept();
        return;
    }
    cmsmain::ShowMessage(this, siLang1("Nothing to copy, Select Setting"), siLang1("Warning"));
}
