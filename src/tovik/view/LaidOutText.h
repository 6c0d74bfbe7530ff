#pragma once

// A line of text that the views draw again on every frame (event marks,
// counts, labels): shaped once and kept until its text or font changes,
// and drawn exactly as QPainter::drawText draws it. GUI thread only.

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;

namespace tovik::view {

class LaidOutText {
public:
    LaidOutText() = default;
    // A copy is a fresh cache: it lays its text out on first use.
    LaidOutText(const LaidOutText&) {}
    LaidOutText& operator=(const LaidOutText&) {
        laidOut_ = false;
        return *this;
    }

    // Lays the text out in this font unless it already is.
    void Set(const QString& text, const QFont& font);
    // Draws it in `color` with the top of its character cell at (x, y).
    void Draw(QPainter& p, int x, int y, const QColor& color) const;
    // Its advance and its font's line height, in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    QString text_;
    QFont font_;
    QTextLayout layout_;
    bool laidOut_ = false;
    int width_ = 0;
    int height_ = 0;
    // drawText callers put the baseline at the font's rounded ascent; the
    // layout's own ascent is exact.
    qreal baselineShift_ = 0;
};

}  // namespace tovik::view
