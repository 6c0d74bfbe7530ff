/*
 * Draws two stacked arrows and turns presses on them into steps of a bounded position. A left
 * press records the arrow in held_, steps at once and starts the timer, whose timeouts step again
 * until a release or hiding clears held_. Steps go through Step, where the form's handlers can
 * refuse the move or even delete the widget, so a guarded pointer is checked before members are
 * used again.
 */
#include "controls/UpDown.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace controls {
namespace {

// A held arrow starts repeating after the first delay, then steps at the
// second, as the desktop's own arrows do.
constexpr int kUpDownFirstRepeatMs = 400;
constexpr int kUpDownRepeatMs = 80;

// The label of the up-down's own window: a dialog parented to a form has
// labels of its own and must not be searched from the form, nor the reverse.
QLabel* UpDownLabelIn(QWidget* widget, const QString& name) {
    // Depth first; a match of the name that is no QLabel does not end the search, its children are
    // searched too.
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow()) continue;
        if (w->objectName() == name) {
            if (auto* label = qobject_cast<QLabel*>(w)) return label;
        }
        if (QLabel* found = UpDownLabelIn(w, name)) return found;
    }
    return nullptr;
}

}  // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent), repeat_(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    repeat_->setSingleShot(false);
    connect(repeat_, &QTimer::timeout, this, [this] {
        // The timer is started with 400 ms, so the first timeout switches it to the shorter
        // repeat.
        repeat_->setInterval(kUpDownRepeatMs);
        if (held_ != 0) Step(held_);
    });
}

void UpDown::SetRange(int min, int max) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
    update();
}

// No repaint is requested because paintEvent draws only the arrows, not the position.
void UpDown::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
}

void UpDown::Step(int direction) {
    // Widened to long long so the sum cannot overflow int before it is compared. With 0..100,
    // Increment 30 and position 90, a step up wants 120 and gives 0 with Wrap, 100 without.
    const long long wanted = static_cast<long long>(position_) + static_cast<long long>(direction) * Increment;
    int next = position_;
    if (wanted > max_) {
        next = Wrap ? min_ : max_;
    } else if (wanted < min_) {
        next = Wrap ? max_ : min_;
    } else {
        next = static_cast<int>(wanted);
    }
    // At an end without Wrap nothing changes, so neither OnChanging nor OnClick is raised.
    if (next == position_) return;
    QPointer<UpDown> alive(this);
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!alive || !allow) return;
    position_ = next;
    if (OnClick) OnClick(this);
}

QRect UpDown::UpArrowRect() const { return QRect(0, 0, width(), height() / 2); }

// Takes the odd pixel: at height 21 the up arrow gets rows 0 to 9 and this one 10 to 20.
QRect UpDown::DownArrowRect() const { return QRect(0, height() / 2, width(), height() - height() / 2); }

void UpDown::ShowPositionInLabel(QObject* sender) {
    auto* updown = qobject_cast<UpDown*>(sender);
    if (updown == nullptr) return;
    const QStringList parts = updown->objectName().split(QLatin1Char('_'));
    if (parts.size() < 2 || parts.at(1).isEmpty()) return;
    QLabel* label = UpDownLabelIn(updown->window(), QStringLiteral("LABEL_") + parts.at(1));
    if (label != nullptr) label->setText(QString::number(updown->Position()));
}

void UpDown::MirrorPositionInLabel() {
    // Replaces whatever was bound to these three events. The handler leaves `allow` alone, so no
    // step is refused, and OnClick stays free for the form.
    OnChanging = [](QObject* sender, bool&) { ShowPositionInLabel(sender); };
    OnMouseDown = [](QObject* sender, MouseButton, ShiftState, int, int) { ShowPositionInLabel(sender); };
    OnMouseUp = OnMouseDown;
}

QSize UpDown::sizeHint() const { return QSize(17, 21); }

void UpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const struct {
        QRect rect;
        int direction;
        QStyle::PrimitiveElement arrow;
    } halves[] = {{UpArrowRect(), +1, QStyle::PE_IndicatorArrowUp},
                  {DownArrowRect(), -1, QStyle::PE_IndicatorArrowDown}};
    for (const auto& half : halves) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = half.rect;
        button.state |= held_ == half.direction ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = half.rect.adjusted(3, 2, -3, -2);
        style()->drawPrimitive(half.arrow, &arrow, &painter, this);
    }
}

void UpDown::RaiseMouse(const MouseEvent& handler, QMouseEvent* event) {
    MouseButton button;
    if (!handler || !ToMouseButton(event->button(), &button)) return;
    const QPoint at = event->position().toPoint();
    handler(this, button, ShiftStateOf(*event), at.x(), at.y());
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    QPointer<UpDown> alive(this);
    RaiseMouse(OnMouseDown, event);
    if (!alive || event->button() != Qt::LeftButton) return;
    // A press outside the upper half counts as the down arrow.
    held_ = UpArrowRect().contains(event->position().toPoint()) ? +1 : -1;
    update();
    Step(held_);
    if (!alive) return;
    repeat_->start(kUpDownFirstRepeatMs);
}

void UpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        held_ = 0;
        repeat_->stop();
        update();
    }
    // Last, and after held_ is cleared, because the handler may delete the widget.
    RaiseMouse(OnMouseUp, event);
}

void UpDown::hideEvent(QHideEvent* event) {
    // A release that comes to a hidden widget never arrives here.
    held_ = 0;
    repeat_->stop();
    QWidget::hideEvent(event);
}

}  // namespace controls
