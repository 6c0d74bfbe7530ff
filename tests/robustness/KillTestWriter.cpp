// The kill test's writer: writes every configuration and data file of the
// system in a loop, one generation after the other, until it is killed.
//
//   kill_test_writer FOLDER
//
// Goes on from the generation settings.ini holds; prints "ready" once the
// first generation is written everywhere (a recording before its first
// frame has no minute and does not open yet).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SystemFiles.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "libcms/eventdb/EventDatabase.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kill_test_writer FOLDER\n");
        return 64;
    }
    kill_test::SystemFiles files{argv[1]};
    std::string error;
    std::optional<std::int64_t> start = files.SettingsGeneration(&error);
    if (!start) {
        std::fprintf(stderr, "kill_test_writer: %s\n", error.c_str());
        return 2;
    }

    cms::EventDatabase log;
    if (log.OpenEventDatabase(files.folder) == cms::OpenOutcome::kOpenFailed) {
        std::fprintf(stderr, "kill_test_writer: no event log\n");
        return 2;
    }
    backup::TFORM_ADODataSetCenter backupData;
    if (backupData.OpenDvrDatabase(0, files.BackupDatabase()) != backup::kDvrDatabaseOpen ||
        FAILED(backupData.OpenLogDatabase(files.folder))) {
        std::fprintf(stderr, "kill_test_writer: no backup databases\n");
        return 2;
    }
    const std::uint64_t t0 = 1700000040000ull;
    CVQ5WriteFile recording(files.Recording().c_str(), [t0] { return t0; });
    if (!recording.SetDS(17, 1000)) {
        std::fprintf(stderr, "kill_test_writer: no signing key\n");
        return 2;
    }
    auto* codec = new CVideoCodec(9);
    codec->Init(352, 240);
    if (!recording.video_stream_open(0, codec)) return 2;
    recording.WriteHeader();

    std::vector<std::uint8_t> frame(2000);
    for (std::int64_t g = *start + 1;; ++g) {
        if (!files.WriteGeneration(g, &error)) {
            std::fprintf(stderr, "kill_test_writer: %s\n", error.c_str());
            return 3;
        }
        const std::string text = "generation " + std::to_string(g);
        if (!log.WriteLog(3, 1, 0, 0, 0, -1, -1, 0, 0, text, "", "", 0, 0, 1)) return 3;
        const DATE listed = 39000 + static_cast<double>(g) / 86400;
        if (backupData.ExecuteSQL(0, backup::sql::InsertListedFile(
                                         0, {backup::DateKey(listed), listed, text, g, 60})) != S_OK ||
            backupData.WriteEventLog(6, 1, 1, 0, 1, 0, 0, 0, 0, text, "", "") != S_OK) {
            return 3;
        }
        std::memset(frame.data(), static_cast<int>(g & 0xFF), frame.size());
        const std::uint64_t time = t0 + 100 * static_cast<std::uint64_t>(g - *start);
        if (recording.PushFrame(time, 0, g % 10 == 0, 0, frame.data(), static_cast<int>(frame.size())) !=
            VQ5_PUSH_WRITTEN) {
            return 3;
        }
        if (g == *start + 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
