#pragma once

// The geometry of the line-crossing filter: which side of a line a point
// lies on, whether a centre moved across it, whether it touches a box.

#include "dorvex/image-op/filter_analysis.h"
#include "dorvex/image-op/iop_picture.h"

namespace dorvex::iop {

// (y2 - y1)(px - x1) - (x2 - x1)(py - y1).
long long LineSide(const iop_line_t& line, iop_point_t p);

// Direction 0: from side >= 0 to side < 0; direction 1: from <= 0 to > 0.
bool MovedAcross(const iop_line_t& line, iop_point_t before, iop_point_t after);

// An end point lies in the box, edges included, or the line properly
// crosses one of the box's edges (touching or collinear does not count).
bool LineTouchesBox(const iop_line_t& line, const iop_box_t& box);

}  // namespace dorvex::iop
