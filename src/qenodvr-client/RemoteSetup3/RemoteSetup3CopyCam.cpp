/*
 * Shows sixteen numbered camera panels in four rows and keeps linked panels in step. A click
 * inverts its panel; the product name then decides whether the rest of the row, one partner panel
 * or nothing else takes the same state. The caller sets m_product and m_cameras, marks the source
 * and blanks panels without a camera before showing the dialog, then asks Chosen about each
 * number. Panel numbers count from 1, while the PANEL array counts from 0.
 */
#include "qenodvr-client/RemoteSetup3/RemoteSetup3CopyCam.h"

#include <QShowEvent>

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
    // Partners are mutual. Up to 8 cameras, 2 pairs with 6, and numbers above 8 have no partner.
    // With more cameras the outer rows pair up, as 1 with 13, and so do the inner ones, as 5 with
    // 9.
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
    : CopyCamDialog(owner,
                    Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                        Qt::WindowCloseButtonHint,
                    formClass, 370) {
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
    AddButtons();
}

RemoteSetup3CopyCam::~RemoteSetup3CopyCam() = default;

void RemoteSetup3CopyCam::showEvent(QShowEvent* event) {
    // Centres the dialog on the main window at the first show only, so a place the operator moved
    // it to survives later shows. Spontaneous events come from the window system and don't count.
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        if (QWidget* main = CopyCam3MainWindow(parentWidget()); main && main != this)
            move(main->geometry().center() - rect().center());
    }
    QDialog::showEvent(event);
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
    // ControlCamera switches linked panels through this same method. While linking_ is set such a
    // call only inverts its panel, which stops linked panels from switching each other endlessly.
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
        // Only panels that differ are inverted, so the clicked one, already in the wanted state,
        // is left alone.
        if ((panel->Tag == 1) != on) PANEL_1Click(panel);
    };
    if (CopyCam3RowLinked(m_product)) {
        // Integer division finds the row's first number: 7 gives 6 / 4 * 4 + 1 = 5, so panels 5 to
        // 8 follow.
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
