#pragma once

#include <array>
#include <functional>
#include <string>

#include "backup/console/TFORM_Modify.h"
#include "libcms/config/CmsConfig.h"

class QWidget;

namespace backup {
class TFORM_ADODataSetCenter;
}

namespace fennick {

// What the reconciliation asks of the window that runs it.
struct FileStateUpdateHooks {
    // A Retry/Cancel question (a camera folder that cannot be renamed):
    // true for Retry.
    std::function<bool(const std::string& text, const std::string& caption)> askRetry;
    // A box with one OK button.
    std::function<void(const std::string& text, const std::string& caption)> box;
    // Writes server.xml after KEEP_DATE_RANGE was cleared.
    std::function<void()> saveConfig;
    int language = 1;
};

// Brings every open DVR database in line with the configuration before the
// scheduler starts: basic items, camera names (renaming camera folders),
// schedule texts, downloads a run left unfinished, the answers the schedule
// editor took about files outside a one-time period, and the statistics,
// rebuilt from the camera tables. `dvr` -1 for every DVR, else that DVR
// alone; `dvrOpen[d]` 1 for a DVR whose database is open. Each answer in
// `answers` is applied to its own DVR only; afterwards the answers are
// forgotten and KEEP_DATE_RANGE is cleared and saved. Main thread, with the
// scheduler stopped.
void UpdateFileStateDatabase(int dvr, backup::TFORM_ADODataSetCenter& data, CMS_CONFIG& config,
                             const std::array<int, MAX_SERVERS>& dvrOpen, KeepRangeAnswers& answers,
                             const FileStateUpdateHooks& hooks);

// The same as the main window runs it: the wait panel over `owner`,
// painted once before the long run, the boxes owned by `owner`.
void UpdateFileStateDatabase(QWidget* owner, int dvr, backup::TFORM_ADODataSetCenter& data, CMS_CONFIG& config,
                             const std::array<int, MAX_SERVERS>& dvrOpen, KeepRangeAnswers& answers,
                             std::function<void()> saveConfig, int language);

}  // namespace fennick
