/*
 * Keeps the assigned picture and a cache built from it; painting reads the cache alone, so what a
 * form writes through Pixels shows after Draw, while Picture still returns the assigned image.
 */
#include "controls/TImagePlus.h"

#include <QPainter>

TImagePlus::TImagePlus(QWidget* owner) : controls::PicturePanel(owner, EmptyAutoSize::KeepSize) {
    OnResize = [this](QObject* sender) { FResize(sender); };
    OnMouseLeave = [this](QObject* sender) { FMouseLeave(sender); };
}

TImagePlus::~TImagePlus() = default;

void TImagePlus::SetNormalImage(const QImage& picture) {
    picture_ = picture;
    OnChangeBtn();
}

void TImagePlus::OnChangeBtn() {
    cache_ = BuildCache(picture_);
    Draw();
}

QImage& TImagePlus::Pixels() { return cache_; }

void TImagePlus::FResize(QObject*) { Draw(); }

void TImagePlus::FMouseLeave(QObject*) { Draw(); }

void TImagePlus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintCache(painter, &cache_, Stretch());
}
