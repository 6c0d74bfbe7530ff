#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConfigTestUtil.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "platform/AppPaths.h"

using cms::ConfigError;
using cms::DvrSecretBox;
using cms::ServerLoad;
using namespace config_test;

namespace {

// Few iterations keep the table fast; the count travels with the hash.
std::string QuickHash(const std::string& pw) { return cms::HashProfilePassword(pw, 1000).value(); }

// "correct horse" in the modular-crypt form of common password-hashing
// libraries (adapted base64, 1000 rounds), made with another PBKDF2.
const std::string kCommonSha256 =
    "$pbkdf2-sha256$1000$yMnKy8zNzs/Q0dLT1NXW1w$TwRueOdCB6KCbpfU0/4XAabBqcM.xth4i3zmIlph9.Q";
const std::string kCommonSha512 =
    "$pbkdf2-sha512$1000$yMnKy8zNzs/Q0dLT1NXW1w$4xPvOlNzcf4w83OeXLs00cDMTZ/Jcuh8hwgCDBR1y9KhNdPKjKCw1sE1hBb/"
    "KcVzJbfBhesdf0dIDnsHZEmvjw";
const std::string kCommonSha1 = "$pbkdf2$1000$yMnKy8zNzs/Q0dLT1NXW1w$zUsdkDhLT5OD/dmWT/xuh/Z9uCs";
const std::string kDamagedHash = "$pbkdf2-sha256$1000$bad$bad";

}  // namespace

TEST(ProfilePassword, ChecksEveryStoredForm) {
    const std::string hash = QuickHash("Secret1");
    const std::string empty_hash = QuickHash("");
    struct Case {
        const char* name;
        std::string typed;
        std::string stored;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"empty opens empty", "", "", true},
        {"anything else does not open empty", "x", "", false},
        {"hash opens with its password", "Secret1", hash, true},
        {"hash refuses another case", "secret1", hash, false},
        {"hash refuses a prefix", "Secret", hash, false},
        {"hash refuses empty", "", hash, false},
        {"hash of empty opens with empty", "", empty_hash, true},
        {"legacy clear text opens with itself", "old pw", "old pw", true},
        {"legacy clear text is exact", "old pw ", "old pw", false},
        {"the stored hash text is not a password", hash, hash, false},
        {"an absurd iteration count opens nothing", "x",
         "$pbkdf2-sha256$99999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", false},
        {"common sha256 form opens with its password", "correct horse", kCommonSha256, true},
        {"common sha512 form opens with its password", "correct horse", kCommonSha512, true},
        {"common sha1 form opens with its password", "correct horse", kCommonSha1, true},
        {"common form refuses another password", "correct horsE", kCommonSha256, false},
        {"common form refuses its own text", kCommonSha256, kCommonSha256, false},
        {"a damaged hash refuses its own text", kDamagedHash, kDamagedHash, false},
        {"a damaged hash refuses empty", "", kDamagedHash, false},
        {"a hash cut to the old field width opens nothing", "correct horse", kCommonSha512.substr(0, 99), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(cms::CheckProfilePassword(k.typed, k.stored), k.opens);
    }
    EXPECT_TRUE(cms::IsProfilePasswordHash(hash));
    EXPECT_TRUE(cms::IsProfilePasswordHash(kCommonSha512));
    EXPECT_FALSE(cms::IsProfilePasswordHash(kDamagedHash));
    EXPECT_TRUE(cms::HasProfilePasswordHashForm(kDamagedHash));
    EXPECT_NE(QuickHash("Secret1"), hash);  // a fresh salt every time
    EXPECT_FALSE(cms::HashProfilePassword("x", 0).has_value());
}

TEST(ProfilePassword, FullStrengthHashFitsTheHeaderField) {
    std::string h = cms::ProfilePasswordForStorage(std::string(99, 'p')).value();
    EXPECT_TRUE(h.starts_with("$pbkdf2-sha256$600000$")) << h;
    EXPECT_LE(h.size(), cms::kProfileTextMax);
    EXPECT_EQ(cms::ProfilePasswordForStorage(h).value(), h);
    EXPECT_EQ(cms::ProfilePasswordForStorage("").value(), "");
    EXPECT_TRUE(cms::CheckProfilePassword(std::string(99, 'p'), h));
}

// An older server.xml holds both kinds of password in the clear: it still
// opens, and the first save leaves no clear password in the file.
TEST(ProfilePassword, LegacyClearValuesAreAcceptedAndRewritten) {
    const std::string admin = "Adm1n-legacy-pass";
    const std::string user = "Us3r-legacy-pass";
    const std::string dvr_pw = "Dvr-legacy-Pa55";
    auto path = NewDir() / "server.xml";
    WriteText(path, "<?xml version=\"1.0\"?><PROFILE VERSION=\"Velmora-2.30\" ADMIN_PASSWD=\"" + admin +
                        "\" USER_PASSWD=\"" + user +
                        "\"><DVR_LIST><DVR UUID=\"u\" NAME=\"n\" IP=\"h\" PORT=\"80\" USER_NAME=\"admin\" "
                        "USER_PASSWD=\"" + dvr_pw +
                        "\" NETWORK=\"0\" QUALITY=\"0\" ENABLED_ALIAS=\"0\" ENABLED=\"1\"/></DVR_LIST>"
                        "<REMOTE_BACKUP_CONFIG/></PROFILE>");
    auto c = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml(path, c.get()), ServerLoad::Read);
    EXPECT_TRUE(cms::CheckProfilePassword(admin, c->HEADER.ADMIN_PASSWD));
    EXPECT_TRUE(cms::CheckProfilePassword(user, c->HEADER.USER_PASSWD));
    EXPECT_FALSE(cms::CheckProfilePassword(user, c->HEADER.ADMIN_PASSWD));
    EXPECT_EQ(c->DVR[0].USER_PASSWD, dvr_pw);

    ASSERT_TRUE(SaveDataToXml(path, c.get()));
    EXPECT_TRUE(cms::IsProfilePasswordHash(c->HEADER.ADMIN_PASSWD));  // the record holds the stored form now
    std::string text = ReadText(path);
    for (const std::string& secret : {admin, user, dvr_pw}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(text.find("USER_PASSWD=\"enc:v1:"), std::string::npos);
    EXPECT_EQ(ModeOf(path), 0600u);

    auto back = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml(path, back.get()), ServerLoad::Read);
    // Wrong entries against hashes are in the table above; each check here
    // costs a full-strength derivation.
    EXPECT_TRUE(cms::CheckProfilePassword(admin, back->HEADER.ADMIN_PASSWD));
    EXPECT_TRUE(cms::CheckProfilePassword(user, back->HEADER.USER_PASSWD));
    EXPECT_EQ(back->DVR[0].USER_PASSWD, dvr_pw);

    // A stored hash is written as it is, not hashed again.
    std::string stored = back->HEADER.ADMIN_PASSWD;
    ASSERT_TRUE(SaveDataToXml(path, back.get()));
    EXPECT_EQ(back->HEADER.ADMIN_PASSWD, stored);
}

// A hash is never hashed again and never cut, whether this code can check
// it or not: what the file held is what the next save writes.
TEST(ProfilePassword, StoredHashesSurviveLoadAndSaveWhole) {
    for (const std::string& stored : {kCommonSha512, kDamagedHash, QuickHash("Secret1")}) {
        SCOPED_TRACE(stored);
        auto path = NewDir() / "server.xml";
        WriteText(path, "<?xml version=\"1.0\"?><PROFILE VERSION=\"Velmora-2.30\" ADMIN_PASSWD=\"" + stored +
                            "\" USER_PASSWD=\"\"><DVR_LIST/><REMOTE_BACKUP_CONFIG/></PROFILE>");
        auto c = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml(path, c.get()), ServerLoad::Read);
        EXPECT_EQ(c->HEADER.ADMIN_PASSWD, stored);
        EXPECT_FALSE(cms::CheckProfilePassword(stored, c->HEADER.ADMIN_PASSWD));
        ASSERT_TRUE(SaveDataToXml(path, c.get()));
        EXPECT_EQ(c->HEADER.ADMIN_PASSWD, stored);
        EXPECT_NE(ReadText(path).find("ADMIN_PASSWD=\"" + stored + "\""), std::string::npos);
    }
}

TEST(DvrSecretBox, SealsUnderAPrivateKeyOfTheUser) {
    DvrSecretBox box;
    EXPECT_EQ(box.Seal("").value(), "");  // nothing to hide needs no key
    EXPECT_FALSE(std::filesystem::exists(DvrSecretBox::DefaultKeyFile()));

    std::string a = box.Seal("pa55word").value();
    std::string b = box.Seal("pa55word").value();
    EXPECT_TRUE(a.starts_with("enc:v1:"));
    EXPECT_NE(a, b);  // a fresh nonce each time
    EXPECT_EQ(box.Open(a).value(), "pa55word");
    EXPECT_EQ(DvrSecretBox().Open(b).value(), "pa55word");
    EXPECT_EQ(box.Open("plain old").value(), "plain old");

    auto key = DvrSecretBox::DefaultKeyFile();
    EXPECT_EQ(key.parent_path(), platform::VelmoraConfigDir());
    EXPECT_EQ(ModeOf(key), 0600u);
    EXPECT_EQ(std::filesystem::file_size(key), 32u);

    // Altered bytes, a cut value and rubbish never open.
    std::string altered = a;
    altered[altered.size() - 6] = altered[altered.size() - 6] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(box.Open(altered).has_value());
    EXPECT_FALSE(box.Open(a.substr(0, 20)).has_value());
    EXPECT_FALSE(box.Open("enc:v1:!!!!").has_value());
}

TEST(DvrSecretBox, AnotherUsersPasswordsReadAsEmptyWithAWarning) {
    auto c = std::make_unique<CMS_CONFIG>();
    c->DVR[0].UUID = "u";
    c->DVR[0].NAME = "Lobby";
    c->DVR[0].USER_PASSWD = "pw-of-user-one";
    c->DVR[1].UUID = "v";
    c->DVR[1].NAME = "Yard";
    auto path = NewDir() / "server.xml";
    ASSERT_TRUE(SaveDataToXml(path, c.get()));

    std::string other(32, '\x5a');
    WriteText(DvrSecretBox::DefaultKeyFile(), other);
    auto back = std::make_unique<CMS_CONFIG>();
    ConfigError warning;
    ASSERT_EQ(LoadDataFromXml(path, back.get(), &warning), ServerLoad::Read);
    EXPECT_EQ(back->DVR[0].USER_PASSWD, "");
    EXPECT_EQ(back->DVR[0].NAME, "Lobby");
    EXPECT_EQ(warning.kind, ConfigError::Kind::SecretUnreadable);
    EXPECT_FALSE(warning.IsError());
    EXPECT_NE(warning.Message().find("\"Lobby\""), std::string::npos) << warning.Message();
    EXPECT_EQ(warning.Message().find("Yard"), std::string::npos);  // its empty password needs no key

    std::filesystem::remove(DvrSecretBox::DefaultKeyFile());
    ASSERT_EQ(LoadDataFromXml(path, back.get(), &warning), ServerLoad::Read);
    EXPECT_EQ(warning.kind, ConfigError::Kind::SecretUnreadable);
}

// Saving a profile whose DVR passwords this user cannot open (a lost key
// file, another user's copy) keeps them: with the right key back they open
// again, until the operator enters a new one.
TEST(DvrSecretBox, UnreadablePasswordsAreWrittenBackUnchanged) {
    auto c = std::make_unique<CMS_CONFIG>();
    for (int k = 0; k < 2; ++k) {
        c->DVR[static_cast<std::size_t>(k)].UUID = "u" + std::to_string(k);
        c->DVR[static_cast<std::size_t>(k)].NAME = k == 0 ? "Lobby" : "Yard";
        c->DVR[static_cast<std::size_t>(k)].USER_PASSWD = "pw-" + std::to_string(k);
    }
    auto path = NewDir() / "server.xml";
    ASSERT_TRUE(SaveDataToXml(path, c.get()));
    const auto keyFile = DvrSecretBox::DefaultKeyFile();
    const std::string ownKey = ReadText(keyFile);

    std::filesystem::remove(keyFile);  // lost: the next save makes a new key
    auto lost = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml(path, lost.get()), ServerLoad::Read);
    EXPECT_TRUE(lost->DVR[0].PasswordUnreadable());
    EXPECT_EQ(lost->DVR[0].USER_PASSWD, "");
    lost->DVR[1].SetPassword("entered-again");
    lost->DVR[0].NAME = "Lobby renamed";  // any other change is saved as usual
    ASSERT_TRUE(SaveDataToXml(path, lost.get()));
    const std::string newKey = ReadText(keyFile);
    ASSERT_NE(newKey, ownKey);

    WriteText(keyFile, ownKey);  // the key file is restored
    auto back = std::make_unique<CMS_CONFIG>();
    ConfigError warning;
    ASSERT_EQ(LoadDataFromXml(path, back.get(), &warning), ServerLoad::Read);
    EXPECT_EQ(back->DVR[0].USER_PASSWD, "pw-0");
    EXPECT_EQ(back->DVR[0].NAME, "Lobby renamed");
    EXPECT_FALSE(back->DVR[0].PasswordUnreadable());
    // The password entered meanwhile went under the new key.
    EXPECT_TRUE(back->DVR[1].PasswordUnreadable());
    EXPECT_EQ(warning.detail, "\"Yard\"");

    WriteText(keyFile, newKey);
    ASSERT_EQ(LoadDataFromXml(path, back.get()), ServerLoad::Read);
    EXPECT_EQ(back->DVR[1].USER_PASSWD, "entered-again");
}
