#include "controls/TImagePlus.h"

#include <QPainter>

TImagePlus::TImagePlus(QWidget* owner) : controls::PicturePanel(owner) {
    OnResize = [this](QObject* sender) { FResize(sender); };
    OnMouseLeave = [this](QObject* sender) { FMouseLeave(sender); };
}

TImagePlus::~TImagePlus() = default;

void TImagePlus::SetAutoSize(bool value) {
    autoSize_ = value;
    if (!value) return;
    if (!picture_.isNull()) resize(picture_.size());
    if (stretch_) {
        stretch_ = false;
        Draw();
    }
}

void TImagePlus::SetStretch(bool value) {
    if (stretch_ == value) return;
    stretch_ = value;
    Draw();
}

void TImagePlus::SetNormalImage(const QImage& picture) {
    picture_ = picture;
    OnChangeBtn();
}

void TImagePlus::OnChangeBtn() {
    cache_ = BuildCache(picture_);
    Draw();
}

QImage& TImagePlus::Pixels() { return cache_; }

void TImagePlus::Draw() {
    if (autoSize_ && !picture_.isNull()) {
        if (size() != picture_.size()) resize(picture_.size());
        if (stretch_) {
            stretch_ = false;
            Draw();
            return;
        }
    }
    if (isVisible()) repaint();
}

void TImagePlus::FResize(QObject*) { Draw(); }

void TImagePlus::FMouseLeave(QObject*) { Draw(); }

void TImagePlus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCache(painter, &cache_, stretch_);
}
