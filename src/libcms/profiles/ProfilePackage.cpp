/*
 * Turns a profile folder into one package and a package back into files. ExportProfile gathers the
 * records in memory through PackRecord, with server.xml resealed on the way, and touches the
 * target path only in its last step. In the other direction ParsePackage splits the bytes into
 * records without writing anything, and UnpackProfile then writes those whose names are in
 * kPackageFiles. The functions share no state; the record layout is what ties them together.
 */
#include "libcms/profiles/ProfilePackage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/PackagedServerXml.h"
#include "libcms/perf/PerfCounters.h"
#include "libcms/profiles/ProfilesLog.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace cms {

namespace {

constexpr std::size_t kLengthOffset = 2 * kPackageTextBytes;
// The record length is a signed 32-bit number.
constexpr std::size_t kMaxFileBytes = static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) -
                                      kPackageHeaderBytes;

// Expects a header already filled with zeros, since the padding and the closing NUL are whatever
// was there before. A text over 99 bytes is cut to 99.
void PutText(std::string& header, std::size_t offset, std::string_view text) {
    // One byte stays NUL.
    std::size_t n = std::min(text.size(), kPackageTextBytes - 1);
    std::memcpy(header.data() + offset, text.data(), n);
}

// The text of a field up to its NUL; nullopt when the field has none.
std::optional<std::string> TextField(std::string_view field) {
    std::size_t nul = field.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    return std::string(field.substr(0, nul));
}

bool IsPackageFile(std::string_view name) {
    return std::find(kPackageFiles.begin(), kPackageFiles.end(), name) != kPackageFiles.end();
}

}  // namespace

// The stored length covers header and data, written byte by byte so that the machine's byte order
// does not matter. Ten bytes of data give 214, stored as D6 00 00 00. The caller keeps the data
// within kMaxFileBytes, so that the sum still fits a signed 32-bit number.
std::string PackRecord(std::string_view tag, std::string_view name, std::string_view data) {
    std::string header(kPackageHeaderBytes, '\0');
    PutText(header, 0, tag);
    PutText(header, kPackageTextBytes, name);
    auto length = static_cast<uint32_t>(kPackageHeaderBytes + data.size());
    for (int i = 0; i < 4; ++i) header[kLengthOffset + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    header.append(data);
    return header;
}

// Walks from record to record by their lengths until the bytes are used up exactly. One bad record
// discards those already read, so a caller sees either the whole package or none of it. Empty
// input gives no records and is not damaged.
PackageContents ParsePackage(std::string_view bytes) {
    PackageContents out;
    auto damaged = [&](std::string problem) {
        out.damaged = true;
        out.problem = std::move(problem);
        out.records.clear();
        return out;
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t rest = bytes.size() - at;
        // Must come before the fields are read: the fixed offsets below rely on 204 bytes being
        // there.
        if (rest < kPackageHeaderBytes) {
            return damaged("the last record's header is cut short at byte " + std::to_string(at));
        }
        std::string_view header = bytes.substr(at, kPackageHeaderBytes);
        uint32_t raw = 0;
        for (int i = 0; i < 4; ++i) {
            raw |= static_cast<uint32_t>(static_cast<unsigned char>(header[kLengthOffset + i])) << (8 * i);
        }
        auto length = static_cast<int32_t>(raw);
        // The signed comparison also catches negative lengths, such as FF FF FF FF read as -1,
        // before the value is converted to an unsigned size. A minimum of 204 also guarantees that
        // the loop moves forward.
        if (length < static_cast<int32_t>(kPackageHeaderBytes)) {
            return damaged("a record at byte " + std::to_string(at) + " has the length " + std::to_string(length));
        }
        // Compared with what is left rather than added to the position, so the sum cannot
        // overflow. Passing this also keeps the data below within the input.
        if (static_cast<std::size_t>(length) > rest) {
            return damaged("a record at byte " + std::to_string(at) + " is longer than the rest of the file");
        }
        std::optional<std::string> name = TextField(header.substr(kPackageTextBytes, kPackageTextBytes));
        if (!name) return damaged("a record at byte " + std::to_string(at) + " has a file name without its end");
        // A tag without its NUL is read over its whole width: it only picks
        // the upgrade, and no known tag is that long.
        std::string_view tagField = header.substr(0, kPackageTextBytes);
        // Without a NUL, find gives npos and min falls back to the full 100 bytes.
        std::string tag(tagField.substr(0, std::min(tagField.find('\0'), tagField.size())));
        std::size_t dataBytes = static_cast<std::size_t>(length) - kPackageHeaderBytes;
        out.records.push_back(
            {std::move(tag), std::move(*name), std::string(bytes.substr(at + kPackageHeaderBytes, dataBytes))});
        at += static_cast<std::size_t>(length);
    }
    return out;
}

// The checks run from cheap to final: server.xml exists, the files can be read and sealed, the
// total is within the limit, the disk has room, and then the write. A failure returns at once with
// its status; `emptied` may already hold names by then.
ExportResult ExportProfile(const fs::path& packagePath, const fs::path& profileFolder, std::string_view versionTag,
                           PackageSecretBox* package, DvrSecretBox* userBox) {
    ExportResult result;
    auto fail = [&](ExportResult::Status status, std::string detail) {
        result.status = status;
        result.detail = std::move(detail);
        return result;
    };
    std::error_code ec;
    if (!fs::is_regular_file(profileFolder / kPackageFiles[0], ec)) {
        return fail(ExportResult::Status::kNoServerXml, {});
    }
    std::string bytes;
    for (std::string_view name : kPackageFiles) {
        fs::path file = profileFolder / name;
        // The files other than server.xml are optional and left out when absent. server.xml is not
        // skipped: should it vanish after the check above, the read fails and is reported.
        if (name != kPackageFiles[0] && !fs::is_regular_file(file, ec)) continue;
        std::string why;
        std::optional<std::string> data = platform::ReadFileBytes(file, kMaxFileBytes, &why);
        if (!data) return fail(ExportResult::Status::kCannotRead, why);
        // Only server.xml is converted. The sealed text replaces the data before the size is
        // checked and the record is built, so both go by the converted length.
        if (name == kPackageFiles[0]) {
            DvrSecretBox ownBox;
            std::string packed;
            ConfigError error;
            error.file = file.string();
            if (!SealServerXmlForPackage(*data, package, userBox ? *userBox : ownBox, &packed, &result.emptied,
                                         &error)) {
                return fail(ExportResult::Status::kCannotRead, error.Message());
            }
            data = std::move(packed);
        }
        // Checked before appending, header included, so the buffer never grows past
        // kMaxPackageBytes.
        if (bytes.size() + kPackageHeaderBytes + data->size() > kMaxPackageBytes) {
            return fail(ExportResult::Status::kCannotRead, "the profile's files are too large for a package");
        }
        bytes += PackRecord(versionTag, name, *data);
    }

    // A bare file name has an empty parent path and means the current folder, so the free space is
    // asked for there.
    fs::path folder = packagePath.parent_path().empty() ? fs::path(".") : packagePath.parent_path();
    std::int64_t free = GetDiskFreeBytes(folder.string());
    // Zero or a negative number does not stop the export; the write itself then decides. Testing
    // the sign first also keeps a negative value from turning into a huge unsigned one.
    if (free > 0 && static_cast<std::uint64_t>(free) < bytes.size()) {
        return fail(ExportResult::Status::kNoSpace, {});
    }
    std::string why;
    if (!platform::WriteFileAtomic(packagePath, bytes, 0600, &why)) {
        return fail(ExportResult::Status::kCannotWrite, why);
    }
    result.status = ExportResult::Status::kWritten;
    return result;
}

// Does not look at `damaged`: such a package comes from ParsePackage without records, so this
// would write nothing and return true. Callers must test the flag first. When a write fails, the
// files written before it stay in the folder.
bool UnpackProfile(const PackageContents& package, const fs::path& folder, std::string* error) {
    for (const PackageRecord& r : package.records) {
        // The exact match against the list is what keeps a record inside the folder: a name such
        // as "../server.xml" is not in it and never reaches the path below.
        if (!IsPackageFile(r.name)) {
            qCInfo(lcProfiles) << "package record skipped, it is no file of a profile:" << r.name.c_str();
            continue;
        }
        fs::path file = folder / r.name;
        std::error_code ec;
        // Removing rather than just skipping matters when a name comes twice: a full pos.cfg
        // followed by an empty one must end with no file.
        if (r.data.empty()) {
            fs::remove(file, ec);
            continue;
        }
        if (!platform::WriteFileAtomic(file, r.data, 0600, error)) return false;
    }
    return true;
}

}  // namespace cms
