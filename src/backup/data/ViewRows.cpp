/*
 * Turns query results into typed rows and works out the display columns for a file list and an
 * event log. From() fetches the columns by name, then the matching CalcFields function fills in
 * texts taken from the table registered here. For files the stored state is checked against the
 * local copy, and the copy of a recycled file is deleted, so calculating a row can change the
 * disk. For log rows four numbers are joined into an event code, which selects a text and its
 * argument from a fixed table.
 */
#include "backup/data/ViewRows.h"

#include <charconv>
#include <mutex>

#include <sys/stat.h>

#include "backup/data/BackupDataLog.h"
#include "backup/data/BackupTypes.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"

namespace fs = std::filesystem;

namespace backup {

void RegisterDataModuleTexts() {
    // Repeated or simultaneous calls register the texts once; if the registration throws, the flag
    // stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The placeholders must agree with the Arg given in kLogTexts: "GC Delete %d Files"
        // receives the integer value2, while the %s texts used there receive a string.
        platform::RegisterTexts(
            kDataModuleTexts,
            {
                {"IDS_0", "Backup schedule [%s] create directory error!!! System disable the schedule automatically."},
                {"IDS_1", "error"},
                {"IDS_4", "Downloading %s"},
                {"IDS_5", "Download %s successful."},
                {"IDS_6", "Connect error while downloading %s ."},
                {"IDS_7", "Disk error while downloading %s ."},
                {"IDS_8", "Password error while downloading %s ."},
                {"IDS_9", "DVR error while Downloading %s."},
                {"IDS_10", "User cancel while Downloading %s."},
                {"IDS_11", "Not found when downloading %s."},
                {"IDS_12", "Retry downloading %s."},
                {"IDS_13", "Disk %s GC start"},
                {"IDS_14", "GC Delete %d Files"},
                {"IDS_15", "DVR %s backup start"},
                {"IDS_16", "DVR %s backup finished"},
                {"IDS_17", "DVR %s backup suspend"},
                {"IDS_18", "DVR %s backup resume"},
                {"IDS_19", "Videodata of DVR %s   sync start"},
                {"IDS_20", "Videodata of DVR %s   sync finished"},
                {"IDS_21", "Enter Setup"},
                {"IDS_22", "Leave Setup"},
                {"IDS_23", "DVR %s connect okay"},
                {"IDS_24", "DVR %s connect fail"},
                {"IDS_25", "Enter bandwidth setup"},
                {"IDS_26", "Enter recycle setup"},
                {"IDS_27", "Enter alarm setup"},
                {"IDS_28", "Enter auto-login setup"},
                {"IDS_29", "Configuration not found"},
                {"IDS_30", "Program Start"},
                {"IDS_31", "[%s] Password Error"},
                {"IDS_32", "[%s] Password Successful"},
                {"IDS_33", "[%s] User type error"},
                {"IDS_34", "Program End"},
                {"IDS_35", "[%s] Backup program close"},
                {"IDS_36", "View mode close"},
                {"IDS_37", "Start View mode : %s"},
                {"IDS_38", "Start auto login : %s"},
                {"IDS_39", "Start backup : %s"},
                {"IDS_40", "downloadlist id:%d"},
                {"IDS_50", "Fennick"},
                {"IDS_70", "DiskSpace not enough. \nSelect cancel to suspend the task."},
                {"IDS_77", "Not authorized"},
                {"IDS_78", "DVR Error!!"},
                {"IDS_79", "Network Error!!"},
                {"IDS_80", "Network Timeout!!"},
                {"IDS_82", "Server Error"},
                {"IDS_84", "DVR not available !"},
                {"IDS_85", "Network Timeout !"},
                {"IDS_110", "test .. error in downloadlist"},
                {"IDS_170", "OK"},
                {"IDS_175", "Waiting"},
                {"IDS_176", "Downloading"},
                {"IDS_178", "Complete"},
                {"IDS_184", "Size Error"},
                {"IDS_188", "Lost"},
                {"IDS_189", "Not Found"},
                {"IDS_192", "Cancel"},
                {"IDS_195", "CRC ERROR"},
                {"IDS_198", "Recycled"},
            });
    });
}

namespace {

// Looks a field up by column name. An unknown column, or a row shorter than the column list,
// yields a null value instead of an error.
const DbValue& At(const DbRowSet& set, const DbRow& row, std::string_view column) {
    // Static because a reference to it is returned and must outlive the call.
    static const DbValue kNull;
    const int i = set.Column(column);
    if (i < 0 || static_cast<std::size_t>(i) >= row.size()) return kNull;
    return row[static_cast<std::size_t>(i)];
}

int Int32(const DbValue& v) { return static_cast<int>(v.Int()); }

// Deletes a recycled file's local copy: a plain file whose real place lies
// inside the DVR's folder, so that no link can send the deletion elsewhere.
void DeleteLocalCopy(const fs::path& dvrFolder, const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link at the path itself is left alone, as are a
    // folder and a missing file.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return;
    // The folder is resolved as well as the file. If it is itself reached through a link, say /a
    // pointing to /b, the file's real path lies under /b and would not be found inside /a.
    const fs::path realFolder = fs::weakly_canonical(dvrFolder, ec);
    if (ec) return;
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec || !Inside(realFolder, realPath)) return;
    // remove returns false without an error when the file vanished in the meantime, so that case
    // is logged too. A failure goes no further than the log.
    if (!fs::remove(path, ec) || ec) {
        qCWarning(lcBackupDb) << "cannot delete the recycled copy" << path.c_str() << ec.message().c_str();
    }
}

}  // namespace

// The names must match the query's columns. One that the query leaves out does not fail; the field
// gets whatever a null value converts to.
FileRow FileRow::From(const DbRowSet& set, const DbRow& row) {
    FileRow r;
    r.fInd = At(set, row, "fInd").Int();
    r.fCam = Int32(At(set, row, "fCam"));
    r.fDate = At(set, row, "fDate").Text();
    r.fDateTime = At(set, row, "fDateTime").Time();
    r.fFileName = At(set, row, "fFileName").Text();
    r.fFileSizeH = At(set, row, "fFileSizeH").Int();
    r.fFileSizeL20 = At(set, row, "fFileSizeL20").Int();
    r.fUnixTime = At(set, row, "fUnixTime").Int();
    r.fFileSec = At(set, row, "fFileSec").Int();
    r.fFileState = Int32(At(set, row, "fFileState"));
    r.checkstatus = Int32(At(set, row, "checkstatus"));
    r.fFileLocation = At(set, row, "fFileLocation").Text();
    return r;
}

// First fills the columns that need the row alone, then lets the state choose Status and, where it
// applies, filestatus. Only the complete and recycled states go to the disk.
TreeviewCalc ADODATASET_TreeviewCalcFields(const FileRow& row, const TreeviewContext& context) {
    RegisterDataModuleTexts();
    // Built on the first call, after the registration above, and used whenever the context brings
    // no texts of its own.
    static const platform::FormTexts kEnglish(kDataModuleTexts);
    const platform::FormTexts& text = context.texts ? *context.texts : kEnglish;
    TreeviewCalc c;
    c.Filename = row.fFileName;
    if (row.fDateTime) {
        c.BeginTime = TimeOfDayText(*row.fDateTime);
        // If adding fFileSec gives no result, EndTime stays empty while BeginTime is kept.
        if (auto end = AddTimeOfDay(*row.fDateTime, row.fFileSec)) c.EndTime = TimeOfDayText(*end);
    }
    // The division is done in integers before the conversion: 1999 gives 1, and 999 gives 0.
    c.Filesize = static_cast<double>(row.fFileSizeL20 / 1000);
    c.Location = row.fFileLocation;

    // The local copy, where the download put it.
    std::optional<fs::path> local;
    // A path needs both the camera's alias and a start time; otherwise `local` stays empty and the
    // switch skips the disk. The range tests must precede the indexing because fCam comes from the
    // database: with 4 aliases, camera 3 is the last one accepted.
    if (context.aliases && row.fCam >= 0 && static_cast<std::size_t>(row.fCam) < context.aliases->size() &&
        row.fDateTime) {
        local = LocalFilePath(context.dvrFolder, row.fCam, (*context.aliases)[static_cast<std::size_t>(row.fCam)],
                              *row.fDateTime, row.fFileSec, row.fFileName);
    }
    switch (static_cast<FileState>(row.fFileState)) {
        case FileState::kWaiting: c.Status = text("IDS_175"); break;
        case FileState::kDownloading: c.Status = text("IDS_176"); break;
        case FileState::kComplete:
            c.Status = text("IDS_178");
            if (local) {
                std::optional<std::int64_t> size = GetLocalFileSize(*local);
                if (!size) {
                    c.filestatus = text("IDS_188");
                } else {
                    // Compares exact bytes, not the rounded Filesize: 1500 bytes on disk against
                    // 1999 stored is a size error, although both would show as 1.
                    c.filestatus = *size == row.fFileSizeL20 ? text("IDS_170") : text("IDS_184");
                }
            }
            break;
        // This state and the next two put the same text in both columns without looking for a
        // copy.
        case FileState::kNotFound: c.Status = c.filestatus = text("IDS_189"); break;
        case FileState::kCancelled: c.Status = c.filestatus = text("IDS_192"); break;
        case FileState::kFailed: c.Status = c.filestatus = text("IDS_195"); break;
        case FileState::kRecycled:
            c.Status = text("IDS_198");
            if (local) {
                // Set before the deletion and whatever its outcome, so the text does not tell
                // whether a copy existed or went away. Recalculating the row is harmless once the
                // copy is gone, as DeleteLocalCopy then stops at its first test.
                c.filestatus = c.Status;
                DeleteLocalCopy(context.dvrFolder, *local);
            }
            break;
        // A state number outside the enumeration ends here, with a fixed text that is not
        // translated.
        default: c.Status = "error"; break;
    }
    return c;
}

// Reads by name as FileRow::From does. Both times stay plain text, unlike fDateTime, so they are
// shown just as stored.
LogRow LogRow::From(const DbRowSet& set, const DbRow& row) {
    LogRow r;
    r.id = At(set, row, "id").Int();
    r.param1 = Int32(At(set, row, "param1"));
    r.param2 = Int32(At(set, row, "param2"));
    r.param3 = Int32(At(set, row, "param3"));
    r.param4 = Int32(At(set, row, "param4"));
    r.start = Int32(At(set, row, "start"));
    r.server = Int32(At(set, row, "server"));
    r.camera = Int32(At(set, row, "camera"));
    r.value1 = Int32(At(set, row, "value1"));
    r.value2 = Int32(At(set, row, "value2"));
    r.value3 = At(set, row, "value3").Text();
    r.Value4 = At(set, row, "Value4").Text();
    r.ps = At(set, row, "ps").Text();
    r.dvrtime = At(set, row, "dvrtime").Text();
    r.cmstime = At(set, row, "cmstime").Text();
    r.alarmpopup = Int32(At(set, row, "alarmpopup"));
    r.poped = Int32(At(set, row, "poped"));
    return r;
}

namespace {

// Names the row field that fills the placeholder of a log text; kNone goes with texts that have no
// placeholder.
enum class Arg { kNone, kValue3, kValue4, kValue2 };

// One known event: its joined code, its text, the field put into that text, and whether the DVR
// and camera numbers are shown beside it.
struct LogText {
    int code;
    const char* id;
    Arg arg;
    bool dvr;
    bool camera;
};

// Codes must stay unique, because the search stops at the first match; their order does not
// matter.
constexpr LogText kLogTexts[] = {
    {5110, "IDS_32", Arg::kValue3, false, false}, {5120, "IDS_31", Arg::kValue3, false, false},
    {5130, "IDS_33", Arg::kValue3, false, false}, {5200, "IDS_38", Arg::kValue3, false, false},
    {5310, "IDS_35", Arg::kValue3, false, false}, {5320, "IDS_36", Arg::kNone, false, false},
    {5410, "IDS_37", Arg::kValue3, false, false}, {5420, "IDS_39", Arg::kValue3, false, false},
    {5600, "IDS_30", Arg::kNone, false, false},   {5700, "IDS_34", Arg::kNone, false, false},
    {5810, "IDS_29", Arg::kNone, false, false},   {6110, "IDS_5", Arg::kValue3, true, true},
    {6121, "IDS_6", Arg::kValue3, true, true},    {6122, "IDS_7", Arg::kValue3, true, true},
    {6123, "IDS_8", Arg::kValue3, true, true},    {6124, "IDS_9", Arg::kValue3, true, true},
    {6125, "IDS_10", Arg::kValue3, true, true},   {6126, "IDS_11", Arg::kValue3, true, true},
    {6130, "IDS_12", Arg::kValue3, true, true},   {6140, "IDS_4", Arg::kValue3, true, true},
    {6220, "IDS_13", Arg::kValue4, false, false}, {6221, "IDS_14", Arg::kValue2, false, false},
    {6310, "IDS_25", Arg::kNone, false, false},   {6320, "IDS_26", Arg::kNone, false, false},
    {6330, "IDS_27", Arg::kNone, false, false},   {6340, "IDS_28", Arg::kNone, false, false},
    {6410, "IDS_15", Arg::kValue3, true, false},  {6420, "IDS_16", Arg::kValue3, true, false},
    {6430, "IDS_17", Arg::kValue3, true, false},  {6440, "IDS_18", Arg::kValue3, true, false},
    {6710, "IDS_19", Arg::kValue3, true, false},  {6720, "IDS_20", Arg::kValue3, true, false},
    {6810, "IDS_21", Arg::kNone, false, false},   {6820, "IDS_22", Arg::kNone, false, false},
    {6910, "IDS_23", Arg::kValue3, true, false},  {6920, "IDS_24", Arg::kValue3, true, false},
};

// The code the four parts write; nullopt for a negative part or a number
// too long to be one of ours.
std::optional<long long> EventCode(const LogRow& row) {
    // The parts are joined as text, not added up: 6, 1, 2, 1 gives 6121, while 6, 1, 10, 0 gives
    // 61100. Leading zeros vanish in the conversion.
    std::string digits;
    for (int part : {row.param1, row.param2, row.param3, row.param4}) {
        // A minus sign would otherwise end up among the digits.
        if (part < 0) return std::nullopt;
        digits += std::to_string(part);
    }
    long long code = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // Four ints can write up to 40 digits, more than a long long holds; from_chars then reports an
    // error and the row has no code.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return code;
}

}  // namespace

// For parts 6, 1, 2, 1 with value3 "x", server 0 and camera 2, the English texts give "Connect
// error while downloading x .", dvrno "1" and camerano "3".
LogviewerCalc ADODATASET_LogviewerCalcFields(const LogRow& row, const platform::FormTexts& texts) {
    LogviewerCalc c;
    std::optional<long long> code = EventCode(row);
    // No usable code leaves all calculated columns empty, just as a code missing from the table
    // does.
    if (!code) return c;
    for (const LogText& t : kLogTexts) {
        if (t.code != *code) continue;
        switch (t.arg) {
            case Arg::kNone: c.message = texts(t.id); break;
            case Arg::kValue3: c.message = texts.Format(t.id, {row.value3}); break;
            case Arg::kValue4: c.message = texts.Format(t.id, {row.Value4}); break;
            case Arg::kValue2: c.message = texts.Format(t.id, {row.value2}); break;
        }
        // The stored numbers count from 0 and the shown ones from 1. Widening before the addition
        // keeps the largest int from overflowing.
        if (t.dvr) c.dvrno = std::to_string(static_cast<long long>(row.server) + 1);
        if (t.camera) c.camerano = std::to_string(static_cast<long long>(row.camera) + 1);
        // Ends the search; the breaks above leave only the switch.
        break;
    }
    return c;
}

}  // namespace backup
