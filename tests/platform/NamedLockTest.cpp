#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "ChildProcessSupport.h"
#include "platform/AppPaths.h"
#include "platform/NamedLock.h"

using platform::NamedLock;

TEST(NamedLock, SecondProcessIsRefusedUntilTheHolderDies) {
    const std::string name = "Velmora 1.4 MUTEX";
    auto child = StartChild({"hold-lock", QString::fromStdString(name)});
    ASSERT_TRUE(child->waitForReadyRead(30000));
    ASSERT_EQ(child->readLine().trimmed(), "held");

    NamedLock mine(name);
    EXPECT_TRUE(NamedLock::Exists(name));
    EXPECT_FALSE(mine.TryAcquire());

    child->kill();
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_FALSE(NamedLock::Exists(name));
    EXPECT_TRUE(mine.TryAcquire());

    // And now the roles are reversed.
    auto second = StartChild({"hold-lock", QString::fromStdString(name)});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_EQ(second->readAllStandardOutput().trimmed(), "refused");
}

TEST(NamedLock, ObjectsOfOneProcessExcludeEachOther) {
    NamedLock a("PROFILEsite"), b("PROFILEsite"), other("PROFILEother");
    EXPECT_FALSE(NamedLock::Exists("PROFILEsite"));
    ASSERT_TRUE(a.TryAcquire());
    EXPECT_TRUE(a.TryAcquire()) << "taking a held lock again is a no-op";
    EXPECT_TRUE(NamedLock::Exists("PROFILEsite"));
    EXPECT_FALSE(b.TryAcquire());
    EXPECT_TRUE(other.TryAcquire()) << "names are independent";
    a.Release();
    EXPECT_FALSE(a.IsHeld());
    EXPECT_TRUE(b.TryAcquire());
}

TEST(NamedLock, NamesBecomeSafeDistinctFileNames) {
    struct Case {
        std::string name;
        std::string file;
    } cases[] = {
        {"Velmora 1.4 MUTEX", "Velmora%201%2E4%20MUTEX.lock"},
        {"Vaqreko_5c3x7z0v9i5q9l5l3", "Vaqreko_5c3x7z0v9i5q9l5l3.lock"},
        {"PROFILE../../etc/passwd", "PROFILE%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.lock"},
        {"PROFILE\xe5\xa4\xa7", "PROFILE%E5%A4%A7.lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = NamedLock::FileFor(c.name);
        EXPECT_EQ(path.parent_path(), platform::LockDir());
        EXPECT_EQ(path.filename().string(), c.file);
    }

    std::set<std::string> files;
    for (char last : {'a', 'b'}) {
        std::string longName(300, '.');
        longName.back() = last;
        auto file = NamedLock::FileFor(longName).filename().string();
        EXPECT_LE(file.size(), 255u);
        files.insert(file);
    }
    EXPECT_EQ(files.size(), 2u) << "long names differing only at the end stay apart";
}

TEST(NamedLock, TellsALockHeldElsewhereFromOneThatCannotBeMade) {
    NamedLock a("PROFILEyard"), b("PROFILEyard");
    EXPECT_EQ(a.Acquire(), NamedLock::Outcome::kAcquired);
    EXPECT_EQ(a.Acquire(), NamedLock::Outcome::kAcquired);
    EXPECT_EQ(b.Acquire(), NamedLock::Outcome::kHeldElsewhere);

    // A folder where the lock file belongs: the lock cannot be made at all.
    std::filesystem::create_directories(NamedLock::FileFor("PROFILEblocked"));
    NamedLock blocked("PROFILEblocked");
    EXPECT_EQ(blocked.Acquire(), NamedLock::Outcome::kCannotMake);
    EXPECT_FALSE(blocked.IsHeld());
}
