#pragma once

// Pixel copies of the live path: a picture into a view's own 32-bit bitmap,
// 1:1 or a part of it stretched over the whole bitmap with nearest-neighbour
// sampling. No allocation once the bitmap has its size.

#include "tovik/typelib/StreamTypes.h"
#include "tovik/view/ScreenLayout.h"

#include <QImage>

#include <string>
#include <vector>

namespace tovik::view {

// Largest picture side a view accepts; anything larger is not a camera
// picture and would only cost memory.
constexpr int kMaxPictureSide = 4096;

// True when the record describes pixels that can be taken safely: a
// positive size within bounds that the image really has.
bool IsUsablePicture(const DEVICE_IMAGE& image);

// A black Format_RGB32 bitmap of w x h.
QImage BlankPicture(int w, int h);

// Copies src into the top-left of dst (Format_RGB32); sizes may differ, the
// overlap is copied.
void CopyPicture(const QImage& src, QImage& dst);

// Stretches the part `source` of src over the whole of dst (Format_RGB32).
// `source` must lie inside src.
void StretchPicture(const QImage& src, const PixelRect& source, QImage& dst);

// The picture (Format_RGB32) as 24-bit BGR, rows top-down and packed to
// width x 3 bytes, as the AVI writer takes frames; `out` is resized and
// reused.
void PackBgr24(const QImage& src, std::vector<unsigned char>& out);

// Saves the picture in Qt's format `kind` ("JPG", "PNG") whole or not at
// all: the file takes the path only once written (platform::OutputFile), so
// a failed save leaves a file of that name as it was.
bool SavePictureFile(const QImage& picture, const std::string& path, const char* kind);

}  // namespace tovik::view
