// The generation-4 users as typed records over trees the test writes: what
// a record reads, what SetUser writes and makes, and the deletes.
#include <cstring>

#include "Setup4Fixture.h"

using namespace setup_test;

namespace {

constexpr const char* kUsers = "supervision\\userinfo\\user_list\\user";

// A user element as the device writes one, with `cameras` cameras whose
// local playback is on for the odd ones.
std::string UserElement(const std::string& name, const char* admin, int cameras, const std::string& extra = "") {
    // The texts go into the markup unescaped, so a name must hold no quote or ampersand, and
    // extra, which lands inside the start tag, must begin with a space. The password follows from
    // the name: "admin" gets "pw-admin".
    std::string user = "<user name=\"" + name + "\" password=\"pw-" + name + "\" admin=\"" + admin +
                       "\" admin_default=\"disable\" admin_list=\"disable,enable\"" + extra +
                       "><export log=\"enable\" log_default=\"disable\"/><dial_in stat=\"disable\" stat_default=\"enable\"/>"
                       "<expire stat=\"enable\" stat_default=\"disable\" day=\"30\" day_default=\"1\" day_min=\"1\" "
                       "day_max=\"365\" day_step=\"1\" time=\"1765000000\"/><remote_control stat=\"enable\"/><camera>";
    for (int c = 1; c <= cameras; ++c) {
        // The number counts from 1 while the record's UserPerm counts from 0: cam 1 has playback
        // on and is read as UserPerm[0], cam 2 has it off and is UserPerm[1].
        user += "<cam no=\"" + std::to_string(c) + "\"><local monitor=\"enable\" playback=\"" +
                (c % 2 ? "enable" : "disable") + "\" export=\"disable\" export_default=\"enable\"/>"
                "<remote monitor=\"enable\" playback=\"disable\" control=\"enable\"/></cam>";
    }
    return user + "</camera></user>";
}

// The rights differ from camera to camera, so that a shifted or repeated camera shows up on
// reading back. The name must fit the Name field, terminator included.
USER_INFO_DATA Record(const char* name, int cameras) {
    // Zeroed first, because Same compares whole records, the bytes after the end of each text
    // included.
    USER_INFO_DATA r{};
    std::strcpy(r.Name, name);
    std::strcpy(r.Password, "s3cret\xC3\xA4");
    r.CamCount = cameras;
    r.Admin_Attr = 1;
    r.Admin_AttrDefault = 1;  // never written: every default is "disable"
    r.Exportlog_Attr = 1;
    r.Dial_in_Attr = 0;
    r.RemomteControl_Attr = 1;
    // State and its default, then the day with its default, lowest, highest and step, then the
    // time. The sevens are marks: the device's own 1, 1, 365 and 1 are written instead, so no 7
    // may come back.
    r.Expire = {1, 1, 45, 7, 7, 7, 7, 1766000000};
    // Fills all 64 slots whatever the count, so slots past CamCount hold rights that must not come
    // back.
    for (int c = 0; c < 64; ++c) {
        _PermOfCam& p = r.UserPerm[c];
        p.LocalMonitor_Attr = 1;
        p.LocalPlayback_Attr = c % 3 == 0;
        p.Export_Attr = c % 2;
        p.RemoteMonitor_Attr = 1;
        p.RemotePlayback_Attr = c < 4;
        p.Control_Attr = c == 15;
    }
    return r;
}

// What GetUser gives back for a record SetUser wrote: the rights, with
// every default off and the expiry's bounds the device's.
USER_INFO_DATA Written(USER_INFO_DATA r) {
    r.Admin_AttrDefault = 0;
    // An expiry that is on keeps its day, 45 here; one that is off reads day 1.
    r.Expire = {r.Expire.Stat_Attr, 0, r.Expire.Stat_Attr ? r.Expire.Day : 1, 1, 1, 365, 1, r.Expire.Time};
    for (int c = r.CamCount; c < 64; ++c) r.UserPerm[c] = {};
    return r;
}

// A byte comparison: it also sees padding and what follows a text's end, so both records must have
// been cleared before they were filled.
bool Same(const USER_INFO_DATA& a, const USER_INFO_DATA& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Setup4UsersTest : public Setup4Test {
protected:
    std::pair<HRESULT, ReturnStatus> Get(long no, USER_INFO_DATA* record) {
        // Starts at a status that no test expects, so a call that leaves it unwritten fails the
        // comparison.
        ReturnStatus status = RMSETUP_OPT_OK_ATTR_DISABLE;
        const HRESULT hr = setup->GetUser(no, record, &status);
        return {hr, status};
    }
    long Count() {
        long count = -1;
        EXPECT_EQ(setup->GetUserCount(&count), S_OK);
        return count;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < XmlCountElements(kUsers, Doc()); ++i) names.push_back(At(kUsers, "name", i));
        return names;
    }
};

TEST_F(Setup4UsersTest, ANewUserGetsItsCamerasAndReadsBackAsWritten) {
    LoadTree(Tree("7.00", "", UserElement("admin", "enable", 4)));
    const USER_INFO_DATA record = Record("guard \xE5\xAE\x88", 16);
    ReturnStatus status = RMSETUP_OPT_OK_ATTR_DISABLE;
    ASSERT_EQ(setup->SetUser(record, &status), S_OK);
    EXPECT_EQ(status, RMSETUP_OPT_OK_SUCCESS);
    ASSERT_EQ(Count(), 2);

    TiXmlElement* user = XmlFindElementAt(kUsers, Doc(), 1);
    const std::string printed = PrintedNode(user);
    // Cut before the first child, this leaves the start tag alone and fixes the order of its
    // attributes as well as their values.
    EXPECT_EQ(printed.substr(0, printed.find("<export")),
              "<user name=\"guard \xE5\xAE\x88\" password=\"s3cret\xC3\xA4\" admin=\"enable\" admin_default=\"disable\" "
              "admin_list=\"disable,enable\" default_login=\"disable\" default_login_default=\"disable\" "
              "default_login_list=\"disable,enable\">");
    std::vector<std::string> parts;
    for (TiXmlElement* e = user->FirstChildElement(); e; e = e->NextSiblingElement()) parts.push_back(e->Value());
    EXPECT_EQ(parts, (std::vector<std::string>{"export", "dial_in", "expire", "remote_control", "camera"}));
    EXPECT_EQ(PrintedNode(user->FirstChildElement("expire")),
              "<expire stat=\"enable\" stat_default=\"disable\" stat_list=\"disable,enable\" day=\"45\" "
              "day_default=\"1\" day_min=\"1\" day_max=\"365\" day_step=\"1\" time=\"1766000000\" />");
    // The count rises with each cam and must equal its no, which proves an unbroken run from 1 to
    // 16.
    int numbered = 0;
    for (TiXmlElement* cam = user->FirstChildElement("camera")->FirstChildElement("cam"); cam;
         cam = cam->NextSiblingElement("cam"))
        EXPECT_EQ(cam->Attribute("no"), std::to_string(++numbered));
    EXPECT_EQ(numbered, 16);

    USER_INFO_DATA read{};
    EXPECT_EQ(Get(1, &read), std::make_pair(S_OK, RMSETUP_OPT_OK_SUCCESS));
    EXPECT_TRUE(Same(read, Written(record)));
}

// Each row alters the same record and names one attribute to look at. camerasAfter tells an update
// from a new user: "admin" is in the tree and keeps its 4 cameras although the record says 16,
// while "guard" and "Admin", which differs by its capital, are made with the record's count, held
// between 0 and 64.
TEST_F(Setup4UsersTest, WritesTheDevicesWordsWhateverTheRecordSays) {
    const struct {
        const char* name;
        const char* version;
        std::function<void(USER_INFO_DATA&)> change;
        const char* path;      // below the user written
        const char* attribute;
        const char* stored;
        int camerasAfter;
    } cases[] = {
        {"the administrator stays one", "7.00", [](USER_INFO_DATA& r) { std::strcpy(r.Name, "admin"), r.Admin_Attr = 0; },
         "", "admin", "enable", 4},
        {"its default is still written", "7.00",
         [](USER_INFO_DATA& r) { std::strcpy(r.Name, "admin"), r.Admin_Attr = 0; }, "", "admin_default", "disable", 4},
        {"another user is no administrator", "7.00", [](USER_INFO_DATA& r) { std::strcpy(r.Name, "Admin"), r.Admin_Attr = 0; },
         "", "admin", "disable", 16},
        {"expiry off keeps one day", "7.00", [](USER_INFO_DATA& r) { r.Expire.Stat_Attr = 0; }, "expire", "day", "1", 16},
        {"no default login below 7.00", "6.99", [](USER_INFO_DATA&) {}, "", "default_login", "(none)", 16},
        {"an existing default login is kept", "7.00", [](USER_INFO_DATA& r) { std::strcpy(r.Name, "admin"); }, "",
         "default_login", "enable", 4},
        {"at most 64 cameras", "7.43", [](USER_INFO_DATA& r) { r.CamCount = 100; }, "camera\\cam", "no", "1", 64},
        {"no cameras below none", "7.43", [](USER_INFO_DATA& r) { r.CamCount = -3; }, "camera", "(element)", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The one user of the tree already has a default login. The 6.99 row shows that a new user
        // gets none there, and the row for "admin" that SetUser does not reset an existing one.
        LoadTree(Tree(c.version, "", UserElement("admin", "enable", 4, " default_login=\"enable\"")));
        USER_INFO_DATA record = Record("guard", 16);
        c.change(record);
        ASSERT_EQ(setup->SetUser(record, nullptr), S_OK);
        const int index = XmlFindIndexByName(kUsers, Doc(), record.Name);
        TiXmlElement* user = XmlFindElementAt(kUsers, Doc(), index);
        ASSERT_NE(user, nullptr);
        // An empty path gives the user element itself, as the rows for admin and default_login
        // need.
        TiXmlElement* at = XmlFindElementFrom(c.path, user);
        ASSERT_NE(at, nullptr);
        // The row without cameras has no cam to read; that its camera element exists is the whole
        // check here.
        if (std::strcmp(c.attribute, "(element)") != 0) {
            // A missing attribute is a null pointer, which must not reach the string comparison.
            EXPECT_EQ(at->Attribute(c.attribute) ? at->Attribute(c.attribute) : "(none)", std::string(c.stored));
        }
        USER_INFO_DATA read{};
        setup->GetUser(index, &read, nullptr);
        EXPECT_EQ(read.CamCount, c.camerasAfter);
    }
}

TEST_F(Setup4UsersTest, ReadsWhatTheTreeHasAndZerosWhatItLacks) {
    const std::string bare = "<user name=\"bare\" admin=\"disable\" admin_default=\"disable\"/>";
    const std::string noAdmin = "<user name=\"half\" password=\"x\" admin=\"enable\"><expire day=\"12\"/></user>";
    // A name of 200 three-byte characters: 600 bytes, cut to 170 characters.
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += "\xE9\x96\x80";
    LoadTree(Tree("7.43", "",
                  UserElement("admin", "enable", 65) + bare + noAdmin +
                      UserElement(longName, "disable", 2)));
    EXPECT_EQ(Count(), 4);

    USER_INFO_DATA r;
    // Filled with 0x55 so that a field GetUser does not write cannot pass for a zero.
    std::memset(&r, 0x55, sizeof r);
    EXPECT_EQ(Get(0, &r), std::make_pair(S_OK, RMSETUP_OPT_OK_SUCCESS));
    EXPECT_EQ(r.CamCount, 64);
    EXPECT_STREQ(r.Name, "admin");
    EXPECT_STREQ(r.Password, "pw-admin");
    EXPECT_EQ(r.Admin_Attr, 1);
    EXPECT_EQ(r.Exportlog_Attr, 1);
    EXPECT_EQ(r.Dial_in_AttrDefault, 1);
    EXPECT_EQ(r.RemomteControl_Attr, 1);
    // The remote_control element has no stat_default; a missing default reads as off.
    EXPECT_EQ(r.RemomteControl_AttrDefault, 0);
    EXPECT_EQ(r.Expire.Day, 30);
    EXPECT_EQ(r.Expire.Time, 1765000000);
    EXPECT_EQ(r.UserPerm[0].LocalPlayback_Attr, 1);
    EXPECT_EQ(r.UserPerm[1].LocalPlayback_Attr, 0);
    // Slot 63 is cam 64, the last that fits; cam 65 is left out.
    EXPECT_EQ(r.UserPerm[63].Export_AttrDefault, 1);
    EXPECT_EQ(r.UserPerm[63].Control_Attr, 1);

    std::memset(&r, 0x55, sizeof r);
    EXPECT_EQ(Get(1, &r), std::make_pair(S_OK, RMSETUP_OPT_OK_SUCCESS));
    USER_INFO_DATA expected{};
    std::strcpy(expected.Name, "bare");
    EXPECT_TRUE(Same(r, expected)) << "the parts it lacks read as zeros";

    // This user fails, yet the record is filled with what was there, so a caller must judge by the
    // result and not by the record.
    EXPECT_EQ(Get(2, &r), std::make_pair(E_FAIL, RMSETUP_OPT_ERR_ATTR));
    EXPECT_STREQ(r.Name, "half") << "filled all the same";
    EXPECT_EQ(r.Expire.Day, 12);

    EXPECT_EQ(Get(3, &r), std::make_pair(S_OK, RMSETUP_OPT_OK_SUCCESS));
    // 170 characters of three bytes make 510, so the cut falls between two characters and not
    // inside one.
    EXPECT_EQ(std::strlen(r.Name), 510u);
    EXPECT_EQ(std::string(r.Name), longName.substr(0, 510));

    EXPECT_EQ(Get(4, &r), std::make_pair(E_FAIL, RMSETUP_OPT_ERR_ATTR));
    EXPECT_EQ(Get(-1, &r), std::make_pair(E_FAIL, RMSETUP_OPT_ERR_ATTR));
    EXPECT_EQ(Get(0, nullptr), std::make_pair(E_POINTER, RMSETUP_OPT_ERR_ARG));
    EXPECT_EQ(setup->GetUserCount(nullptr), E_POINTER);
}

TEST_F(Setup4UsersTest, DeletesByExactNameAndClearsAllButTheAdministrator) {
    // Two users are named "admin" and the later one is no administrator, so the survivor's admin
    // attribute tells which was kept.
    const std::string five = UserElement("one", "disable", 1) + UserElement("Admin", "disable", 1) +
                             UserElement("admin", "enable", 1) + UserElement("four", "disable", 1) +
                             UserElement("admin", "disable", 1);
    LoadTree(Tree("7.43", "", five));
    ASSERT_EQ(setup->ClearUsers(), S_OK);
    EXPECT_EQ(Names(), std::vector<std::string>{"admin"});
    EXPECT_EQ(At(kUsers, "admin"), "enable") << "the first administrator stays";

    LoadTree(Tree("7.43", "", five));
    EXPECT_EQ(setup->DeleteUser("admin"), E_FAIL);
    EXPECT_EQ(setup->DeleteUser("nobody"), E_FAIL);
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(setup->DeleteUser("Admin"), S_OK);
    EXPECT_EQ(Names(), (std::vector<std::string>{"one", "admin", "four", "admin"}));

    LoadTree(Tree("7.43", "", UserElement("one", "disable", 1) + UserElement("two", "disable", 1)));
    ASSERT_EQ(setup->ClearUsers(), S_OK);
    EXPECT_EQ(Count(), 0) << "without an administrator all go";
    // A tree without a user list makes no user.
    LoadTree("<supervision version=\"7.43\"><dvrinfo/></supervision>");
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    // The call itself succeeds and reports the failure through the status alone, which starts as
    // success here so that the change is seen.
    EXPECT_EQ(setup->SetUser(Record("guard", 1), &status), S_OK);
    EXPECT_EQ(status, RMSETUP_OPT_ERR_FAIL);
    EXPECT_EQ(Count(), 0);
}

}  // namespace
