#include "qenodvr-client/RemoteSetup3/RemoteSetup3CopyCam.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "controls/TogglePanel.h"

namespace {

// The program's main window: the top of the owner chain.
QWidget* CopyCam3MainWindow(QWidget* from) {
    QWidget* top = from ? from->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

bool CopyCam3RowLinked(const std::string& product) {
    return product == "kp" || product == "kp-7733" || product == "mt-7733" || product == "mt-5958";
}

// The "kp+" partner of panel `number`; 0 for none.
int CopyCam3Partner(int number, int cameras) {
    if (cameras <= 8) {
        if (number <= 4) return number + 4;
        if (number <= 8) return number - 4;
        return 0;
    }
    if (number <= 4) return number + 12;
    if (number >= 13) return number - 12;
    if (number <= 8) return number + 4;
    return number - 4;
}

}  // namespace

RemoteSetup3CopyCam::RemoteSetup3CopyCam(QWidget* owner, const char* formClass)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowCloseButtonHint),
      siLang1(formClass) {
    setWindowTitle("Copy Camera Setting");
    setFixedSize(420, 370);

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
    for (int row = 0; row < 4; ++row) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QString("PANEL_D%1").arg(row + 1));
        holder->setGeometry(100, 160 + row * 40, 200, 38);
        PANEL_D[std::size_t(row)] = holder;
        for (int i = 0; i < 4; ++i) {
            const int number = row * 4 + i + 1;
            auto* panel = new controls::TogglePanel(QString::number(number), holder);
            panel->setObjectName(QString("PANEL_%1").arg(number));
            panel->setGeometry(i * 50, 2, 46, 34);
            panel->OnClick = [this](QObject* sender) { PANEL_1Click(sender); };
            PANEL[std::size_t(number - 1)] = panel;
        }
    }

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(240, 330, 80, 28);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &RemoteSetup3CopyCam::BitBtn1Click);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(328, 330, 80, 28);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

RemoteSetup3CopyCam::~RemoteSetup3CopyCam() = default;

void RemoteSetup3CopyCam::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Copy Camera Setting"));
    Label3->setText(siLang1.q("Copy Camera Setting"));
    Label1->setText(siLang1.q("Select Setting"));
    Label2->setText(siLang1.q("Copy To"));
    BitBtn1->setText(siLang1.q("OK"));
    BitBtn2->setText(siLang1.q("Cancel"));
}

void RemoteSetup3CopyCam::showEvent(QShowEvent* event) {
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        if (QWidget* main = CopyCam3MainWindow(parentWidget()); main && main != this)
            move(main->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void RemoteSetup3CopyCam::Toggle(TImageBtn* button) {
    button->SetDown(!button->Down());
    button->update();
}

bool RemoteSetup3CopyCam::RecordChosen() const { return IMAGEBTN_1->Down(); }
bool RemoteSetup3CopyCam::MotionChosen() const { return IMAGEBTN_2->Down(); }
bool RemoteSetup3CopyCam::ScheduleChosen() const { return IMAGEBTN_3->Down(); }

void RemoteSetup3CopyCam::BitBtn1Click() {
    if (RecordChosen() || MotionChosen() || ScheduleChosen()) {
        accept();
        return;
    }
    cmsmain::ShowMessage(this, siLang1("Nothing to copy, Select Setting"), siLang1("Warning"));
}

int RemoteSetup3CopyCam::NumberOf(QObject* panel) const {
    for (int i = 0; i < kPanels; ++i) {
        if (PANEL[std::size_t(i)] == panel) return i + 1;
    }
    return 0;
}

void RemoteSetup3CopyCam::PANEL_1Click(QObject* sender) {
    auto* panel = qobject_cast<controls::TogglePanel*>(sender);
    if (!panel) return;
    panel->Invert();
    if (linking_) return;
    linking_ = true;
    // The panel's own number: a blank panel (no camera) has no caption.
    ControlCamera(NumberOf(panel), panel->Tag == 1);
    linking_ = false;
}

void RemoteSetup3CopyCam::ControlCamera(int number, bool on) {
    if (number < 1 || number > kPanels) return;
    // Linked panels follow whether the operator may reach them or not.
    auto follow = [this, on](int n) {
        controls::TogglePanel* panel = PANEL[std::size_t(n - 1)];
        if ((panel->Tag == 1) != on) PANEL_1Click(panel);
    };
    if (CopyCam3RowLinked(m_product)) {
        const int first = (number - 1) / 4 * 4 + 1;
        for (int n = first; n < first + 4; ++n) follow(n);
    } else if (m_product == "kp+") {
        if (const int partner = CopyCam3Partner(number, m_cameras)) follow(partner);
    }
}

bool RemoteSetup3CopyCam::Chosen(int number) const {
    if (number < 1 || number > kPanels) return false;
    return PANEL[std::size_t(number - 1)]->IsSelected();
}

void RemoteSetup3CopyCam::MarkSource(int number) {
    if (number < 1 || number > kPanels) return;
    controls::TogglePanel* panel = PANEL[std::size_t(number - 1)];
    panel->setStyleSheet("color: grey;");
    panel->setEnabled(false);
}

void RemoteSetup3CopyCam::Blank(int number) {
    if (number < 1 || number > kPanels) return;
    controls::TogglePanel* panel = PANEL[std::size_t(number - 1)];
    panel->setText(QString());
    panel->setEnabled(false);
}

void RegisterCopyCamDialogTexts(const char* formClass) {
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
