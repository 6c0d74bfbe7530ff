#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QWidget;

// What a program shows, written for tests that drive the real program only
// through X input: with VELMORA_UI_DUMP=<file> in its environment the
// program rewrites that file a few times a second with every visible widget
// (object name, class, window, global rectangle on the X screen, text and
// the width it takes, enabled and checked state) and the visible items of
// its lists, tables and trees, the tabs of tab bars and the entries of
// menus. Without the variable nothing is installed and nothing is written.
// GUI thread only.
namespace controls {

// Installs the writer when the variable is set; call once the application
// object exists.
void InstallUiDump();

// The dump's text of the widgets shown now; one line per widget or item,
// fields separated by tabs (see UiDump.cpp for the fields).
QString DumpVisibleWidgets();

// A widget that paints parts an operator clicks (a calendar's days, a
// strip's minutes) names them for the dump: a name and a rectangle in the
// widget's own coordinates for each part shown.
class UiDumpParts {
public:
    virtual ~UiDumpParts() = default;
    virtual std::vector<std::pair<QString, QRect>> DumpParts() const = 0;
};

}  // namespace controls
