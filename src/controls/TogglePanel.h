#pragma once

#include "controls/ControlEvents.h"

#include <QLabel>

namespace controls {

// A panel used as an on/off cell (a camera, a DI, a share's channel): its
// `Tag` is the mark, 1 on and 0 off. A selected panel shows a lowered bevel
// and a bold caption, an unselected one a raised bevel and a regular
// caption. A left click inside runs `OnClick`; without a handler of its own
// the panel inverts its mark. Code that sets a panel goes through Set, so the
// form's click handler (and whatever it links to the panel) runs as for a
// click. A disabled panel never counts as selected, whatever its mark.
// GUI thread only.
class TogglePanel : public QLabel {
    Q_OBJECT

public:
    explicit TogglePanel(const QString& caption = {}, QWidget* parent = nullptr);

    // The mark; changing it directly leaves the look until ShowMark.
    int Tag = 0;

    // Replaces the panel's own reaction to a click; the sender is the panel.
    NotifyEvent OnClick;

    // Selected: marked and enabled by itself (a panel greyed because its
    // page is greyed still counts).
    bool IsSelected() const;

    // Inverts the mark and shows it: what a click handler does first.
    void Invert();

    // Gives the panel the opposite of the wanted mark and runs its click
    // handler, which inverts it back.
    void Set(bool selected);

    // Runs the click handler as a click would.
    void Click();

    // Shows the mark: bevel and caption weight.
    void ShowMark();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace controls
