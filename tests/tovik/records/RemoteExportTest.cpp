/*
 * Takes the export object through its states. While stopped it accepts a resolution, a save path
 * and a device; Start needs the first two and opens the file; while started it accepts only
 * pictures of the set size, until Stop completes the file. Each test has its own object and
 * temporary folder.
 */
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "RecordsTestSupport.h"
#include "platform/RegistryKey.h"
#include "tovik/records/RemoteExport.h"

namespace {

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        object = platform::MakeComObject<RemoteExport>();
        path = folder.filePath("export.avi").toStdString();
    }
    // Makes the two settings that Start needs and hands its result back unchecked, so a test can
    // also expect a refusal.
    HRESULT Started(long w = 32, long h = 16) {
        EXPECT_EQ(object->SetResolution(w, h), S_OK);
        EXPECT_EQ(object->put_SavePath(path), S_OK);
        return object->Start();
    }
    // Three bytes per pixel: 32 x 16 gives 1536 bytes.
    std::vector<unsigned char> Picture(long w, long h) { return std::vector<unsigned char>(std::size_t(w * h * 3), 0x80); }

    // Declared first and so destroyed last: the object is released before the folder is removed.
    QTemporaryDir folder;
    std::string path;
    platform::ComPtr<RemoteExport> object;
};

TEST_F(Export, ResolutionsWithinTheLimitsAreTaken) {
    struct Case {
        long w, h;
        HRESULT result;
    };
    // Both limits are inclusive, 1280 wide and 1024 high, and each side must be at least 1.
    const Case cases[] = {{1281, 720, E_INVALIDARG}, {1280, 1024, S_OK}, {1280, 1025, E_INVALIDARG},
                          {0, 10, E_INVALIDARG},     {1, 1, S_OK},       {-5, 10, E_INVALIDARG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(object->SetResolution(c.w, c.h), c.result);
    }
}

TEST_F(Export, WhatEachStateAccepts) {
    const std::string ip = "10.0.0.9", user = "admin", password = "pw";
    auto picture = Picture(32, 16);
    // Stopped.
    EXPECT_EQ(object->PushVideo(picture.data(), long(picture.size()), 32, 16, 0), E_ABORT) << "before Start";
    EXPECT_EQ(object->Stop(), E_ABORT);
    EXPECT_EQ(object->SetResolution(32, 16), S_OK);
    // The resolution is set by now, so only the missing path can be the reason.
    EXPECT_EQ(object->Start(), E_ABORT) << "no save path";
    EXPECT_EQ(object->SetDvr(nullptr, 80, &user, &password), E_INVALIDARG);
    EXPECT_EQ(object->SetDvr(&ip, -1, &user, &password), E_INVALIDARG);
    EXPECT_EQ(object->SetDvr(&ip, 80, &user, &password), S_OK);
    EXPECT_EQ(object->Connection().host, ip);

    // Started.
    ASSERT_EQ(Started(), S_OK);
    EXPECT_EQ(object->Start(), E_ABORT) << "a second Start leaves the open file alone";
    EXPECT_EQ(object->SetDvr(&ip, 81, &user, &password), E_ABORT);
    EXPECT_EQ(object->SetResolution(64, 32), E_ABORT);
    EXPECT_EQ(object->put_SavePath("elsewhere.avi"), E_ABORT);
    // Test would otherwise replace the connection with the one from the settings; the port still
    // being 80 shows that it didn't.
    EXPECT_EQ(object->Test(), E_ABORT);
    EXPECT_EQ(object->Connection().port, 80) << "Test while started changes nothing";
    EXPECT_EQ(object->PushVideo(picture.data(), long(picture.size()), 32, 16, 0), S_OK);
    EXPECT_EQ(object->PushVideo(picture.data(), long(picture.size()), 32, 16, 40), S_OK);
    // 16 x 32 needs the same 1536 bytes as 32 x 16, so the refusal comes from the dimensions and
    // not from the buffer's length.
    EXPECT_EQ(object->PushVideo(picture.data(), long(picture.size()), 16, 32, 80), E_ABORT) << "another size";
    // 1535 bytes where 1536 are needed.
    EXPECT_EQ(object->PushVideo(picture.data(), long(picture.size()) - 1, 32, 16, 80), E_ABORT) << "a short buffer";
    EXPECT_EQ(object->PushVideo(nullptr, 0, 32, 16, 80), E_ABORT);

    // Stopped again: the file is complete.
    EXPECT_EQ(object->Stop(), S_OK);
    EXPECT_FALSE(object->Started());
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An AVI file is a RIFF container and begins with these four characters.
    EXPECT_EQ(file.read(4), QByteArray("RIFF"));
    // Settings are accepted again once the object has stopped.
    EXPECT_EQ(object->SetResolution(64, 32), S_OK);
}

TEST_F(Export, AFileThatCannotBeMadeDoesNotStart) {
    // The folder named missing is never created, so the file can't be opened. Both settings are
    // valid, which leaves Start as the call that fails.
    path = folder.filePath("missing/export.avi").toStdString();
    EXPECT_EQ(Started(), E_ABORT);
    EXPECT_FALSE(object->Started());
}

TEST_F(Export, TestTakesItsDeviceFromTheSettings) {
    // The settings are expected to be absent here, so this call shows the defaults: no host, no
    // password, user admin, port 80.
    EXPECT_EQ(object->Test(), S_OK);
    EXPECT_EQ(object->Connection().host, "") << "no device, no password built in";
    EXPECT_EQ(object->Connection().password, "");
    EXPECT_EQ(object->Connection().user, "admin");
    EXPECT_EQ(object->Connection().port, 80);

    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, RemoteExport::kTestSettingsKey));
    ASSERT_TRUE(key.WriteString("TestDvr", "192.0.2.7"));
    ASSERT_TRUE(key.WriteString("TestPassword", "from-settings"));
    ASSERT_TRUE(key.WriteString("TestSavePath", path));
    // The same object reads the settings afresh on each call, so the values written above take
    // effect now.
    EXPECT_EQ(object->Test(), S_OK);
    EXPECT_EQ(object->Connection().host, "192.0.2.7");
    EXPECT_EQ(object->Connection().password, "from-settings");
    std::string saved;
    // Test also takes over the save path from the settings.
    EXPECT_EQ(object->get_SavePath(&saved), S_OK);
    EXPECT_EQ(saved, path);
}

}  // namespace
