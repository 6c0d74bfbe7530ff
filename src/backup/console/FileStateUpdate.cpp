/*
 * Brings the databases of the open DVRs in step with the configuration. The hook-based
 * UpdateFileStateDatabase builds one Reconciler, hands it the DVRs that match, and then forgets
 * the answers about files outside a period. Reconciler::Dvr writes the DVR's name first and goes
 * on to the basic items and the cameras only where the backup folder holds filesta.bdb. Per camera
 * the order is alias and folder, schedule texts, unfinished downloads, pruning, statistics, so the
 * statistics come after the rows have been pruned. The widget overload wraps the same run in a
 * wait panel and message boxes.
 */
#include "backup/console/FileStateUpdate.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <QLoggingCategory>
#include <QPointer>

#include "backup/console/ScheduleEditorLogic.h"
#include "backup/console/TFORM_PleaseWait.h"
#include "backup/data/BackupSchema.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/data/UtilityFunctions.h"
#include "controls/Dialogs.h"
#include "platform/TextTable.h"

Q_LOGGING_CATEGORY(lcFileStateUpdate, "fennick.console.filestate")

namespace fennick {

namespace {

// Registered under "TFORM_Main", the name Reconciler gives to texts_; the two must match for the
// lookups to find these texts. The %s takes a folder path.
const platform::TextTableRegistration kFileStateUpdateTexts("TFORM_Main", {
    {"IDS_1", "Fennick"},
    {"IDS_68", "Target directory already exist :%s\n Please delete it."},
    {"IDS_69", "Rename Error"},
    {"IDS_70", "Source file is occupy :%s\nPlease close open file."},
});

namespace fs = std::filesystem;
namespace sql = backup::sql;

// Holds references to the data, configuration, answers and hooks, so it must not outlive the call
// that supplied them.
class Reconciler {
public:
    Reconciler(backup::TFORM_ADODataSetCenter& data, CMS_CONFIG& config, const KeepRangeAnswers& answers,
               const FileStateUpdateHooks& hooks)
        : data_(data), config_(config), answers_(answers), hooks_(hooks), texts_("TFORM_Main", hooks.language) {}

    // An exception from the items or a camera ends this DVR alone: its remaining cameras are
    // skipped, what was already written stays, and the caller goes on to the next DVR.
    void Dvr(int d) {
        const DVR_CONFIG& dvr = config_.DVR[std::size_t(d)];
        const REMOTE_BACKUP_SCHEDULE& schedule = config_.BACKUP_SCHEDULE[std::size_t(d)];
        Run(d, sql::SetBasicInfo("DvrName", dvr.NAME));
        const fs::path folder = fs::path(schedule.DIR) / backup::sValidFileName(dvr.NAME);
        std::error_code ec;
        // An empty DIR would make the folder relative to the working directory, hence the first
        // test. With ec, a folder that cannot be reached counts as absent instead of throwing.
        if (schedule.DIR.empty() || !fs::exists(folder / "filesta.bdb", ec)) return;
        try {
            Items(d, dvr, schedule);
            // A CAM_COUNT of -3 runs no camera, and one above kMaxChannels stops there; Items
            // still stores the figure unclamped as channelNum.
            const int cameras = std::clamp(dvr.CAM_COUNT, 0, cms::kMaxChannels);
            for (int c = 0; c < cameras; ++c) Camera(d, c, folder, dvr, schedule);
        } catch (const std::exception& e) {
            // The box hook is optional; without it the DVR is abandoned just the same, but with no
            // message.
            if (hooks_.box) {
                hooks_.box(std::string(e.what()) + ", in TFORM_Main::UpdateCamAliasNameToDatabase()", texts_("IDS_1"));
            }
        }
    }

private:
    void Run(int d, const backup::DbCommand& command) { data_.ExecuteSQL(d, command); }

    void Items(int d, const DVR_CONFIG& dvr, const REMOTE_BACKUP_SCHEDULE& schedule) {
        Run(d, sql::SetBasicInfo("uuid", dvr.UUID));
        Run(d, sql::SetBasicInfo("channelNum", std::to_string(dvr.CAM_COUNT)));
        Run(d, sql::SetBasicInfo("backupOrder", schedule.BACKUP_ORDER));
        Run(d, sql::SetBasicInfo("dir", schedule.DIR));
        Run(d, sql::SetBasicInfo("bandwidth", std::to_string(schedule.BAND_WIDTH)));
        Run(d, sql::SetBasicInfo("backupcam", schedule.BACKUP_CAM));
        Run(d, sql::SetBasicInfo("EnableBackup", schedule.BACKUP_ENABLE));
    }

    void Camera(int d, int c, const fs::path& folder, const DVR_CONFIG& dvr, const REMOTE_BACKUP_SCHEDULE& schedule) {
        const std::string& alias = dvr.ALIAS_NAME[std::size_t(c)];
        backup::DbRow row;
        // Anything but S_OK with two columns counts as no alias row. The size test also guards
        // row[1] below. After the insert the camera carries on with the schedule and statistics
        // steps.
        if (data_.GetFirstRecord(d, sql::CameraAliasRow(c), &row, 2) != S_OK || row.size() < 2) {
            qCDebug(lcFileStateUpdate) << "INSERT INTO CamAliasName (fCam, fName) VALUES (" << c << ","
                                       << alias.c_str() << ")";
            Run(d, sql::InsertCameraAlias(c, alias));
        } else {
            const std::string stored = row[1].Text();
            if (stored == backup::schema::kUnsetAlias) {
                // A new database: only the name this time.
                Run(d, sql::SetCameraAlias(c, alias));
                // Unlike the insert above, this leaves the schedule texts, requeueing, pruning and
                // statistics to a later run. No folder is renamed, since the placeholder never
                // named one.
                return;
            }
            if (stored != alias) {
                // The folder is renamed before the alias is stored: a run broken off in between
                // still finds the old folder name in the database.
                RenameFolder(folder, c, stored, alias);
                Run(d, sql::SetCameraAlias(c, alias));
            }
        }

        const bool hasSetting = std::size_t(c) < schedule.CAMERA_SETTINGS.size();
        const Camera_Backup_Setting setting = hasSetting ? schedule.CAMERA_SETTINGS[std::size_t(c)] : Camera_Backup_Setting{};
        // A camera without a schedule entry keeps the texts it has.
        if (hasSetting) {
            Run(d, sql::SetCameraSchedule(c, sql::ScheduleColumn::kStartTime, setting.START_DATE_TIME));
            Run(d, sql::SetCameraSchedule(c, sql::ScheduleColumn::kBackupTimeRange, std::to_string(setting.TIME_RANGE)));
            Run(d, sql::SetCameraSchedule(c, sql::ScheduleColumn::kFromDateTime, setting.FROM_DATE_TIME));
            Run(d, sql::SetCameraSchedule(c, sql::ScheduleColumn::kToDateTime, setting.TO_DATE_TIME));
            Run(d, sql::SetCameraSchedule(c, sql::ScheduleColumn::kInterval, setting.INTERVAL));
            Run(d, sql::SetCameraSchedule(c, sql::ScheduleColumn::kTaskType, std::to_string(setting.TASK_TYPE)));
        }
        Run(d, sql::RequeueDownloading(c));

        // BACKUP_CAM has one character per camera: "101" selects cameras 0 and 2, and a camera
        // past its end is not selected.
        const bool selected = std::size_t(c) < schedule.BACKUP_CAM.size() && schedule.BACKUP_CAM[std::size_t(c)] == '1';
        const auto answer = answers_.find(d);
        // Files and rows are deleted only for a DVR with an answer of its own and a camera whose
        // setting has a range to prune.
        if (hasSetting && answer != answers_.end() && schedule::HasPrunedRange(setting)) {
            Prune(d, c, folder, alias, setting, selected, answer->second);
        }

        // Clearing and rebuilding belong together, so they share one transaction; Commit is
        // reached only if none of the three statements throws. It must stay after Prune, or the
        // figures would include rows about to go.
        backup::TFORM_ADODataSetCenter::DvrTransaction transaction(data_, d);
        Run(d, sql::ClearDateStatistics(c));
        Run(d, sql::RebuildDateStatistics(c, selected));
        Run(d, sql::RebuildCameraTotal(c, selected));
        transaction.Commit();
    }

    // Moves a camera's folder to the name its new alias gives, asking again after each failure
    // until the move works, the old folder turns out not to exist, or the user cancels.
    void RenameFolder(const fs::path& folder, int c, const std::string& from, const std::string& to) {
        const fs::path oldPath = folder / backup::CameraFolderName(c, from);
        // Equal paths must stop here too: the loop would find the folder itself at newPath and ask
        // the user to delete it.
        const fs::path newPath = folder / backup::CameraFolderName(c, to);
        // Names pass the safe-name rule, so both stay in the DVR's folder;
        // anything else is left where it is.
        if (!backup::Inside(folder, oldPath) || !backup::Inside(folder, newPath) || oldPath == newPath) return;
        for (;;) {
            std::error_code ec;
            // Tested afresh on every pass, because the user may have removed the target or closed
            // a file before choosing Retry.
            if (fs::exists(newPath, ec)) {
                if (!Ask(texts_.Format("IDS_68", {newPath.string()}))) return;
                continue;
            }
            // A camera that has no folder under its old name has nothing to move, so no question
            // is asked.
            if (!fs::exists(oldPath, ec)) return;
            fs::rename(oldPath, newPath, ec);
            if (!ec) return;
            if (!Ask(texts_.Format("IDS_70", {oldPath.string()}))) return;
        }
    }

    // Without an askRetry hook the answer is Cancel, which keeps the loop in RenameFolder from
    // running forever.
    bool Ask(const std::string& text) { return hooks_.askRetry && hooks_.askRetry(text, texts_("IDS_69")); }

    // The exception travels up to Dvr, which shows its text in the box.
    static DATE Moment(const std::string& text) {
        const auto value = backup::ParseDateTime(text);
        if (!value) throw std::runtime_error("'" + text + "' is not a valid date and time");
        return *value;
    }

    // The rows the out-of-range question counted: those outside the period
    // of a selected camera, all rows of one not selected.
    void Prune(int d, int c, const fs::path& folder, const std::string& alias, const Camera_Backup_Setting& setting,
               bool selected, const std::string& keep) {
        // "-1" deletes the files and their rows, "0" the rows alone; any other answer leaves both.
        if (keep != "-1" && keep != "0") return;
        // Both ends are parsed before anything is deleted, so an unreadable date costs no file and
        // no row. That holds for an unselected camera as well, although its deletion does not use
        // the period.
        const DATE from = Moment(setting.FROM_DATE_TIME);
        const DATE to = Moment(setting.TO_DATE_TIME);
        if (keep == "-1") {
            int count = 0;
            data_.OpenQuery(d, selected ? sql::FilesOutside(c, from, to) : sql::AllFiles(c), &count);
            backup::DbRow row;
            while (count > 0 && data_.GetNextRecord(d, &row, 6) == S_OK) {
                const auto start = row[1].Time();
                if (!start) continue;
                const auto file = backup::LocalFilePath(folder, c, alias, *start, row[5].Int(), row[2].Text());
                if (!file) continue;
                std::error_code ec;
                // ec is not examined: a file that is already gone or cannot be removed does not
                // stop the rest.
                fs::remove(*file, ec);
                // Goes only when the file was its last.
                fs::remove(file->parent_path(), ec);
            }
        }
        // The rows go last, since the loop above builds the file paths from them. The condition
        // must match that of the query, so that files and rows cover the same set.
        Run(d, selected ? sql::DeleteFilesOutside(c, from, to) : sql::DeleteAllFiles(c));
    }

    backup::TFORM_ADODataSetCenter& data_;
    CMS_CONFIG& config_;
    const KeepRangeAnswers& answers_;
    const FileStateUpdateHooks& hooks_;
    platform::FormTexts texts_;
};

}  // namespace

void UpdateFileStateDatabase(int dvr, backup::TFORM_ADODataSetCenter& data, CMS_CONFIG& config,
                             const std::array<int, MAX_SERVERS>& dvrOpen, KeepRangeAnswers& answers,
                             const FileStateUpdateHooks& hooks) {
    qCDebug(lcFileStateUpdate) << "TFORM_Main::UpdateFileStateDatabase";
    Reconciler reconciler(data, config, answers, hooks);
    for (int d = 0; d < MAX_SERVERS; ++d) {
        // With dvr 3, index 3 alone is run, and only if dvrOpen[3] is 1; with -1, every index that
        // is open.
        if ((dvr != -1 && d != dvr) || dvrOpen[std::size_t(d)] != 1) continue;
        reconciler.Dvr(d);
    }
    // An answer is for the reconciliation right after the question, never a
    // later one.
    const bool pending = !answers.empty() || !config.BACKUP_GLOBAL.KEEP_DATE_RANGE.empty();
    // This also drops the answers of DVRs the loop passed over.
    answers.clear();
    config.BACKUP_GLOBAL.KEEP_DATE_RANGE.clear();
    // pending was taken before the clearing; if there was nothing to forget, the configuration is
    // not written.
    if (pending && hooks.saveConfig) hooks.saveConfig();
    qCDebug(lcFileStateUpdate) << "Leave TFORM_Main::UpdateFileStateDatabase";
}

void UpdateFileStateDatabase(QWidget* owner, int dvr, backup::TFORM_ADODataSetCenter& data, CMS_CONFIG& config,
                             const std::array<int, MAX_SERVERS>& dvrOpen, KeepRangeAnswers& answers,
                             std::function<void()> saveConfig, int language) {
    // The boxes run their own event loop, in which the owner may be destroyed; the QPointer then
    // turns null instead of dangling. The hooks below capture a copy of it.
    QPointer<QWidget> alive(owner);
    auto* wait = new TFORM_PleaseWait(owner);
    QPointer<TFORM_PleaseWait> panel(wait);
    wait->SetLanguage(language);
    wait->ShowPainted();
    FileStateUpdateHooks hooks;
    hooks.language = language;
    hooks.saveConfig = std::move(saveConfig);
    hooks.askRetry = [alive](const std::string& text, const std::string& caption) {
        return cmsmain::AskRetryCancel(alive.data(), text, caption);
    };
    hooks.box = [alive](const std::string& text, const std::string& caption) {
        cmsmain::ShowMessage(alive.data(), text, caption);
    };
    UpdateFileStateDatabase(dvr, data, config, dvrOpen, answers, hooks);
    // If the panel has already been destroyed, perhaps along with its owner, the QPointer is null
    // and the delete does nothing.
    delete panel.data();
}

}  // namespace fennick
