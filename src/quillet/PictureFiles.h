#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

// The picture files a map can take, and the bytes the e-map keeps: always a
// whole JPEG file.
namespace quillet {

enum class PictureKind { kJpeg, kBitmap, kOther };

// By the extension, in any case: ".jpg" and ".jpeg" JPEG, ".bmp" bitmap.
PictureKind KindOfFile(const std::filesystem::path& file);

// Reads the file as its extension says (a ".jpg" holding a PNG does not
// decode); nullopt with the reason for anything else.
std::optional<QImage> ReadPictureFile(const std::filesystem::path& file, std::string* problem);

// The bytes a map stores for a picture file: a bitmap compressed as JPEG at
// quality 100, a JPEG file's own bytes; nullopt with the reason when the
// file cannot be read or does not decode.
std::optional<std::vector<unsigned char>> MapPictureBytes(const std::filesystem::path& file, std::string* problem);

}  // namespace quillet
