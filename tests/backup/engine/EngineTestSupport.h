#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BackupTestSupport.h"
#include "DvrServer.h"
#include "RecordedFileBody.h"
#include "RecordingStore.h"
#include "backup/data/SCHEDULELIST.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/engine/EngineContext.h"
#include "platform/Clock.h"
#include "platform/HiddenWindow.h"

namespace engine_test {

// 2024-03-09 12:00:00, the simulated DVR's last recorded day at noon.
DATE Noon();

// A DVR of two cameras recording on 2024-03-07 to 2024-03-09, each file
// `fileBytes` long, firmware 4213.00 (the time map) at API 7.43.
dvrsim::DeviceState Recorder(std::int64_t fileBytes = 3000);

// What the simulator sends for a file.
std::string BodyOf(dvrsim::DvrServer& dvr, const std::string& fileName);
// The simulator's files of a camera and day, as the file list names them.
std::vector<dvrsim::RecordingFile> FilesOf(dvrsim::DvrServer& dvr, int camera, int year, int month, int day);

// The requests whose path starts with `prefix` that carried credentials
// (the first try that only drew the challenge left out).
std::vector<dvrsim::JournalEntry> Sent(const dvrsim::DvrServer& dvr, const std::string& prefix);

// A message as a window got it.
struct Got {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Got&) const = default;
};

// A data module with DVR 0's database open at <folder>/backup/DVR1, its
// name "DVR1" and camera 0's alias "alias"; the engine's clocks (timers on a
// manual clock, the network on the system's) and short time-outs.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Dir() const { return root / "backup"; }
    std::filesystem::path DvrFolder() const { return Dir() / "DVR1"; }
    std::filesystem::path Database() const { return DvrFolder() / "filesta.bdb"; }
    void StartDvr(const dvrsim::DeviceState& state);
    // A slot for DVR 0 on the simulator.
    backup::SCHEDULELIST Slot(const std::string& cams = "11") const;

    // Runs the events and moves the timers' clock 100 ms at a time until
    // `done` holds; false after `limit` of real time.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(120));

    std::int64_t Rows(int camera, const std::string& where = "1=1");
    std::int64_t Number(const std::string& sql);

    QTemporaryDir temp;
    std::filesystem::path root;
    platform::ManualClock timers;
    std::unique_ptr<backup::TFORM_ADODataSetCenter> data;
    backup_test::Boxes boxes;
    std::unique_ptr<backup::EngineContext> context;
    std::unique_ptr<dvrsim::DvrServer> dvr;
};

}  // namespace engine_test
