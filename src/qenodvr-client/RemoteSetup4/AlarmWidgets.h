#pragma once

// Small makers of the named controls the alarm dialogs and frames lay out
// by hand. Labels show DVR texts as plain text; lists are drop-down lists
// with the input method off. GUI thread only.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

namespace remotesetup4::alarmui {

inline QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 0, int h = 0) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    if (w > 0)
        label->setGeometry(x, y, w, h > 0 ? h : 17);
    else {
        label->move(x, y);
        label->adjustSize();
    }
    return label;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 75,
                           int h = 25) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, h);
    return button;
}

inline QComboBox* List(QWidget* parent, const char* name, int x, int y, int w = 100) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setGeometry(x, y, w, 21);
    return box;
}

inline QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, 21);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

inline QFrame* Bevel(QWidget* parent, int x, int y, int w) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(x, y, w, 2);
    return line;
}

// Fills a list with `items` and selects `index`, or nothing when `index`
// names no item, without raising its change handler.
inline void Fill(QComboBox* box, const QStringList& items, int index) {
    const bool blocked = box->blockSignals(true);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index >= 0 && index < items.size() ? index : -1);
    box->blockSignals(blocked);
}

}  // namespace remotesetup4::alarmui
