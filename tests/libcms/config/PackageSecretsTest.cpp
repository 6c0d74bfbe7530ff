/*
 * Checks how DVR passwords are protected when a profile is handed to another user. Single values
 * are first sealed and opened with PackageSecretBox. The fixture then saves a small profile, and
 * its tests pass the saved text through SealServerXmlForPackage and OpenPackagedServerXml. On
 * export a password is opened with the user's DvrSecretBox and sealed under the package password;
 * on import it is opened with that password and sealed under the importer's key. Passwords are
 * patched and read by text search, so the tests rely on NAME standing before USER_PASSWD in a DVR
 * element.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConfigTestUtil.h"
#include "libcms/config/Base64.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/PackageSecretBox.h"
#include "libcms/config/PackagedServerXml.h"
#include "libcms/config/ServerXml.h"

using cms::DvrSecretBox;
using cms::PackagedOpen;
using cms::PackageSecretBox;
using namespace config_test;

namespace {

TEST(PackageSecretBox, SealsInTheDocumentedFormUnderOneSaltPerPackage) {
    PackageSecretBox box("package pw");
    std::string a = box.Seal("admin").value();
    std::string b = box.Seal("other secret").value();
    ASSERT_TRUE(a.starts_with("pkg:v1:")) << a;
    // The prefix is 7 characters long; the rest is base64 of the raw bytes.
    std::string rawA = cms::Base64Decode(a.substr(7)).value();
    std::string rawB = cms::Base64Decode(b.substr(7)).value();
    // The cipher text is as long as the clear text, 5 bytes for "admin", so the whole value has 49
    // bytes.
    EXPECT_EQ(rawA.size(), 16u + 12u + 5u + 16u) << "salt, nonce, cipher text, tag";
    EXPECT_EQ(rawA.substr(0, 16), rawB.substr(0, 16)) << "one salt per package";
    EXPECT_NE(rawA.substr(16, 12), rawB.substr(16, 12)) << "a nonce per value";
    // An empty password stays empty and gets no prefix, so it can still be told from a sealed one.
    EXPECT_EQ(box.Seal("").value(), "");

    // Another box (another import) opens them with the password only.
    PackageSecretBox importer("package pw");
    std::string clear;
    // The importer did not make the salt; it has to take it from the first 16 bytes of the stored
    // value.
    EXPECT_EQ(importer.Open(a, &clear), PackageSecretBox::OpenResult::kOpened);
    EXPECT_EQ(clear, "admin");
    EXPECT_EQ(importer.Open(b, &clear), PackageSecretBox::OpenResult::kOpened);
    EXPECT_EQ(clear, "other secret");
}

TEST(PackageSecretBox, RefusesWrongPasswordsAndDamagedValues) {
    std::string sealed = PackageSecretBox("right").Seal("admin").value();
    std::string altered = sealed;
    // Within the cipher text: every bit of an inner base64 character counts.
    const std::size_t inner = 7 + 40;
    // Base64 character 40 begins byte 30 (40 / 4 * 3), and the cipher text fills bytes 28 to 32
    // after salt and nonce. The result is valid base64 of the right length, so only the tag can
    // reveal the change.
    altered[inner] = altered[inner] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string password;
        std::string stored;
        PackageSecretBox::OpenResult result;
    };
    // A well-formed value that fails its tag is kWrongPassword, since altered bytes and a wrong
    // password look the same. A value of another form is kDamaged whatever the password; 40 bytes
    // are too few because salt, nonce and tag alone take 44.
    const Case cases[] = {
        {"wrong password", "wrong", sealed, PackageSecretBox::OpenResult::kWrongPassword},
        {"empty password", "", sealed, PackageSecretBox::OpenResult::kWrongPassword},
        {"altered bytes", "right", altered, PackageSecretBox::OpenResult::kWrongPassword},
        {"a clear text", "right", "admin", PackageSecretBox::OpenResult::kDamaged},
        {"the user's own seal", "right", "enc:v1:AAAA", PackageSecretBox::OpenResult::kDamaged},
        {"not base64", "right", "pkg:v1:***", PackageSecretBox::OpenResult::kDamaged},
        {"too short", "right", "pkg:v1:" + cms::Base64Encode(std::string(40, 'x')),
         PackageSecretBox::OpenResult::kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed Open must leave the caller's string alone, which the marker text shows.
        std::string clear = "untouched";
        EXPECT_EQ(PackageSecretBox(c.password).Open(c.stored, &clear), c.result);
        EXPECT_EQ(clear, "untouched");
    }
}

// Leaves each test the text of a saved server.xml with three cases: Gate opens with userBox, Yard
// does not, and Hall has no password. userBox uses the default key file, the same key
// SaveDataToXml seals under.
class PackagedServerXmlTest : public ::testing::Test {
protected:
    // A profile of two DVRs with passwords, one without, and one sealed
    // under another user's key, written as the profile manager writes it.
    void SetUp() override {
        dir = NewDir();
        auto config = std::make_unique<CMS_CONFIG>();
        config->HEADER.VERSION = "Velmora-2.30";
        // Saving turns this clear text into a hash, which the export test looks for in the packed
        // header.
        config->HEADER.ADMIN_PASSWD = "rw";
        const char* names[] = {"Gate", "Yard", "Hall"};
        const char* passwords[] = {"gate-pw", "yard-pw", ""};
        for (int i = 0; i < 3; ++i) {
            DVR_CONFIG& d = config->DVR[i];
            d.UUID = "u" + std::to_string(i);
            d.NAME = names[i];
            d.IP = "127.0.0.1";
            d.PORT = 80 + i;
            d.USER_NAME = "admin";
            d.USER_PASSWD = passwords[i];
        }
        ASSERT_TRUE(SaveDataToXml((dir / "server.xml").string(), config.get()));
        text = ReadText(dir / "server.xml");
        // Yard's password sealed by someone else.
        DvrSecretBox stranger(dir / "stranger.key");
        std::string foreign = stranger.Seal("yard-pw").value();
        std::size_t at = text.find("NAME=\"Yard\"");
        // Searching from the DVR's name skips the USER_PASSWD of the PROFILE element. The search
        // text is 13 characters long, so start is the first character of the value.
        std::size_t start = text.find("USER_PASSWD=\"", at) + 13;
        text.replace(start, text.find('"', start) - start, foreign);
    }

    std::filesystem::path dir;
    std::string text;
    DvrSecretBox userBox;
};

TEST_F(PackagedServerXmlTest, ExportSealsUnderThePackageAndEmptiesWhatDoesNotOpen) {
    // Only Gate counts: Yard's value does not open and Hall's is empty.
    EXPECT_EQ(cms::CountPackableDvrPasswords(text, userBox), 1);
    PackageSecretBox box("package pw");
    std::string packed;
    std::vector<std::string> emptied;
    ASSERT_TRUE(cms::SealServerXmlForPackage(text, &box, userBox, &packed, &emptied));
    // The list holds DVR names, and Hall is not in it because it had nothing to lose.
    EXPECT_EQ(emptied, std::vector<std::string>{"Yard"});
    EXPECT_EQ(packed.find("enc:v1:"), std::string::npos) << "no value of the user's own key travels";
    EXPECT_NE(packed.find("pkg:v1:"), std::string::npos);
    EXPECT_TRUE(packed.starts_with("<?xml version=\"1.0\"?><PROFILE VERSION=\"Velmora-2.30\" ADMIN_PASSWD=\"$pbkdf2"))
        << "the rest of the document stays as it was: " << packed.substr(0, 80);
    EXPECT_TRUE(cms::HasPackageSealedPasswords(packed));
    EXPECT_FALSE(cms::HasPackageSealedPasswords(text));

    // Nothing to seal and no package password: only the foreign value empties.
    std::string plain = text;
    std::size_t at = plain.find("NAME=\"Gate\"");
    std::size_t start = plain.find("USER_PASSWD=\"", at) + 13;
    plain.replace(start, plain.find('"', start) - start, "");
    EXPECT_EQ(cms::CountPackableDvrPasswords(plain, userBox), 0);
    emptied.clear();
    // A null box is accepted here because no password that opens is left.
    EXPECT_TRUE(cms::SealServerXmlForPackage(plain, nullptr, userBox, &packed, &emptied));
    EXPECT_FALSE(cms::HasPackageSealedPasswords(packed));
    // Gate still has its password in this text, so the same call has to fail.
    EXPECT_FALSE(cms::SealServerXmlForPackage(text, nullptr, userBox, &packed, &emptied))
        << "a password to seal needs a package password";
}

TEST_F(PackagedServerXmlTest, ImportSealsUnderTheImportersKey) {
    PackageSecretBox box("package pw");
    std::string packed;
    // The list of emptied names is optional.
    ASSERT_TRUE(cms::SealServerXmlForPackage(text, &box, userBox, &packed, nullptr));

    std::string out = "untouched";
    // Differs from the right password only in the case of its first letter.
    PackageSecretBox wrong("Package pw");
    EXPECT_EQ(cms::OpenPackagedServerXml(packed, wrong, userBox, &out), PackagedOpen::kWrongPassword);
    EXPECT_EQ(out, "untouched");
    std::string broken = packed;
    // Spoils the first four base64 characters of one value. The right password is used, so the
    // result can only come from the form of the value.
    broken.replace(broken.find("pkg:v1:") + 7, 4, "!!!!");
    EXPECT_EQ(cms::OpenPackagedServerXml(broken, box, userBox, &out), PackagedOpen::kDamaged);
    EXPECT_EQ(cms::OpenPackagedServerXml("<PROFILE", box, userBox, &out), PackagedOpen::kDamaged);

    PackageSecretBox importer("package pw");
    // Its key file is not there yet; the box makes one when it first seals a password.
    DvrSecretBox otherUser(dir / "importer.key");
    ASSERT_EQ(cms::OpenPackagedServerXml(packed, importer, otherUser, &out), PackagedOpen::kOpened);
    EXPECT_EQ(out.find("pkg:v1:"), std::string::npos);
    // The importer's key opens what the file now holds.
    std::size_t at = out.find("NAME=\"Gate\"");
    std::size_t start = out.find("USER_PASSWD=\"", at) + 13;
    std::string stored = out.substr(start, out.find('"', start) - start);
    EXPECT_EQ(otherUser.Open(stored).value_or("?"), "gate-pw");
    // The value must be sealed anew under the importer's key, not under the exporter's.
    EXPECT_FALSE(userBox.Open(stored).has_value());
}

}  // namespace
