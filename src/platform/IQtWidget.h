#pragma once

#include "platform/ComBase.h"

class QWidget;

// How a container reaches the widget of a control it created by class
// identifier: the control's object answers QueryInterface for this. The
// widget is made on the thread that created the control (the GUI thread) and
// belongs to the control's object, which deletes it when it goes. A container
// places it into its own windows; since a parent deletes its children, a
// control keeps its widget in a QPointer and copes with it being gone.
struct IQtWidget : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{516387A5-A150-4BA6-A27D-0B822E6EE0D1}");
    virtual QWidget* widget() = 0;
};
