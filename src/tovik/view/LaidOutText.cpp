/*
 * Shapes a line of text once in Set, which must run before Draw, and replays the stored layout at
 * each Draw.
 */
#include "tovik/view/LaidOutText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointF>
#include <QTextLine>

namespace tovik::view {

void LaidOutText::Set(const QString& text, const QFont& font) {
    if (laidOut_ && text == text_ && font == font_) return;
    text_ = text;
    font_ = font;
    layout_.setText(text);
    layout_.setFont(font);
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    layout_.endLayout();
    const QFontMetrics fm(font);
    // With a font ascent of 12 and a line ascent of 11.6 the shift is 0.4, which puts the baseline
    // at exactly y + 12.
    baselineShift_ = fm.ascent() - (line.isValid() ? line.ascent() : 0);
    width_ = fm.horizontalAdvance(text);
    height_ = fm.height();
    laidOut_ = true;
}

void LaidOutText::Draw(QPainter& p, int x, int y, const QColor& color) const {
    if (!laidOut_ || text_.isEmpty()) return;
    p.setPen(color);
    layout_.draw(&p, QPointF(x, y + baselineShift_));
}

}  // namespace tovik::view
