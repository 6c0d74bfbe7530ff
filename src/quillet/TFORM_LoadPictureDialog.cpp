/*
 * Lets the user choose a map's picture and name and refuses OK until both are usable.
 * BUTTON_LoadClick asks for a file and LoadPictureFile decodes it; SetPicture then shows it, as it
 * does for a picture handed in by the caller. FileName is filled by LoadPictureFile alone, so
 * after acceptance an empty one tells the caller that no new file was chosen. The start name is to
 * be set by the caller before the dialog runs, if an existing map is being changed.
 */
#include "quillet/TFORM_LoadPictureDialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls/Dialogs.h"
#include "libcms/forms/TImage.h"
#include "quillet/EditorLogic.h"
#include "quillet/PictureFiles.h"

namespace {

const platform::TextTableRegistration kLoadPictureDialogTexts("TFORM_LoadPictureDialog", {
    {"IDS_0", "Filename:"},
    {"IDS_2", "Size:%dx%d"},
    {"IDS_3", "Map size must > 100 x 100"},
    {"IDS_4", "Please load map"},
    {"IDS_5", "Map width x height must > 100 x 100"},
    {"IDS_6", "Please enter map name"},
    {"IDS_7", "Message"},
    {"IDS_8", "Name is dulpicated"},
    {"IDS_11", "EMAP Editor"},
});

// Smallest accepted width and height, each tested on its own: 100 x 100 passes, 99 x 400 does not.
constexpr int kSmallest = 100;

}  // namespace

TFORM_LoadPictureDialog::TFORM_LoadPictureDialog(QWidget* owner, CEmapNodeContainer* parentNode, CEmapGraph* graph)
    : QDialog(owner), m_Graph(graph), m_ParentNode(parentNode) {
    setObjectName("FORM_LoadPictureDialog");
    setWindowTitle("Picture");
    setFixedSize(520, 220);
    PANEL_Picture = new QWidget(this);
    PANEL_Picture->setObjectName("PANEL_Picture");
    PANEL_Picture->setGeometry(8, 8, 279, 167);
    // Created before IMAGE_Load, so it lies beneath the image control in the same panel.
    auto* empty = new QLabel("Please Load Picture", PANEL_Picture);
    empty->setGeometry(0, 0, 279, 167);
    empty->setAlignment(Qt::AlignCenter);
    IMAGE_Load = new TImage(PANEL_Picture);
    IMAGE_Load->setObjectName("IMAGE_Load");
    IMAGE_Load->Stretch = true;
    IMAGE_Load->setGeometry(24, 8, 231, 151);
    BUTTON_Load = new QPushButton("Load", this);
    BUTTON_Load->setObjectName("BUTTON_Load");
    BUTTON_Load->setGeometry(300, 8, 90, 26);
    MEMO_Info = new QPlainTextEdit(this);
    MEMO_Info->setObjectName("MEMO_Info");
    MEMO_Info->setReadOnly(true);
    MEMO_Info->setGeometry(300, 40, 210, 80);
    MEMO_Info->setPlainText("Filename : N/A\nSize :  N/A");
    auto* caption = new QLabel("MAP  Name:", this);
    caption->setGeometry(300, 128, 80, 22);
    EDIT_MapName = new QLineEdit(this);
    EDIT_MapName->setObjectName("EDIT_MapName");
    EDIT_MapName->setMaxLength(100);
    EDIT_MapName->setGeometry(380, 128, 130, 22);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(330, 184, 80, 26);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(420, 184, 80, 26);
    connect(BUTTON_Load, &QPushButton::clicked, this, [this] { BUTTON_LoadClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TFORM_LoadPictureDialog::BUTTON_LoadClick() {
    QFileDialog OpenPictureDialog1(this);
    OpenPictureDialog1.setObjectName("OpenPictureDialog1");
    OpenPictureDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenPictureDialog1.setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1.setNameFilters({"All (*.jpg *.jpeg *.bmp)", "JPEG Image File (*.jpg)",
                                       "JPEG Image File (*.jpeg)", "Bitmaps (*.bmp)"});
    // Leaving the file dialog without a choice keeps the picture, file name and information text
    // as they were.
    if (cmsmain::CurrentDialogs().Exec(OpenPictureDialog1) != QDialog::Accepted) return;
    const QStringList files = OpenPictureDialog1.selectedFiles();
    if (files.isEmpty()) return;
    LoadPictureFile(files.front().toStdString());
}

bool TFORM_LoadPictureDialog::LoadPictureFile(const std::filesystem::path& file) {
    std::string problem;
    std::optional<QImage> picture = quillet::ReadPictureFile(file, &problem);
    // The members are touched only after decoding has worked, so a bad file leaves the earlier
    // choice in place.
    if (!picture) {
        cmsmain::ShowMessage(this, problem, siLang1("IDS_11"), cmsmain::Dialogs::Icon::kError);
        return false;
    }
    // Remembered for the caller, which reads the bytes to store from this file and not from the
    // decoded picture.
    fileName_ = file;
    SetPicture(*picture);
    MEMO_Info->setPlainText(QString::fromStdString(siLang1("IDS_0") + "\n" + file.string() + "\n" +
                                                   siLang1.Format("IDS_2", {picture_.width(), picture_.height()})));
    // A picture that is too small is still shown and counts as loaded; this message is an early
    // notice, and Button1Click is what refuses it.
    if (picture_.width() < kSmallest || picture_.height() < kSmallest) {
        cmsmain::ShowMessage(this, siLang1("IDS_3"), siLang1("IDS_11"));
    }
    return true;
}

// Common end of both ways in, file and caller. Setting m_PictureLoaded here is what lets
// Button1Click get past its first test.
void TFORM_LoadPictureDialog::SetPicture(const QImage& picture) {
    picture_ = picture;
    IMAGE_Load->SetPicture(picture_);
    m_PictureLoaded = true;
    FitPicture();
}

void TFORM_LoadPictureDialog::FitPicture() {
    const quillet::Fit f = quillet::FitPicturePanel(picture_.width(), picture_.height());
    // A fit without a width leaves the image control at its last place and size.
    if (f.width > 0) IMAGE_Load->setGeometry(f.left, f.top, f.width, f.height);
}

std::string TFORM_LoadPictureDialog::MapName() const { return EDIT_MapName->text().toStdString(); }

// The tests run in a fixed order and stop at the first that fails, so one click shows one message:
// picture missing, picture too small, name empty, name taken. The size test relies on the first
// one, since picture_ is null until something is loaded.
void TFORM_LoadPictureDialog::Button1Click() {
    const std::string name = MapName();
    if (!m_PictureLoaded) {
        cmsmain::ShowMessage(this, siLang1("IDS_4"), siLang1("IDS_11"));
    } else if (picture_.width() < kSmallest || picture_.height() < kSmallest) {
        cmsmain::ShowMessage(this, siLang1("IDS_5"), siLang1("IDS_11"));
    } else if (name.empty()) {
        cmsmain::ShowMessage(this, siLang1("IDS_6"), siLang1("IDS_11"));
    } else if (name != m_StartName && !m_Graph->IsChildNameUnique(m_ParentNode, name.c_str())) {
        cmsmain::ShowMessage(this, siLang1("IDS_8"), siLang1("IDS_7"));
    } else {
        accept();
    }
}

void TFORM_LoadPictureDialog::Button2Click() { reject(); }
