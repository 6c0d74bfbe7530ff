#pragma once

#include <QLineEdit>

// The number boxes of the rule pages: a line edit that keeps digits only,
// shows the number they hold, takes its minimum when emptied and its
// maximum when typed past it. A spin box would refuse a key such as the "a"
// of "1a2" instead of dropping it. GUI thread only.
class NumberBox : public QLineEdit {
    Q_OBJECT

public:
    NumberBox(int min, int max, QWidget* parent = nullptr);

    // The number shown, kept within the limits.
    int Value() const;
    void SetValue(int value);
    // Resets the minimum; the value stays.
    void SetMinimum(int min) { min_ = min; }
    int Minimum() const { return min_; }
    int Maximum() const { return max_; }

signals:
    // After the text was typed and filtered.
    void Changed();

private:
    void Filter();

    int min_;
    int max_;
    bool filtering_ = false;
};
