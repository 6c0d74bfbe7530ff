/*
 * Loads a picture file in one path shared by both public readers: the extension picks the kind,
 * the bytes are read up to the e-map's size limit, and the image is decoded from them.
 * ReadPictureFile hands out the image, MapPictureBytes the JPEG bytes to store. A failure at any
 * step gives nullopt and, when the caller passed a problem string, the reason in it.
 */
#include "quillet/PictureFiles.h"

#include <QBuffer>

#include <algorithm>
#include <cctype>

#include "libcms/emap/EmapFile.h"
#include "platform/AtomicFile.h"

namespace quillet {

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<std::string> FileBytes(const std::filesystem::path& file, std::string* problem) {
    std::string why;
    // A picture the e-map could not keep is not worth reading.
    std::optional<std::string> bytes = platform::ReadFileBytes(file, emap::kMaxPictureBytes, &why);
    if (!bytes && problem) *problem = file.string() + ": " + why;
    return bytes;
}

std::optional<QImage> Decode(const std::string& bytes, PictureKind kind, const std::filesystem::path& file,
                             std::string* problem) {
    QImage picture;
    const char* format = kind == PictureKind::kJpeg ? "JPEG" : "BMP";
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), format)) {
        if (problem) *problem = file.string() + " is not a " + (kind == PictureKind::kJpeg ? "JPEG" : "bitmap") + " picture";
        return std::nullopt;
    }
    return picture;
}

// A picture file's bytes and what they decode to, by its extension.
struct Loaded {
    PictureKind kind;
    // Kept beside the image because a JPEG is stored from these bytes, while a bitmap is encoded
    // from the decoded image.
    std::string bytes;
    QImage picture;
};

std::optional<Loaded> Load(const std::filesystem::path& file, std::string* problem) {
    // The kind is settled before any reading, so a file with an unknown extension is refused
    // without being opened.
    const PictureKind kind = KindOfFile(file);
    if (kind == PictureKind::kOther) {
        if (problem) *problem = "Unknown picture file extension (" + file.extension().string() + ")";
        return std::nullopt;
    }
    std::optional<std::string> bytes = FileBytes(file, problem);
    if (!bytes) return std::nullopt;
    std::optional<QImage> picture = Decode(*bytes, kind, file, problem);
    if (!picture) return std::nullopt;
    return Loaded{kind, std::move(*bytes), std::move(*picture)};
}

}  // namespace

PictureKind KindOfFile(const std::filesystem::path& file) {
    // The extension keeps its dot, so "MAP.JPG" compares as ".jpg"; a name without an extension
    // gives an empty text and ends as kOther.
    const std::string ext = Lower(file.extension().string());
    if (ext == ".jpg" || ext == ".jpeg") return PictureKind::kJpeg;
    if (ext == ".bmp") return PictureKind::kBitmap;
    return PictureKind::kOther;
}

std::optional<QImage> ReadPictureFile(const std::filesystem::path& file, std::string* problem) {
    std::optional<Loaded> loaded = Load(file, problem);
    if (!loaded) return std::nullopt;
    return loaded->picture;
}

std::optional<std::vector<unsigned char>> MapPictureBytes(const std::filesystem::path& file, std::string* problem) {
    std::optional<Loaded> loaded = Load(file, problem);
    if (!loaded) return std::nullopt;
    // The original bytes are passed on to avoid the loss of a second compression. Load has decoded
    // them by now, so a damaged file that does not decode never gets here.
    if (loaded->kind == PictureKind::kJpeg) return std::vector<unsigned char>(loaded->bytes.begin(), loaded->bytes.end());
    QByteArray jpeg;
    // The buffer writes into jpeg without owning it, so jpeg is declared first and outlives it.
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!loaded->picture.save(&buffer, "JPEG", 100)) {
        if (problem) *problem = file.string() + " cannot be compressed as JPEG";
        return std::nullopt;
    }
    return std::vector<unsigned char>(jpeg.begin(), jpeg.end());
}

}  // namespace quillet
