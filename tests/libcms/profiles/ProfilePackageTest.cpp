/*
 * Builds a small profile folder, exports it to a package, and checks the package both byte by byte
 * and through ParsePackage; packages made with PackRecord then test parsing and unpacking. A
 * package is a plain run of records. Each has a 100-byte tag field, a 100-byte file name field, a
 * four-byte length and then the file's data, and the length counts the 204 header bytes too. The
 * next record is found only through that length, so one wrong length spoils everything after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "FileText.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/PackageSecretBox.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfilePackage.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::ExportResult;
using cms::PackageContents;
using profiles_test::Read;
using profiles_test::Write;

namespace {

// Reads the length of the record that starts at the given offset, lowest byte first, so the bytes
// CC 00 00 00 give 204. The cast to unsigned char keeps bytes above 0x7F from being sign-extended
// into the higher ones.
int32_t LengthAt(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 200 + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// Relies on c_str() ending at the first zero byte, which cuts off a field's padding.
std::string Text(const std::string& bytes, std::size_t at) { return std::string(bytes.c_str() + at); }

class ProfilePackage : public ::testing::Test {
protected:
    // Each test starts from the three files an export is expected to pack. The server.xml comes
    // from SaveDataToXml, and pos.cfg contains a zero byte to show that data is copied by length
    // and not as text.
    void SetUp() override {
        dir = velmora::test::MakeTempDir("pkg");
        profile = dir / "Site";
        fs::create_directories(profile);
        auto config = std::make_unique<CMS_CONFIG>();
        config->HEADER.VERSION = "Velmora-2.30";
        ASSERT_TRUE(SaveDataToXml((profile / "server.xml").string(), config.get()));
        Write(profile / "Velmora.xml", "<?xml version=\"1.0\"?><AP/>");
        Write(profile / "pos.cfg", std::string("\x01\x00\x02", 3));
    }

    fs::path dir;
    fs::path profile;
};

TEST_F(ProfilePackage, ExportWithoutEmapHoldsThreeRecordsInFileOrder) {
    // A file outside the known set; the check that nothing follows the third record proves it was
    // left out.
    Write(profile / "notes.txt", "not a profile file");
    const fs::path package = dir / "site.bkp";
    ExportResult r = cms::ExportProfile(package, profile, "Velmora-2.30", nullptr);
    ASSERT_EQ(r.status, ExportResult::Status::kWritten) << r.detail;
    EXPECT_TRUE(r.emptied.empty());
    struct stat st {};
    ASSERT_EQ(::stat(package.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string bytes = Read(package);
    const std::string files[] = {"server.xml", "Velmora.xml", "pos.cfg"};
    std::size_t at = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        // Stops the test before the fixed offsets below could read past the end of a short
        // package.
        ASSERT_LE(at + 204, bytes.size());
        EXPECT_EQ(Text(bytes, at), "Velmora-2.30");
        EXPECT_EQ(Text(bytes, at + 100), name);
        // The tag has 12 characters here, so the remaining 88 bytes of its field must be zero.
        EXPECT_EQ(bytes.substr(at + Text(bytes, at).size(), 100 - Text(bytes, at).size()),
                  std::string(100 - Text(bytes, at).size(), '\0'))
            << "the tag's field is zero-padded";
        const std::string data = Read(profile / name);
        EXPECT_EQ(LengthAt(bytes, at), static_cast<int32_t>(204 + data.size()));
        EXPECT_EQ(bytes.substr(at + 204, data.size()), data);
        // Steps to the next record: pos.cfg with its 3 bytes takes up 207.
        at += 204 + data.size();
    }
    EXPECT_EQ(at, bytes.size()) << "nothing after the last record";

    PackageContents back = cms::ParsePackage(bytes);
    ASSERT_FALSE(back.damaged) << back.problem;
    ASSERT_EQ(back.records.size(), 3u);
    EXPECT_EQ(back.FirstTag(), "Velmora-2.30");
}

TEST_F(ProfilePackage, FailedExportLeavesTheFileThatWasThere) {
    const fs::path package = dir / "keep.bkp";
    Write(package, "an older package");
    // A folder in the way of the temporary file's rename.
    fs::path blocked = dir / "blocked.bkp";
    // The inner folder shows afterwards that the obstacle was not cleared away to make room for
    // the package.
    fs::create_directories(blocked / "inside");
    EXPECT_EQ(cms::ExportProfile(blocked, profile, "Velmora-2.30", nullptr).status,
              ExportResult::Status::kCannotWrite);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));

    // Cut-off XML gives kCannotRead and a missing file gives kNoServerXml. In both cases the older
    // package must keep its content.
    Write(profile / "server.xml", "<PROFILE");
    EXPECT_EQ(cms::ExportProfile(package, profile, "Velmora-2.30", nullptr).status,
              ExportResult::Status::kCannotRead);
    EXPECT_EQ(Read(package), "an older package");
    fs::remove(profile / "server.xml");
    EXPECT_EQ(cms::ExportProfile(package, profile, "Velmora-2.30", nullptr).status,
              ExportResult::Status::kNoServerXml);
    EXPECT_EQ(Read(package), "an older package");
}

TEST(PackageParse, DamagedPackagesGiveNothing) {
    // This record is 214 bytes long: 204 for the header and 10 for "<PROFILE/>".
    const std::string server = cms::PackRecord("Velmora-2.40", "server.xml", "<PROFILE/>");
    // Returns a copy of the record with only its length field replaced. Shifting the unsigned form
    // keeps negative values well defined, so -5 is stored as FB FF FF FF.
    auto withLength = [&](int32_t length) {
        std::string r = server;
        for (int i = 0; i < 4; ++i) r[200 + i] = static_cast<char>((static_cast<uint32_t>(length) >> (8 * i)) & 0xFF);
        return r;
    };
    // Fills the whole name field, leaving no zero byte to end the name.
    std::string noNul = server;
    for (int i = 100; i < 200; ++i) noNul[i] = 'n';
    struct Case {
        const char* name;
        std::string bytes;
        bool damaged;
        std::size_t records;
    };
    // Damage anywhere discards all records: "header cut short" begins with a whole record and
    // still expects none. The limits are tight, as 203 is one below a bare header and 204 + 11 is
    // one byte more than the record has. A length of exactly 204 is valid and stands for an empty
    // file.
    const Case cases[] = {
        {"whole", server + cms::PackRecord("Velmora-2.40", "pos.cfg", "xy"), false, 2},
        {"an empty file's record", server + cms::PackRecord("Velmora-2.40", "emap.xml", ""), false, 2},
        {"empty package", "", false, 0},
        {"length below a header", withLength(203), true, 0},
        {"negative length", withLength(-5), true, 0},
        {"length beyond the file", withLength(204 + 11), true, 0},
        {"header cut short", server + std::string(150, '\0'), true, 0},
        {"name without its end", noNul, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageContents p = cms::ParsePackage(c.bytes);
        EXPECT_EQ(p.damaged, c.damaged) << p.problem;
        EXPECT_EQ(p.records.size(), c.records);
    }
}

TEST(PackageUnpack, WritesOnlyTheFilesOfAProfile) {
    fs::path dir = velmora::test::MakeTempDir("unpack");
    // Mixes names that belong to a profile with a climbing path, a subfolder path and an unknown
    // name. The empty emap.xml must not create a file, and of the two pos.cfg records the later
    // one wins.
    std::string bytes = cms::PackRecord("Velmora-2.40", "server.xml", "<PROFILE/>") +
                        cms::PackRecord("Velmora-2.40", "../evil.xml", "x") +
                        cms::PackRecord("Velmora-2.40", "sub/pos.cfg", "x") +
                        cms::PackRecord("Velmora-2.40", "other.txt", "x") +
                        cms::PackRecord("Velmora-2.40", "emap.xml", "") +
                        cms::PackRecord("Velmora-2.40", "pos.cfg", "first") +
                        cms::PackRecord("Velmora-2.40", "pos.cfg", "second");
    // The target lies one level below the listed folder, so a file written through "../evil.xml"
    // would show up in the listing.
    fs::create_directories(dir / "into");
    std::string why;
    ASSERT_TRUE(cms::UnpackProfile(cms::ParsePackage(bytes), dir / "into", &why)) << why;
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"into", "into/pos.cfg", "into/server.xml"}));
    EXPECT_EQ(Read(dir / "into" / "pos.cfg"), "second");
}

}  // namespace
