#pragma once

// Finds the texts a window cuts: every shown label, button, header section
// and combo box item whose text, measured with QFontMetrics in the widget's
// own font, is wider than the room the style draws it in, or runs past what
// the widget's parents leave visible of it.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

class QWidget;

namespace velmora::test {

struct ClippedText {
    QString form;    // the window's object name, and the page shown
    QString widget;  // object names from the window down, "?" for unnamed ones
    QString kind;    // "label", "button", "header", "combo item"
    QString text;
    int needed = 0;  // pixels the text takes
    int room = 0;    // pixels it is given
};

// The cut texts of the window as it is shown now; `checked` (when given)
// counts the texts looked at.
std::vector<ClippedText> FindClippedTexts(QWidget* window, int* checked = nullptr);

// The same on every page: the window as opened, then each page of every tab
// widget and stacked widget in turn (the others left at their first page).
std::vector<ClippedText> FindClippedTextsOnEveryPage(QWidget* window, int* checked = nullptr);

// One line per cut text: form, widget, kind, text, needed and given pixels.
std::string Describe(const std::vector<ClippedText>& clipped);

// Objects a form needs, released last made first (the form, made last,
// goes first).
struct FormBag {
    std::vector<std::shared_ptr<void>> items;
    ~FormBag() {
        while (!items.empty()) items.pop_back();
    }
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        auto item = std::make_shared<T>(std::forward<Args>(args)...);
        items.push_back(item);
        return item.get();
    }
    template <typename T>
    T* Keep(std::unique_ptr<T> item) {
        T* raw = item.get();
        items.push_back(std::shared_ptr<T>(std::move(item)));
        return raw;
    }
};

// A form or dialog as a program opens it: `open` makes it with what it needs
// (kept in the bag), shows it and lists it with any window it opened itself
// that the walk should check too.
using OpenedWindows = std::vector<QWidget*>;
struct FormOpener {
    const char* name;
    std::function<OpenedWindows(FormBag&)> open;
    // Every text of the form is a picture (skin buttons): it shows none to
    // check.
    bool pictureTextsOnly = false;
};

// Shows the window and lets it settle; the window, for an opener's answer.
OpenedWindows Shown(QWidget* window);

// Opens every form of the table in turn at the screen's size, walks its
// pages and closes it. Every dialog a form runs through the program's
// dialog hook while it opens is shown, walked and closed unanswered (a
// fixture that installs its own hook takes them).
struct FormsWalked {
    std::vector<ClippedText> clipped;
    // Per opener, the texts looked at: none means the form showed nothing
    // and the walk proves nothing about it.
    std::vector<std::pair<std::string, int>> checked;
};
FormsWalked WalkForms(const std::vector<FormOpener>& openers);

}  // namespace velmora::test
