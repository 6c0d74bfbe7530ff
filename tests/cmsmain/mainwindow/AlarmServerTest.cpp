/*
 * Drives the alarm server through its COM interfaces and checks the creation result or the log
 * file that its calls leave behind. Each test builds a Server, which registers the class, creates
 * the object and points its log at a temporary folder. Whatever should influence creation must be
 * in place before that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "cmsmain/alarmserver/CAlarmServer.h"
#include "platform/AtomicFile.h"
#include "platform/ComRuntime.h"
#include "platform/RegistryKey.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

struct Server {
    Server() {
        cmsmain::RegisterAlarmServer();
        hr = platform::CoCreateInstance(CLSID_CAlarmServer, nullptr, IID_CAlarmServerInterface, server.put_void());
        // A refused creation leaves the pointer null, and the test that expects this must still
        // get through the constructor.
        if (server) {
            platform::ComPtr<IAlarmServerLog> log;
            EXPECT_EQ(server.As(&log), S_OK);
            log->SetLogFolder(folder.string());
        }
    }
    // Only text ended by a newline counts as a line, and a missing file gives an empty list.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string text = platform::ReadFileBytes(folder / cmsmain::kAlarmServerLogName).value_or("");
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = text.substr(start, end - start);
            // Without a tab, find returns npos, and adding 1 wraps to 0, so the whole line is
            // kept.
            lines.push_back(line.substr(line.find('\t') + 1));  // without the time
        }
        return lines;
    }

    fs::path folder = velmora::test::MakeTempDir();
    platform::ComPtr<CAlarmServerInterface> server;
    HRESULT hr = E_FAIL;
};

TEST(AlarmServer, LogsItsSetUpAndEveryNoticeOneLineEach) {
    Server s;
    ASSERT_EQ(s.hr, S_OK);
    EXPECT_EQ(s.server->ConfigureAlarmServer("0911", "0922", "", "COM2", "9600", "30"), S_OK);
    EXPECT_EQ(s.server->SendAlarmNotice("CMS:Head, DVR:Lobby, Motion Event Detected on Door", 2, 0, 3), S_OK);
    EXPECT_EQ(s.server->SendAlarmNotice("", 0, 63, 0), S_OK);
    EXPECT_EQ(s.server->SendAlarmNotice("two\nlines\tand a tab", 1, 1, 0), S_OK);
    // Empty arguments keep their column, hence the two tabs after 0922. A newline or tab inside
    // the text becomes a space, so a notice stays one record.
    EXPECT_EQ(s.Lines(), (std::vector<std::string>{
                             "setup\t0911\t0922\t\tCOM2\t9600\t30",
                             "notice\t2\t0\t3\tCMS:Head, DVR:Lobby, Motion Event Detected on Door",
                             "notice\t0\t63\t0\t",
                             "notice\t1\t1\t0\ttwo lines and a tab",
                         }));
    struct stat st {};
    ASSERT_EQ(stat((s.folder / cmsmain::kAlarmServerLogName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AlarmServer, AFullLogKeepsItsNewerHalf) {
    Server s;
    ASSERT_EQ(s.hr, S_OK);
    std::string old;
    // Stops at the first size above the limit, so the next notice has to shorten the file.
    for (int i = 0; old.size() <= cmsmain::kAlarmServerLogLimit; ++i) old += "t\tnotice\t0\t0\t0\told " + std::to_string(i) + "\n";
    ASSERT_TRUE(platform::WriteFileAtomic(s.folder / cmsmain::kAlarmServerLogName, old));
    s.server->SendAlarmNotice("newest", 0, 0, 0);
    const std::string text = *platform::ReadFileBytes(s.folder / cmsmain::kAlarmServerLogName);
    EXPECT_LE(text.size(), cmsmain::kAlarmServerLogLimit);
    // rfind from position 0 can match only at the very start.
    EXPECT_EQ(text.rfind("t\tnotice", 0), 0u) << "cut at a line start";
    EXPECT_EQ(s.Lines().back(), "notice\t0\t0\t0\tnewest");
}

TEST(AlarmServer, ASettingMakesItUnavailable) {
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, cmsmain::kAlarmServerKey));
    key.WriteString("Enabled", "N");
    Server s;
    EXPECT_EQ(s.hr, CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(s.server);
}

}  // namespace
