#pragma once

#include "qenodvr-client/libqenodvr/GridInputFilter.h"

class QEvent;

// The Qt side of the grid's input filter: which input of GridInputFilter.h
// an event of the grid's widget is, and the mouse keys it carries.
namespace qenodvr {

GridInput GridInputOf(const QEvent* event);
// The mouse keys held, as the window system reports them with a press; 0
// for anything else.
unsigned MouseKeysOf(const QEvent* event);

}  // namespace qenodvr
