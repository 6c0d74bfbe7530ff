#pragma once

#include <QObject>

#include <functional>

class QTableView;

// How the event lists of the alarm popup and the log window take the mouse:
// the wheel moves the selection one row a notch instead of scrolling, the
// middle button alone does nothing, and, for the popup, the list keeps the
// look of its selection when it loses the focus. Installed on the list's
// viewport and the list itself; everything else passes. GUI thread only.
namespace cmsmain {

// The columns of an event list (EventRowModel): the time as wide as any
// time, the type as wide as its texts, and the message taking the rest of
// the list, so no column runs past its edge; the spare column hidden.
void SizeEventColumns(QTableView* grid);

class EventGridFilter : public QObject {
public:
    // `move` gets +1 for the next row and -1 for the previous one.
    EventGridFilter(QObject* parent, bool keepFocusLook, std::function<void(int step)> move);

    // Rows to move for a wheel turn of `delta` (eighths of a degree, one
    // notch is 120; positive away from the user), with what was left over
    // from finer turns before in `rest`: +1 a row down per notch towards
    // the user, -1 up per notch away from them.
    static int WheelSteps(int delta, int& rest);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keepFocusLook_;
    std::function<void(int)> move_;
    int wheelRest_ = 0;
};

}  // namespace cmsmain
