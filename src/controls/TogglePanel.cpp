/*
 * Keeps the on/off mark in Tag and derives the look from it in ShowMark; mouse clicks and Set both
 * end in Click, which leaves inverting to OnClick when one is assigned.
 */
#include "controls/TogglePanel.h"

#include <QMouseEvent>

namespace controls {

TogglePanel::TogglePanel(const QString& caption, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setText(caption);
    ShowMark();
}

bool TogglePanel::IsSelected() const {
    // The panel's own flag, not isEnabled(): a page greyed while it loads
    // must not make its cells read as cleared.
    return Tag == 1 && !testAttribute(Qt::WA_ForceDisabled);
}

void TogglePanel::Invert() {
    Tag = Tag == 1 ? 0 : 1;
    ShowMark();
}

void TogglePanel::Set(bool selected) {
    // For Set(true) Tag becomes 0 and the inversion makes it 1; an OnClick that does not call
    // Invert leaves the panel at the opposite mark.
    Tag = selected ? 0 : 1;
    Click();
}

void TogglePanel::Click() {
    if (OnClick) {
        OnClick(this);
    } else {
        Invert();
    }
}

void TogglePanel::ShowMark() {
    const bool on = Tag == 1;
    setFrameStyle(QFrame::Panel | (on ? QFrame::Sunken : QFrame::Raised));
    setLineWidth(on ? 2 : 1);
    QFont bold = font();
    bold.setBold(on);
    setFont(bold);
}

void TogglePanel::mousePressEvent(QMouseEvent* event) {
    // Pressing another button in between clears the flag, so the left release that follows is no
    // click.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TogglePanel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) Click();
}

}  // namespace controls
