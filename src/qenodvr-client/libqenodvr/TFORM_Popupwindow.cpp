/*
 * Builds a borderless box from a black outer widget and a silver panel that carries the icon and
 * the labels. The caller sets the texts, shows the box with ShowCentred and switches CloseAllowed
 * around its work. Closing the box goes through closeEvent to FormCloseQuery, which calls
 * OnTerminate while CloseAllowed is false.
 */
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QStyle>

#include <mutex>

#include "controls/Dialogs.h"

namespace {

void RegisterPopupTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_Popupwindow", {{"Caption", "Message"},
                                                      {"LABEL_Title", "Remote Setup"},
                                                      {"LABEL_Wait", "Please Wait.."},
                                                      {"LABEL_Message", "Connecting"}});
    });
}

QLabel* MakeLabel(QWidget* parent, const char* name, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

}  // namespace

TFORM_Popupwindow::TFORM_Popupwindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint), OnTerminate(cmsmain::RequestTerminate) {
    RegisterPopupTexts();
    setObjectName("TFORM_Popupwindow");
    setFixedSize(300, 120);
    // The black edge of the borderless box.
    setAutoFillBackground(true);
    QPalette edge = palette();
    edge.setColor(QPalette::Window, Qt::black);
    setPalette(edge);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    QPalette silver = Panel1->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    silver.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(silver);
    // One pixel in from each side, 298 x 118 in all, so the black of the outer widget shows as the
    // edge.
    Panel1->setGeometry(1, 1, width() - 2, height() - 2);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    Image1->setGeometry(12, 12, 32, 32);
    LABEL_Title = MakeLabel(Panel1, "LABEL_Title", true);
    LABEL_Title->setGeometry(56, 12, 230, 18);
    LABEL_Version = MakeLabel(Panel1, "LABEL_Version", false);
    LABEL_Version->setGeometry(56, 30, 230, 16);
    // Hidden and without text here; SetLanguage does not touch it either.
    LABEL_Version->hide();
    LABEL_Wait = MakeLabel(Panel1, "LABEL_Wait", true);
    LABEL_Wait->setGeometry(56, 48, 230, 18);
    LABEL_Message = MakeLabel(Panel1, "LABEL_Message", false);
    LABEL_Message->setAlignment(Qt::AlignCenter);
    LABEL_Message->setGeometry(4, Panel1->height() - 28, Panel1->width() - 8, 20);
    // Needs all the labels to exist, since it writes to them.
    SetLanguage(platform::kLanguageEnglish);
}

TFORM_Popupwindow::~TFORM_Popupwindow() = default;

void TFORM_Popupwindow::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Caption"));
    LABEL_Title->setText(siLang1.q("LABEL_Title"));
    LABEL_Wait->setText(siLang1.q("LABEL_Wait"));
    // This replaces a line the caller has put into the label, so the language must be set before
    // that line.
    LABEL_Message->setText(siLang1.q("LABEL_Message"));
}

void TFORM_Popupwindow::ShowCentred(const QRect& area) {
    QRect over = area;
    // The default QRect is invalid and selects the parent's screen, or the primary one without a
    // parent.
    if (!over.isValid()) {
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) over = screen->geometry();
    }
    // move takes screen coordinates for a window, so `area` must be in them too. On a 1920 x 1080
    // screen the centre is (959, 539) and the box goes to (809, 479). Without a valid area it
    // stays where it was.
    if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

bool TFORM_Popupwindow::FormCloseQuery() {
    // OnTerminate may be empty; calling an empty std::function would throw, so then the box just
    // closes.
    if (!CloseAllowed && OnTerminate) OnTerminate();
    return true;
}

void TFORM_Popupwindow::closeEvent(QCloseEvent* event) {
    // The answer is not needed, as it is true in either case and the event is accepted.
    FormCloseQuery();
    event->accept();
}
