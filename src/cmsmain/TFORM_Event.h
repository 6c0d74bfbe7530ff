#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QWidget>

#include "libcms/config/CmsConfig.h"
#include "libcms/eventdb/EventDatabase.h"
#include "platform/TextTable.h"

// The holder of the event database cmslog.mdb: created at start-up, never
// shown, alive for the whole run. The profile manager opens the root
// folder's file on it, switches it to the profile folder while a profile is
// open and back afterwards; the main window writes and trims the event rows;
// the alarm popup and the log query read through it. Only one file is open at
// a time. GUI thread only.
class TFORM_Event : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_Event(QWidget* owner = nullptr,
                         cms::EventDatabase::Options options = cms::EventDatabase::Options{});
    ~TFORM_Event() override;

    // Opens the folder's cmslog.mdb in place of the open one, creating it with
    // its tables or repairing it as needed. When it cannot be opened the
    // operator is told ("Databases fix error" or "Database Error .. need
    // reconstruct.") and the program is asked to end.
    cms::OpenOutcome OpenEventDatabase(const std::filesystem::path& folder);
    // At the program's end: the file then holds every row, without its
    // write-ahead log.
    void CloseEventDatabase() { database_->Close(); }

    // One row: class 1 into dvrevent, 3 into cmsevent, 4 into lobby; any
    // other class, or no open database, stores nothing (false). `dvrtime` is
    // the DVR's clock in seconds since 1970.
    bool WriteLog(int eventClass, int param2, int param3, int param4, int start, int server,
                  int camera, int value1, int value2, const std::string& value3,
                  const std::string& Value4, const std::string& ps, std::int64_t dvrtime,
                  int alarmpopup, int poped);

    // The alarm popup's selection (0 all DVR popup rows, 1 only cameras shown
    // live; other values keep the current one).
    void SetRangeOption(int option);
    // Acknowledges the popup row the operator has selected.
    bool MarkCurrentPopped(const cms::EventRow& current);
    // Acknowledges every row of dvrevent and cmsevent.
    bool MarkAllPopped();

    // The connection itself, for the typed queries of the other windows.
    cms::EventDatabase& Database() { return *database_; }

    // The 64 DVR slots of the open profile, copied in by the main window
    // whenever it builds its device list; all empty until then.
    std::unique_ptr<DVR_LIST> DvrList;

    platform::FormTexts siLang1{"TFORM_Event"};

private:
    void ShowDatabaseError(const cms::EventDbError& error);

    std::unique_ptr<cms::EventDatabase> database_;
};

// The program's event database holder; null when there is none.
extern TFORM_Event* FORM_Event;
