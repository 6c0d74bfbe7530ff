/*
 * Shows one of three pictures according to an ImageBtnState and the latched down_ flag. The
 * constructor fills the inherited handler members with lambdas that feed events to the state and
 * call Draw; the repaint reaches paintEvent, which asks Look for the picture and paints its cache.
 * Moves and leaving are handled in the event overrides, which work even when a form has replaced
 * the handlers.
 */
#include "controls/TImageBtn.h"

#include <QPainter>

using controls::ButtonLook;
using controls::ButtonStep;

TImageBtn::TImageBtn(QWidget* owner) : controls::PicturePanel(owner, EmptyAutoSize::SizeToNothing) {
    // Moves without a held button drive the hover look.
    setMouseTracking(true);
    OnResize = [this](QObject* sender) { FResize(sender); };
    OnMouseDown = [this](QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x, int y) {
        FMouseDown(sender, button, shift, x, y);
    };
    OnMouseUp = [this](QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x, int y) {
        FMouseUp(sender, button, shift, x, y);
    };
    OnMouseLeave = [this](QObject* sender) { FMouseLeave(sender); };
}

TImageBtn::~TImageBtn() = default;

void TImageBtn::SetDown(bool value) {
    down_ = value;
    Draw();
}

void TImageBtn::SetNormalImage(const QImage& picture) {
    pictures_[kNormal] = picture;
    OnChangePicture(kNormal);
    // A null picture shrinks the button to 0 x 0 here, which Draw leaves undone for an empty main
    // picture.
    if (AutoSize()) resize(pictures_[kNormal].size());
}

void TImageBtn::SetOverImage(const QImage& picture) {
    pictures_[kOver] = picture;
    OnChangePicture(kOver);
}

void TImageBtn::SetDownImage(const QImage& picture) {
    pictures_[kDown] = picture;
    OnChangePicture(kDown);
}

void TImageBtn::OnChangePicture(int which) {
    caches_[which] = BuildCache(pictures_[which]);
    // lastShown_ must not name an empty cache, as paintEvent falls back on it; -1 means background
    // only.
    if (caches_[which].isNull() && lastShown_ == which) lastShown_ = -1;
    Draw();
}

void TImageBtn::FMouseLeave(QObject*) {
    state_.Leave();
    Draw();
}

void TImageBtn::FMouseDown(QObject*, controls::MouseButton, controls::ShiftState, int, int) {
    if (state_.ButtonDown().draw) Draw();
}

void TImageBtn::FMouseUp(QObject*, controls::MouseButton, controls::ShiftState, int, int) {
    // The state is Up even with the pointer still inside, so the next move brings the hover look
    // back and arms the leave notice again.
    state_.ButtonUp();
    Draw();
}

void TImageBtn::FResize(QObject*) { Draw(); }

void TImageBtn::paintEvent(QPaintEvent*) {
    int which = kNormal;
    switch (controls::ImageBtnState::Look(state_.State(), down_)) {
    case ButtonLook::Normal: which = kNormal; break;
    case ButtonLook::Over: which = kOver; break;
    case ButtonLook::Down: which = kDown; break;
    }
    // With only the normal picture loaded, hovering finds the over cache null and keeps painting
    // the normal one.
    if (caches_[which].isNull()) which = lastShown_;
    else lastShown_ = which;
    QPainter painter(this);
    PaintCache(painter, which < 0 ? nullptr : &caches_[which], Stretch());
}

void TImageBtn::mouseMoveEvent(QMouseEvent* event) {
    const ButtonStep step = state_.MouseMove();
    // Armed only on the change to hovering, so a pointer that leaves without such a move raises no
    // OnMouseLeave.
    if (step.trackLeave) leaveArmed_ = true;
    if (step.draw) Draw();
    // Raised for each move, even one that changes no state, and last, so no member is used after
    // the form's handler.
    RaiseMouseMove(*event, controls::KeyFlagsShiftState(*event));
}

void TImageBtn::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!leaveArmed_) return;
    // Disarmed before the handler runs, making the notice one-shot.
    leaveArmed_ = false;
    const controls::NotifyEvent handler = OnMouseLeave;
    if (handler) handler(this);
}
