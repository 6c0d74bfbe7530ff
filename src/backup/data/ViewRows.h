#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/data/DbValue.h"
#include "platform/TextTable.h"

// The rows the console's file view and history viewer show, and the two
// handlers that work out their calculated columns. Plain functions: the
// table models call them when they load rows, and tests call them alone.
namespace backup {

// The translation class of the data module's texts.
inline constexpr const char* kDataModuleTexts = "TFORM_ADODataSetCenter";

// Registers the module's English texts; done by the module's constructor.
void RegisterDataModuleTexts();

// A row of a camera table cam%03d.
struct FileRow {
    std::int64_t fInd = 0;
    int fCam = 0;
    std::string fDate;
    std::optional<DATE> fDateTime;  // nullopt when the stored text is no date-time
    std::string fFileName;
    std::int64_t fFileSizeH = 0;
    std::int64_t fFileSizeL20 = 0;
    std::int64_t fUnixTime = 0;
    std::int64_t fFileSec = 0;
    int fFileState = 0;
    int checkstatus = 0;
    std::string fFileLocation;

    // From a row of a query that returned the table's columns (by name).
    static FileRow From(const DbRowSet& set, const DbRow& row);
};

// The file view's calculated columns.
struct TreeviewCalc {
    std::string Filename;
    std::string BeginTime;  // "HH:NN:SS"
    std::string EndTime;
    double Filesize = 0;    // thousands of bytes, whole
    std::string Status;     // the state's text
    std::string filestatus; // the local copy's state
    std::string Location;
};

// What a file view row needs beyond its own columns.
struct TreeviewContext {
    std::filesystem::path dvrFolder;             // the folder of the DVR's filesta.bdb
    const std::vector<std::string>* aliases = nullptr;  // entry i for camera i
    const platform::FormTexts* texts = nullptr;
};

// The calculated columns of one file row. For a downloaded file (state 2)
// it looks for the local copy ("OK", "Size Error", "Lost"); for a recycled
// one (state 6) it deletes a local copy that is still there. Without the
// camera's alias the local copy is not looked for: filestatus stays empty
// and nothing is deleted; a path that would leave the DVR's folder is never
// touched.
TreeviewCalc ADODATASET_TreeviewCalcFields(const FileRow& row, const TreeviewContext& context);

// A row of FKLog.mdb's lobby or backupevent.
struct LogRow {
    std::int64_t id = 0;
    int param1 = 0, param2 = 0, param3 = 0, param4 = 0;
    int start = 0;
    int server = 0;
    int camera = 0;
    int value1 = 0, value2 = 0;
    std::string value3, Value4, ps;
    std::string dvrtime, cmstime;
    int alarmpopup = 0, poped = 0;

    static LogRow From(const DbRowSet& set, const DbRow& row);
};

// The history viewer's calculated columns.
struct LogviewerCalc {
    std::string message;
    std::string dvrno;
    std::string camerano;
    std::string datetime;  // not filled
};

// The event code is the number written by joining the decimal texts of
// param1 to param4; its text comes from the module's table with value3,
// Value4 or value2 filled in. A code outside the table, or a negative part,
// gives an empty message.
LogviewerCalc ADODATASET_LogviewerCalcFields(const LogRow& row, const platform::FormTexts& texts);

}  // namespace backup
