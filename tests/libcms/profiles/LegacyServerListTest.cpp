/*
 * Checks the conversion of an older server list, with CMS as its root, into the PROFILE layout
 * under the same file name. Each good case writes a list to a fresh folder, converts it and loads
 * the result with LoadDataFromXml, so its checks cover writing and reading together. Each failing
 * case must report the right error kind and leave the file as it was. The last test skips the
 * conversion and reads an older list directly through CConfigData.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "FileText.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/CConfigData.h"
#include "libcms/profiles/ProfileLogin.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using profiles_test::Read;
using profiles_test::Write;

namespace {

// The UUID also goes into the name and the password, so a check can tell which entry a slot came
// from: "u3" gives "dvr u3" and "pw-u3".
std::string Dvr(const std::string& uuid, const std::string& more = "") {
    return "<DVR UUID=\"" + uuid + "\" Servername=\"dvr " + uuid + "\" IP=\"10.0.0.1\" Username=\"admin\" "
           "Password=\"pw-" + uuid + "\" Port=\"80\" Network=\"1\" Quality=\"2\" enabledalias=\"0\" enabled=\"1\" " +
           more + "/>";
}

// The OTHER element stands before the entries, so the reader has to pass over elements that are
// not a DVR.
std::string List(const std::string& dvrs) { return "<?xml version=\"1.0\"?><CMS><OTHER/>" + dvrs + "</CMS>"; }

TEST(LegacyServerList, ConvertsEdgeCasesOfTheOlderList) {
    const std::string longName(120, 'n');
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const CMS_CONFIG&)> check;
    };
    const Case cases[] = {
        {"a free third slot packs the rest", List(Dvr("u0") + Dvr("u1") + Dvr("") + Dvr("u3")),
         [](const CMS_CONFIG& c) {
             // The entry with the empty UUID marks a free slot. It is dropped, and u3 moves from
             // index 3 to index 2.
             EXPECT_EQ(c.DVR_COUNT, 3);
             EXPECT_EQ(c.DVR[2].UUID, "u3");
             EXPECT_EQ(c.DVR[2].NAME, "dvr u3");
             EXPECT_EQ(c.DVR[1].USER_PASSWD, "pw-u1") << "the password comes back, sealed in between";
         }},
        {"twenty cameras keep their count, names for sixteen",
         List(Dvr("u0", "cameras=\"20\" cameraname_15=\"last\" cameraname_16=\"ignored\" aliascameraname_00=\"a\"")),
         [](const CMS_CONFIG& c) {
             // The count may exceed the names kept: index 15 is the last name taken over, and
             // cameraname_16 is ignored although 20 cameras are reported.
             EXPECT_EQ(c.DVR[0].CAM_COUNT, 20);
             EXPECT_EQ(c.DVR[0].CAM_NAME[15], "last");
             EXPECT_EQ(c.DVR[0].CAM_NAME[16], "");
             EXPECT_EQ(c.DVR[0].ALIAS_NAME[0], "a");
         }},
        {"a long server name is cut to 99",
         List("<DVR UUID=\"u0\" Servername=\"" + longName + "\"/>"),
         [](const CMS_CONFIG& c) { EXPECT_EQ(c.DVR[0].NAME, std::string(99, 'n')); }},
        {"missing numbers read 0",
         List("<DVR UUID=\"u0\"/>"),
         [](const CMS_CONFIG& c) {
             // A missing number is no error, unlike one that is present but cannot be parsed, such
             // as the port in the failing cases below.
             EXPECT_EQ(c.DVR[0].PORT, 0);
             EXPECT_EQ(c.DVR[0].ENABLED, 0);
             EXPECT_EQ(c.DVR[0].MOTION_ALARM[3], 0);
         }},
        {"counts that are no number read 0, large ones are cut",
         List(Dvr("u0", "cameras=\"many\" DiCount=\"100\" DoCount=\"-3\"")),
         [](const CMS_CONFIG& c) {
             // Counts are forgiving where other numbers are not: "many" reads 0, 100 is cut to 64
             // and -3 is raised to 0.
             EXPECT_EQ(c.DVR[0].CAM_COUNT, 0);
             EXPECT_EQ(c.DVR[0].DI_COUNT, 64);
             EXPECT_EQ(c.DVR[0].DO_COUNT, 0);
         }},
        {"the older spelling of the audio switches",
         List(Dvr("u0", "cameras=\"1\" DiCount=\"4\" DoCount=\"4\" dialarmpaudio_03=\"1\" doalarmpaudio_02=\"1\" "
                        "dialarmaudio_01=\"1\" camextmsg_00=\"hello\" dosavelog_03=\"1\"")),
         [](const CMS_CONFIG& c) {
             // The first index is the kind of event, 1 for inputs and 2 for outputs, and the
             // second is the number in the attribute's name.
             EXPECT_EQ(c.DVR[0].ALARM_AUDIO[1][3], 1);
             EXPECT_EQ(c.DVR[0].ALARM_AUDIO[2][2], 1);
             // dialarmaudio_01, without the "p", is not read from an older list, so the switch
             // stays 0.
             EXPECT_EQ(c.DVR[0].ALARM_AUDIO[1][1], 0);
             EXPECT_EQ(c.DVR[0].EXT_MSG[0][0], "hello");
             EXPECT_EQ(c.DVR[0].SAVE_LOG[2][3], 1);
         }},
        {"the first of two equal UUIDs serves both slots",
         List(Dvr("same", "Quality=\"7\"") + "<DVR UUID=\"same\" Servername=\"second\" Port=\"81\"/>"),
         [](const CMS_CONFIG& c) {
             // Both entries are counted, but the values are looked up by UUID and the first match
             // wins. The second slot therefore gets port 80, not 81.
             EXPECT_EQ(c.DVR_COUNT, 2);
             EXPECT_EQ(c.DVR[1].NAME, "dvr same");
             EXPECT_EQ(c.DVR[1].PORT, 80);
         }},
        {"no profile passwords: an empty entry opens at level 1", List(Dvr("u0")),
         [](const CMS_CONFIG& c) {
             EXPECT_EQ(c.HEADER.ADMIN_PASSWD, "");
             EXPECT_EQ(c.HEADER.VERSION, "");
             // With both profile passwords empty, an empty entry matches and gives level 1.
             EXPECT_EQ(cms::AccessLevelForPassword("", c.HEADER), 1);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::path dir = velmora::test::MakeTempDir("legacy");
        Write(dir / "server.xml", k.file);
        cms::ConfigError error;
        ASSERT_TRUE(ConvertLegacyServerList(dir, &error)) << error.Message();
        // The older list has no PROFILE element, so finding one shows that the file was rewritten.
        EXPECT_NE(Read(dir / "server.xml").find("<PROFILE"), std::string::npos);
        auto config = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml((dir / "server.xml").string(), config.get()), cms::ServerLoad::Read);
        k.check(*config);
    }
}

TEST(LegacyServerList, FailedConversionsLeaveTheFile) {
    struct Case {
        const char* name;
        // nullopt means that no file is written at all, while an empty string writes a file of
        // zero bytes. Both end in CannotRead.
        std::optional<std::string> file;
        cms::ConfigError::Kind kind;
    };
    // The bad port is the digit 8 followed by the letter O. The last case already has PROFILE as
    // its root and is refused, so a current list is not converted again.
    const Case cases[] = {
        {"a number that is none", List(Dvr("u0", "motionalarm_04=\"on\"")), cms::ConfigError::Kind::NotANumber},
        {"a port that is none", List("<DVR UUID=\"u0\" Port=\"8O\"/>"), cms::ConfigError::Kind::NotANumber},
        {"no file", std::nullopt, cms::ConfigError::Kind::CannotRead},
        {"an empty file", std::string(), cms::ConfigError::Kind::CannotRead},
        {"not XML", std::string("<CMS><DVR"), cms::ConfigError::Kind::CannotRead},
        {"a current server.xml",
         std::string("<?xml version=\"1.0\"?><PROFILE VERSION=\"Velmora-2.30\" ADMIN_PASSWD=\"x\" USER_PASSWD=\"\">"
                     "<DVR_LIST/></PROFILE>"),
         cms::ConfigError::Kind::CannotRead},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::path dir = velmora::test::MakeTempDir("legacy");
        if (k.file) Write(dir / "server.xml", *k.file);
        cms::ConfigError error;
        EXPECT_FALSE(ConvertLegacyServerList(dir, &error));
        EXPECT_EQ(error.kind, k.kind) << error.Message();
        if (k.file) {
            EXPECT_EQ(Read(dir / "server.xml"), *k.file);
        } else {
            // A failed conversion must not leave a new file behind either.
            EXPECT_FALSE(fs::exists(dir / "server.xml"));
        }
    }
}

TEST(LegacyServerList, ReaderObjectFillsSixtyFourSlotsAtMost) {
    fs::path dir = velmora::test::MakeTempDir("legacy");
    std::string dvrs;
    // Six entries more than the 64 slots hold, numbered so that u63 belongs in the last one.
    for (int i = 0; i < 70; ++i) dvrs += Dvr("u" + std::to_string(i));
    fs::create_directories(dir / "sub");
    Write(dir / "sub" / "server.xml", List(dvrs));
    CConfigData data(dir, "sub");
    EXPECT_FALSE(data.Error().IsError());
    // The surplus entries are no error: parsing still returns 0. It has to run before
    // CopyDvrConfigs, which hands out what was parsed.
    EXPECT_EQ(data.ParseDvrList(), 0);
    auto config = std::make_unique<CMS_CONFIG>();
    data.CopyDvrConfigs(*config);
    EXPECT_EQ(config->DVR[63].UUID, "u63");
    EXPECT_EQ(config->DVR[63].NAME, "dvr u63");
}

}  // namespace
