// The quillet program itself: it needs none of the device libraries.
#include <gtest/gtest.h>

#include <QProcess>

TEST(QuilletProgram, LoadsNeitherTheDeviceLibraryNorTheMediaLibrary) {
    QProcess ldd;
    ldd.start("ldd", {QUILLET_BIN});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libtovik")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libdorvex")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("not found")) << libraries.toStdString();
}
