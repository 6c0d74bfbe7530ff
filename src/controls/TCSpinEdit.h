#pragma once

#include <QLineEdit>

class QToolButton;

#include <functional>

// The forms' whole-number edit: a line edit that takes any text while it is
// typed (a form's own filter decides what becomes of it), steps with its
// arrow buttons, the Up and Down keys and the mouse wheel, and brings a value outside
// MinValue..MaxValue into that range when it loses the focus. Value reads
// the text as a number within the range (MinValue for a text that is none).
// GUI thread only.
class TCSpinEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCSpinEdit(QWidget* owner = nullptr);

    int Tag = 0;
    int MinValue = 0;
    int MaxValue = 100;
    int Increment = 1;

    // Raised on every change of the text, typed or set.
    std::function<void(QObject* sender)> OnChange;

    int Value() const;
    void SetValue(int value);

    // The arrows at the right edge.
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int Clamp(long long value) const;
    void Step(long long steps);

    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};
