/*
 * Checks that server.xml and the CMS_CONFIG record turn into each other without loss, and that bad
 * input is refused or bounded. Round-trip tests fill a record with FillSlot, save it with
 * SaveDataToXml and compare what LoadDataFromXml returns. Reader tests build a document from Doc,
 * Dvr and Cam, change one detail with Replace, and pass it to LoadText, which returns the result,
 * the error and the record together. Files go into folders from NewDir, while DVR passwords are
 * sealed under the default key file, which lies outside them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ConfigTestUtil.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"

using cms::ConfigError;
using cms::ServerLoad;
using namespace config_test;

namespace {

// make_unique value-initialises the record, so it starts out equal to the CMS_CONFIG{} the tests
// compare against.
std::unique_ptr<CMS_CONFIG> NewConfig() { return std::make_unique<CMS_CONFIG>(); }

// A slot with every kind of field set, distinguishable by `seed`.
void FillSlot(CMS_CONFIG& c, int slot, int seed, int cams, int settings) {
    // The DVR and its backup schedule lie in separate arrays joined only by the slot index, so
    // both have to be filled at the same index.
    DVR_CONFIG& d = c.DVR[static_cast<std::size_t>(slot)];
    REMOTE_BACKUP_SCHEDULE& s = c.BACKUP_SCHEDULE[static_cast<std::size_t>(slot)];
    std::string tag = std::to_string(seed);
    d.NAME = "DVR " + tag;
    d.IP = "10.0.0." + tag;
    d.USER_NAME = "admin" + tag;
    d.USER_PASSWD = "secret-" + tag;
    d.PORT = 8000 + seed;
    d.STREAM_MODE = 1;
    d.NETWORK = 12;
    d.NETWORK_SAVING_MODE = 1;
    d.QUALITY = 2;
    d.ENABLED_ALIAS = 1;
    d.ENABLED = 1;
    d.UUID = "{uuid-" + tag + "}";
    // The count must match the channels filled below; cams may be at most 64, the highest channel
    // number being 63.
    d.CAM_COUNT = cams;
    d.DI_COUNT = 2;
    d.DO_COUNT = 1;
    for (int n = 0; n < cams; ++n) {
        auto i = static_cast<std::size_t>(n);
        d.CAM_NAME[i] = "cam " + std::to_string(n);
        d.ALIAS_NAME[i] = "alias " + std::to_string(n);
        d.MOTION_ALARM[i] = n % 2;
        // The offsets 1, 2 and 3 give each field its own value within a channel, so two fields
        // swapped by the reader or writer would show up.
        d.ALARM_POPUP[0][i] = 1 + n;
        d.ALARM_AUDIO[0][i] = 2 + n;
        d.SAVE_LOG[0][i] = 3 + n;
        // Markup characters, quotes and a line break test the escaping. A raw line break in an
        // attribute would come back as a space after XML normalisation.
        d.EXT_MSG[0][i] = "msg <" + std::to_string(n) + "> & \"quoted\"\nline";
    }
    d.DI_ALIAS_NAME = {"door", "window"};
    d.DO_ALIAS_NAME = {"siren"};
    // Row 0 belongs to cameras. These two rows must stay within the counts set above, the second
    // of two DI and the single DO, or the values would not be written and the round trip would
    // fail.
    d.ALARM_POPUP[1][1] = 7;
    d.SAVE_LOG[2][0] = 9;
    d.EXT_MSG[2][0] = "out";
    s.BACKUP_ENABLE = "1";
    // A negative number shows that the sign survives.
    s.LAST_UPDATE = -5;
    s.BACKUP_CAM = "1010";
    s.DIR = "/backup/" + tag;
    s.BAND_WIDTH = 512;
    s.GetList = "3";
    s.BACKUP_ORDER = "0";
    // Settings go with cameras by position. With fewer settings than cameras the reader returns
    // one for each camera, the rest empty, so an exact round trip needs settings equal to cams.
    for (int n = 0; n < settings; ++n) {
        s.CAMERA_SETTINGS.push_back({1, n, "2024/01/02  10:00:00", "2024/01/01 00:00:00", "2024/01/31 23:59:59",
                                     "1 00:10:00"});
    }
}

// The arguments are pasted in as they are, without escaping, so callers must pass text that is
// valid inside XML. The tail follows DVR_LIST within the root.
std::string Doc(const std::string& version, const std::string& dvr_list, const std::string& tail = "") {
    return "<?xml version=\"1.0\"?><PROFILE VERSION=\"" + version +
           "\" ADMIN_PASSWD=\"\" USER_PASSWD=\"\"><DVR_LIST>" + dvr_list + "</DVR_LIST>" + tail + "</PROFILE>";
}

// STREAM_MODE, NETWORK_SAVING_MODE and all backup attributes are left out on purpose, for the
// tests of defaults and of versions. The password is clear text, which the reader accepts as it
// is.
const std::string kDvrAttrs =
    "UUID=\"u1\" NAME=\"d\" IP=\"h\" PORT=\"80\" USER_NAME=\"admin\" USER_PASSWD=\"pw\" "
    "NETWORK=\"1\" QUALITY=\"2\" ENABLED_ALIAS=\"0\" ENABLED=\"1\"";

// The children go straight into the element, so they may be cameras, outputs or elements of an
// unknown name.
std::string Dvr(const std::string& attrs, const std::string& children = "") {
    return "<DVR " + attrs + ">" + children + "</DVR>";
}

// Without extra the camera carries no backup attributes. The number is not checked, which lets
// tests write -1 or 64.
std::string Cam(int no, const std::string& extra = "") {
    return "<CAM NO=\"" + std::to_string(no) +
           "\" NAME=\"c\" ALARM_POPUP=\"1\" ALARM_AUDIO=\"2\" SAVE_LOG=\"3\" EXT_MSG=\"e\" ALIAS_NAME=\"a\" "
           "MOTION_ALARM=\"1\" " + extra + "/>";
}

// Changes the first match only. If the text is not found the test is marked as failed, so a case
// cannot pass just because its pattern no longer fits kDvrAttrs.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Owns the record that was read, so that a test can look at it after a load of any outcome.
struct Loaded {
    ServerLoad result;
    ConfigError error;
    std::unique_ptr<CMS_CONFIG> config;
};

// Writes the text byte for byte, without going through SaveDataToXml, so documents the writer
// would never produce can be read too.
Loaded LoadText(const std::string& text) {
    auto path = NewDir() / "server.xml";
    WriteText(path, text);
    Loaded out{ServerLoad::Failed, {}, NewConfig()};
    out.result = LoadDataFromXml(path, out.config.get(), &out.error);
    return out;
}

// Names come in document order, so comparing the lists checks the order as well as the set.
std::vector<std::string> AttributeNames(pugi::xml_node n) {
    std::vector<std::string> names;
    for (pugi::xml_attribute a : n.attributes()) names.emplace_back(a.name());
    return names;
}

}  // namespace

// Slots 0 and 2 are in use and slot 1 has no UUID, so slot 2 must come back as slot 1, together
// with its backup schedule. Were the two arrays packed differently, a schedule would end up with
// the wrong DVR.
TEST(ServerXml, RoundTripPacksUsedSlotsAndKeepsEveryField) {
    auto c = NewConfig();
    c->HEADER.VERSION = "Velmora-2.30";
    FillSlot(*c, 0, 1, 3, 3);
    c->DVR[1].NAME = "named but free";  // no UUID: not written
    // Fills a DVR to its limit of 64 cameras and 64 settings.
    FillSlot(*c, 2, 2, 64, 64);
    c->DVR_COUNT = 17;  // the writer goes by the UUIDs alone
    c->BACKUP_GLOBAL.BACKUP_BW = "100";
    c->BACKUP_GLOBAL.ALARM_AUDIO_FILE = "/snd/alarm.wav";
    auto path = NewDir() / "server.xml";
    ASSERT_TRUE(SaveDataToXml(path, c.get()));

    auto back = NewConfig();
    ASSERT_EQ(LoadDataFromXml(path, back.get()), ServerLoad::Read);
    EXPECT_EQ(back->DVR_COUNT, 2);
    // The comparison includes USER_PASSWD: the file holds it sealed, while both records hold it in
    // the clear.
    EXPECT_EQ(back->DVR[0], c->DVR[0]);
    EXPECT_EQ(back->DVR[1], c->DVR[2]);
    EXPECT_FALSE(back->DVR[2].InUse());
    EXPECT_EQ(back->BACKUP_SCHEDULE[0], c->BACKUP_SCHEDULE[0]);
    EXPECT_EQ(back->BACKUP_SCHEDULE[1], c->BACKUP_SCHEDULE[2]);
    EXPECT_EQ(back->BACKUP_GLOBAL, c->BACKUP_GLOBAL);
    EXPECT_EQ(back->HEADER.VERSION, "Velmora-2.30");
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST(ServerXml, DocumentHasTheDeclarationOrderAndNoIndentation) {
    auto c = NewConfig();
    c->HEADER.VERSION = "Velmora-2.30";
    FillSlot(*c, 0, 1, 1, 0);
    auto path = NewDir() / "server.xml";
    ASSERT_TRUE(SaveDataToXml(path, c.get()));
    std::string text = ReadText(path);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?><PROFILE ")) << text.substr(0, 60);
    // The camera's EXT_MSG contains a line break, so this also shows that it was written as a
    // character reference.
    EXPECT_EQ(text.find("\n"), std::string::npos);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    pugi::xml_node root = doc.document_element();
    EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"VERSION", "ADMIN_PASSWD", "USER_PASSWD"}));
    EXPECT_STREQ(root.first_child().name(), "DVR_LIST");
    EXPECT_STREQ(root.last_child().name(), "REMOTE_BACKUP_CONFIG");
    pugi::xml_node dvr = root.child("DVR_LIST").child("DVR");
    EXPECT_EQ(AttributeNames(dvr),
              (std::vector<std::string>{"NAME", "IP", "PORT", "USER_NAME", "USER_PASSWD", "UUID", "STREAM_MODE",
                                        "NETWORK", "NETWORK_SAVING_MODE", "QUALITY", "ENABLED_ALIAS", "ENABLED",
                                        "BACKUP_ENABLE", "LAST_UPDATE", "BACKUP_CAM", "BAND_WIDTH", "GetList",
                                        "BACKUP_ORDER", "DIR"}));
    // Two inputs and one output were set in FillSlot, so DI appears twice, after the cameras and
    // before DO.
    std::vector<std::string> kids;
    for (pugi::xml_node k : dvr.children()) kids.emplace_back(k.name());
    EXPECT_EQ(kids, (std::vector<std::string>{"CAM", "DI", "DI", "DO"}));
    // The camera has no backup setting: six empty attributes.
    pugi::xml_node cam = dvr.child("CAM");
    EXPECT_EQ(AttributeNames(cam),
              (std::vector<std::string>{"NO", "NAME", "ALARM_POPUP", "ALARM_AUDIO", "SAVE_LOG", "EXT_MSG",
                                        "ALIAS_NAME", "MOTION_ALARM", "TASK_TYPE", "TIME_RANGE",
                                        "START_DATE_TIME", "FROM_DATE_TIME", "TO_DATE_TIME", "INTERVAL"}));
    // The attribute is there but empty. A missing one would also give an empty value, which is why
    // the names are compared first.
    EXPECT_STREQ(cam.attribute("TASK_TYPE").value(), "");
    EXPECT_EQ(AttributeNames(dvr.child("DI")),
              (std::vector<std::string>{"NO", "ALIAS_NAME", "ALARM_POPUP", "ALARM_AUDIO", "SAVE_LOG", "EXT_MSG"}));
    EXPECT_EQ(AttributeNames(root.child("REMOTE_BACKUP_CONFIG")).size(), 9u);
}

// A camera without a backup setting is written with empty attributes; its
// own reader takes them back at every version that reads backup data.
TEST(ServerXml, CamerasWithoutBackupSettingRoundTripAtEveryVersion) {
    // Version 3.00 is the strict one: it fails on a missing backup attribute, so the writer has to
    // put out empty ones instead of leaving them away.
    for (const char* version : {"Velmora-2.30", "Velmora-3.00", "Velmora-2.3"}) {
        SCOPED_TRACE(version);
        auto c = NewConfig();
        c->HEADER.VERSION = version;
        FillSlot(*c, 0, 1, 3, 1);
        auto path = NewDir() / "server.xml";
        ASSERT_TRUE(SaveDataToXml(path, c.get()));
        auto back = NewConfig();
        ConfigError error;
        ASSERT_EQ(LoadDataFromXml(path, back.get(), &error), ServerLoad::Read) << error.Message();
        const auto& settings = back->BACKUP_SCHEDULE[0].CAMERA_SETTINGS;
        // One setting was saved for three cameras, and three come back, which keeps setting and
        // camera at the same position.
        ASSERT_EQ(settings.size(), 3u);
        EXPECT_EQ(settings[0], c->BACKUP_SCHEDULE[0].CAMERA_SETTINGS[0]);
        // Empty attributes read as a default setting, with an empty TASK_TYPE taken as 0 and not
        // as a bad number.
        EXPECT_EQ(settings[1], Camera_Backup_Setting{});
        EXPECT_EQ(settings[2], Camera_Backup_Setting{});
    }
}

TEST(ServerXml, BackupAttributesFollowTheConfigurationVersion) {
    const std::string backup =
        "BACKUP_ENABLE=\"1\" BACKUP_CAM=\"11\" DIR=\"/b\" BAND_WIDTH=\"64\" GetList=\"2\" BACKUP_ORDER=\"1\" "
        "LAST_UPDATE=\"9\"";
    const std::string cam_backup =
        "TASK_TYPE=\"1\" TIME_RANGE=\"1\" START_DATE_TIME=\"s\" FROM_DATE_TIME=\"f\" TO_DATE_TIME=\"t\" "
        "INTERVAL=\"i\"";
    // The expected settings and backup values are compared only when the load succeeds; in a row
    // that fails, only the error counts.
    struct Case {
        const char* name;
        std::string version;
        std::string dvr_extra;
        std::string cam_extra;
        ServerLoad result;
        int settings;  // camera settings read
        bool backup;   // DVR backup data read
        ConfigError::Kind error = ConfigError::Kind::None;
        const char* attribute = "";
    };
    // Three rules by version: with none or 0.0 backup attributes are ignored even if present, with
    // 2.30 they may be absent, with 3.00 they must be there. At 2.30 a camera without them still
    // yields one default setting. An empty TASK_TYPE means 0, but an empty BAND_WIDTH is an error.
    const std::vector<Case> cases = {
        {"no version reads nothing", "", backup, cam_backup, ServerLoad::Read, 0, false},
        {"version 0 reads nothing", "Velmora-0.0", backup, cam_backup, ServerLoad::Read, 0, false},
        {"2.30 reads what is there", "Velmora-2.30", backup, cam_backup, ServerLoad::Read, 1, true},
        {"2.30 takes absence", "Velmora-2.30", "", "", ServerLoad::Read, 1, false},
        {"2.30 empty task type is 0", "Velmora-2.30", "", "TASK_TYPE=\"\" TIME_RANGE=\"\"", ServerLoad::Read, 1,
         false},
        {"2.30 empty bandwidth fails", "Velmora-2.30", "BAND_WIDTH=\"\"", "", ServerLoad::Failed, 0, false,
         ConfigError::Kind::NotANumber, "BAND_WIDTH"},
        {"2.30 bad last update fails", "Velmora-2.30", "LAST_UPDATE=\"x1\"", "", ServerLoad::Failed, 0, false,
         ConfigError::Kind::NotANumber, "LAST_UPDATE"},
        {"3.00 reads everything", "Velmora-3.00", backup, cam_backup, ServerLoad::Read, 1, true},
        {"3.00 requires the DVR's", "Velmora-3.00", "", cam_backup, ServerLoad::Failed, 0, false,
         ConfigError::Kind::MissingAttribute, "BACKUP_ENABLE"},
        {"3.00 requires the camera's", "Velmora-3.00", backup, "TASK_TYPE=\"1\"", ServerLoad::Failed, 0, true,
         ConfigError::Kind::MissingAttribute, "TIME_RANGE"},
        {"3.00 empty task type is 0", "Velmora-3.00", backup,
         "TASK_TYPE=\"\" TIME_RANGE=\"\" START_DATE_TIME=\"\" FROM_DATE_TIME=\"\" TO_DATE_TIME=\"\" INTERVAL=\"\"",
         ServerLoad::Read, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One DVR with camera 0 is enough, since the DVR and the camera parts are varied
        // separately.
        Loaded l = LoadText(Doc(k.version, Dvr(kDvrAttrs + " " + k.dvr_extra, Cam(0, k.cam_extra))));
        ASSERT_EQ(l.result, k.result) << l.error.Message();
        EXPECT_EQ(l.error.kind, k.error);
        EXPECT_EQ(l.error.attribute, k.attribute);
        // A failed load has no record worth checking.
        if (k.result != ServerLoad::Read) continue;
        const REMOTE_BACKUP_SCHEDULE& s = l.config->BACKUP_SCHEDULE[0];
        ASSERT_EQ(s.CAMERA_SETTINGS.size(), static_cast<std::size_t>(k.settings));
        EXPECT_EQ(s.BACKUP_ENABLE, k.backup ? "1" : "");
        EXPECT_EQ(s.BAND_WIDTH, k.backup ? 64 : 0);
        EXPECT_EQ(s.LAST_UPDATE, k.backup ? 9 : 0);
        EXPECT_EQ(s.BACKUP_ORDER, k.backup ? "1" : "");
        // The full set of camera attributes must arrive field by field; the other rows with a
        // setting have absent or empty ones and must give the default.
        if (k.settings && k.cam_extra == cam_backup) {
            EXPECT_EQ(s.CAMERA_SETTINGS[0], (Camera_Backup_Setting{1, 1, "s", "f", "t", "i"}));
        } else if (k.settings) {
            EXPECT_EQ(s.CAMERA_SETTINGS[0], Camera_Backup_Setting{});
        }
    }
}

TEST(ServerXml, RequiredAndOptionalDvrAttributes) {
    struct Case {
        const char* name;
        std::string attrs;
        ServerLoad result;
        ConfigError::Kind error;
        const char* attribute;
    };
    // A number must be the whole text, so "8o" fails despite its leading digit. 4294967376 is 2^32
    // + 80: cut to 32 bits it would pass as port 80, so it has to be refused and not wrapped.
    const std::vector<Case> cases = {
        {"stream and saving modes default to 0", kDvrAttrs, ServerLoad::Read, ConfigError::Kind::None, ""},
        {"missing PORT", Replace(kDvrAttrs, "PORT=\"80\" ", ""), ServerLoad::Failed,
         ConfigError::Kind::MissingAttribute, "PORT"},
        {"PORT not a number", Replace(kDvrAttrs, "PORT=\"80\"", "PORT=\"8o\""), ServerLoad::Failed,
         ConfigError::Kind::NotANumber, "PORT"},
        {"PORT beyond 32 bits", Replace(kDvrAttrs, "PORT=\"80\"", "PORT=\"4294967376\""), ServerLoad::Failed,
         ConfigError::Kind::NotANumber, "PORT"},
        {"missing UUID", Replace(kDvrAttrs, "UUID=\"u1\" ", ""), ServerLoad::Failed,
         ConfigError::Kind::MissingAttribute, "UUID"},
        {"missing USER_PASSWD", Replace(kDvrAttrs, "USER_PASSWD=\"pw\" ", ""), ServerLoad::Failed,
         ConfigError::Kind::MissingAttribute, "USER_PASSWD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Loaded l = LoadText(Doc("Velmora-2.30", Dvr(k.attrs, Cam(0))));
        ASSERT_EQ(l.result, k.result);
        EXPECT_EQ(l.error.kind, k.error);
        EXPECT_EQ(l.error.attribute, k.attribute);
        if (k.result == ServerLoad::Read) {
            EXPECT_EQ(l.config->DVR[0].STREAM_MODE, 0);
            EXPECT_EQ(l.config->DVR[0].NETWORK_SAVING_MODE, 0);
            EXPECT_EQ(l.config->DVR[0].PORT, 80);
            EXPECT_EQ(l.config->DVR[0].USER_PASSWD, "pw");
        } else {
            // The error names the element, the attribute and the file, which lets an operator find
            // the faulty place.
            EXPECT_EQ(l.error.element, "DVR");
            EXPECT_NE(l.error.Message().find(k.attribute), std::string::npos) << l.error.Message();
            EXPECT_NE(l.error.Message().find("server.xml"), std::string::npos) << l.error.Message();
        }
    }
    // A channel child's attributes are required whatever its name.
    Loaded l = LoadText(Doc("", Dvr(kDvrAttrs, "<XX NO=\"0\" ALIAS_NAME=\"\"/>")));
    EXPECT_EQ(l.result, ServerLoad::Failed);
    // NO and ALIAS_NAME are present, so ALARM_POPUP is the first one found missing.
    EXPECT_EQ(l.error.attribute, "ALARM_POPUP");
}

TEST(ServerXml, ReadingClearsTheRecordAndTellsAMissingFileApart) {
    auto dir = NewDir();
    auto c = NewConfig();
    // The record is filled again before the loads below, because only a used record can show that
    // a load cleared it.
    FillSlot(*c, 0, 1, 2, 0);
    c->HEADER.ADMIN_PASSWD = "other profile";
    c->DVR_COUNT = 1;

    EXPECT_EQ(LoadDataFromXml(dir / "server.xml", c.get()), ServerLoad::NoFile);
    // Even without a file the old profile must be gone, or its DVRs and passwords would pass for
    // those of the new one.
    EXPECT_EQ(*c, CMS_CONFIG{});

    FillSlot(*c, 0, 1, 2, 0);
    // Element names are case-sensitive, so Profile is a wrong root although the document is well
    // formed.
    WriteText(dir / "server.xml", "<?xml version=\"1.0\"?><Profile VERSION=\"\"/>");
    EXPECT_EQ(LoadDataFromXml(dir / "server.xml", c.get()), ServerLoad::WrongRoot);
    EXPECT_EQ(*c, CMS_CONFIG{});

    FillSlot(*c, 0, 1, 2, 0);
    ConfigError error;
    // The open elements are never closed, as in a file cut off while being written.
    WriteText(dir / "server.xml", "<PROFILE VERSION=\"\" ADMIN_PASSWD=\"\" USER_PASSWD=\"\"><DVR_LIST>");
    EXPECT_EQ(LoadDataFromXml(dir / "server.xml", c.get(), &error), ServerLoad::Failed);
    EXPECT_EQ(error.kind, ConfigError::Kind::NotWellFormed);
    EXPECT_EQ(*c, CMS_CONFIG{});

    FillSlot(*c, 0, 1, 2, 0);
    // An empty path is refused, yet the record is still cleared, as with the other failures.
    EXPECT_EQ(LoadDataFromXml("", c.get(), &error), ServerLoad::BadArguments);
    EXPECT_EQ(*c, CMS_CONFIG{});
    EXPECT_EQ(LoadDataFromXml(dir / "server.xml", nullptr), ServerLoad::BadArguments);
}

TEST(ServerXml, SlotsAndChannelsFollowElementOrderWithinBounds) {
    // A single CAM numbered 5: one camera, its data at index 5.
    Loaded one = LoadText(Doc("", Dvr(kDvrAttrs, Cam(5))));
    ASSERT_EQ(one.result, ServerLoad::Read);
    // The count goes by elements and the index by NO, so a count of 1 does not mean that the data
    // is at index 0.
    EXPECT_EQ(one.config->DVR[0].CAM_COUNT, 1);
    EXPECT_EQ(one.config->DVR[0].CAM_NAME[5], "c");
    EXPECT_EQ(one.config->DVR[0].ALARM_AUDIO[0][5], 2);

    // Numbers outside 0..63 are skipped, the load goes on.
    Loaded bad = LoadText(Doc("Velmora-2.30", Dvr(kDvrAttrs, Cam(-1) + Cam(64) + Cam(63) +
                                                                 "<DI NO=\"64\" ALIAS_NAME=\"x\" ALARM_POPUP=\"1\" "
                                                                 "ALARM_AUDIO=\"1\" SAVE_LOG=\"1\" EXT_MSG=\"\"/>")));
    ASSERT_EQ(bad.result, ServerLoad::Read);
    // Of -1, 64 and 63 only the last is within range. A skipped camera adds neither to the count
    // nor to the settings, which keeps the two in step.
    EXPECT_EQ(bad.config->DVR[0].CAM_COUNT, 1);
    EXPECT_EQ(bad.config->DVR[0].CAM_NAME[63], "c");
    EXPECT_EQ(bad.config->DVR[0].DI_COUNT, 0);
    EXPECT_EQ(bad.config->BACKUP_SCHEDULE[0].CAMERA_SETTINGS.size(), 1u);

    // 65 cameras: the count and the settings stop at 64.
    std::string cams;
    // The 65th camera has number 0 again. Its number is valid, so only the limit on the count can
    // stop it.
    for (int i = 0; i < 65; ++i) cams += Cam(i % 64);
    Loaded many = LoadText(Doc("Velmora-2.30", Dvr(kDvrAttrs, cams)));
    ASSERT_EQ(many.result, ServerLoad::Read);
    EXPECT_EQ(many.config->DVR[0].CAM_COUNT, 64);
    EXPECT_EQ(many.config->BACKUP_SCHEDULE[0].CAMERA_SETTINGS.size(), 64u);

    // 65 DVRs: 64 slots; a child of another name takes its slot and counts;
    // a DVR with an empty UUID is read and counted.
    std::string dvrs = Dvr(Replace(kDvrAttrs, "UUID=\"u1\"", "UUID=\"\"")) + "<OTHER/>";
    // Slot 0 is the DVR without UUID and slot 1 is OTHER, so i is also the slot number. d64 is the
    // 65th child and finds no slot. These DVRs all share the UUID u1, which the reader accepts.
    for (int i = 2; i < 65; ++i) dvrs += Dvr(Replace(kDvrAttrs, "NAME=\"d\"", "NAME=\"d" + std::to_string(i) + "\""));
    Loaded full = LoadText(Doc("", dvrs));
    ASSERT_EQ(full.result, ServerLoad::Read);
    EXPECT_EQ(full.config->DVR_COUNT, 64);
    EXPECT_EQ(full.config->DVR[0].NAME, "d");
    EXPECT_FALSE(full.config->DVR[0].InUse());
    // The stray element uses up its slot but leaves it at its defaults.
    EXPECT_EQ(full.config->DVR[1], DVR_CONFIG{});
    EXPECT_EQ(full.config->DVR[63].NAME, "d63");

    // The next save drops the DVR without UUID and the stray slot.
    auto path = NewDir() / "server.xml";
    ASSERT_TRUE(SaveDataToXml(path, full.config.get()));
    auto back = NewConfig();
    ASSERT_EQ(LoadDataFromXml(path, back.get()), ServerLoad::Read);
    // Of 64 slots, 0 and 1 have no UUID, which leaves 62, and d2 moves to the front.
    EXPECT_EQ(back->DVR_COUNT, 62);
    EXPECT_EQ(back->DVR[0].NAME, "d2");
}

TEST(ServerXml, GlobalBackupAndUnknownChildren) {
    Loaded l = LoadText(Doc("Velmora-3.00", "", "<REMOTE_BACKUP_CONFIG/><SOMETHING_ELSE/>"));
    ASSERT_EQ(l.result, ServerLoad::Read);
    // Unlike the backup attributes of a DVR, the global ones are optional even at version 3.00.
    EXPECT_EQ(l.config->BACKUP_GLOBAL, REMOTE_BACKUP_GLOBAL{});
    EXPECT_EQ(l.config->DVR_COUNT, 0);

    Loaded some = LoadText(Doc("", "", "<REMOTE_BACKUP_CONFIG GC_TYPE=\"2\" KEEP_DATE_RANGE=\"-1\"/>"));
    // The document has no version, so the global backup data is read regardless of it. The values
    // stay text, including the minus sign.
    EXPECT_EQ(some.config->BACKUP_GLOBAL.GC_TYPE, "2");
    EXPECT_EQ(some.config->BACKUP_GLOBAL.KEEP_DATE_RANGE, "-1");
    EXPECT_EQ(some.config->BACKUP_GLOBAL.BACKUP_BW, "");
}

TEST(ServerXml, TextsAreCutToTheirWidthOnACharacterBoundary) {
    auto c = NewConfig();
    FillSlot(*c, 0, 1, 1, 0);
    std::string long_name;
    for (int i = 0; i < 60; ++i) long_name += "\xC3\xA9";  // 120 bytes of two-byte characters
    c->DVR[0].NAME = long_name;
    // A one-byte character repeated 110 times shows the plain width of the field, 103 bytes.
    c->DVR[0].UUID = std::string(110, 'u');
    c->HEADER.VERSION = "Velmora-2.30-and-more";
    auto path = NewDir() / "server.xml";
    ASSERT_TRUE(SaveDataToXml(path, c.get()));
    auto back = NewConfig();
    ASSERT_EQ(LoadDataFromXml(path, back.get()), ServerLoad::Read);
    // 98 bytes are 49 whole characters. A cut at an odd length would leave half a character and
    // make the text invalid UTF-8.
    EXPECT_EQ(back->DVR[0].NAME, long_name.substr(0, 98));
    EXPECT_EQ(back->DVR[0].UUID, std::string(103, 'u'));
    // The first 15 bytes remain, and the version in front of them is still complete.
    EXPECT_EQ(back->HEADER.VERSION, "Velmora-2.30-an");

    // A longer text in a file is cut on reading as well.
    Loaded l = LoadText(Doc("", Dvr(Replace(kDvrAttrs, "NAME=\"d\"", "NAME=\"" + long_name + "\""))));
    // This text never passed through the writer, so the reader must do the cutting itself.
    EXPECT_EQ(l.config->DVR[0].NAME, long_name.substr(0, 98));
}

TEST(ServerXml, CompareDvrListComparesLogicalValues) {
    auto a = NewConfig();
    FillSlot(*a, 3, 1, 4, 0);
    // A full copy, so each later difference is one the test makes itself.
    auto b = std::make_unique<CMS_CONFIG>(*a);
    EXPECT_EQ(CompareDvrList(a->DVR, b->DVR), 0);

    // What was once longer in a field does not count, only the text itself.
    b->DVR[3].NAME = "a much longer name than before";
    // Puts the old text back after a longer one; a comparison of raw memory could still see the
    // leftovers.
    b->DVR[3].NAME = a->DVR[3].NAME;
    EXPECT_EQ(CompareDvrList(a->DVR, b->DVR), 0);

    // Neither do the parts outside the slots.
    b->HEADER.ADMIN_PASSWD = "x";
    b->BACKUP_SCHEDULE[3].DIR = "elsewhere";
    b->DVR_COUNT = 9;
    EXPECT_EQ(CompareDvrList(a->DVR, b->DVR), 0);

    b->DVR[3].MOTION_ALARM[2] ^= 1;
    // The exact value is checked, not just that it differs from 0. As an int32_t it is negative,
    // and it says only that the lists differ, not which is greater.
    EXPECT_EQ(CompareDvrList(a->DVR, b->DVR), static_cast<int32_t>(0x80004005u));
    // Flips the flag back, so that the next difference stands alone.
    b->DVR[3].MOTION_ALARM[2] ^= 1;
    // The last channel of the last row in the last slot. The slot is unused and its counts are 0,
    // so the comparison must cover whole slots and not stop at UUIDs or counts.
    b->DVR[63].EXT_MSG[2][63] = "x";
    EXPECT_EQ(CompareDvrList(a->DVR, b->DVR), static_cast<int32_t>(0x80004005u));
}

TEST(ServerXml, FailedWritesLeaveTheOldFile) {
    auto c = NewConfig();
    FillSlot(*c, 0, 1, 1, 0);
    ConfigError error;
    EXPECT_FALSE(SaveDataToXml("", c.get(), &error));
    EXPECT_EQ(error.kind, ConfigError::Kind::BadArguments);
    // The error argument may be left out.
    EXPECT_FALSE(SaveDataToXml("/x/server.xml", nullptr));

    // The parent folder does not exist, and saving does not create it.
    EXPECT_FALSE(SaveDataToXml(NewDir() / "no-such-folder" / "server.xml", c.get(), &error));
    EXPECT_EQ(error.kind, ConfigError::Kind::CannotWrite);

    // A damaged key file is never replaced, and nothing is written without it.
    auto path = NewDir() / "server.xml";
    WriteText(path, "old");
    // Five bytes cannot be a key, which is 32 bytes long. The slot has a password, so the save
    // cannot do without the key.
    WriteText(cms::DvrSecretBox::DefaultKeyFile(), "short");
    EXPECT_FALSE(SaveDataToXml(path, c.get(), &error));
    EXPECT_EQ(error.kind, ConfigError::Kind::SecretKey);
    EXPECT_FALSE(error.Message().empty());
    // Sealing has to fail before the target is touched; a file emptied or half written by then
    // would cost the operator the old profile.
    EXPECT_EQ(ReadText(path), "old");
    // A new key written here would destroy whatever is left of the old one, the only key that
    // opens passwords sealed earlier.
    EXPECT_EQ(ReadText(cms::DvrSecretBox::DefaultKeyFile()), "short");
}
