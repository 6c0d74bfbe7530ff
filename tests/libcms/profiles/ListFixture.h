/*
 * Base class for tests that need a loaded cms::ProfileList; its set-up runs before each test, so
 * no test sees another's folders.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "libcms/profiles/ProfileList.h"
#include "support/TempHome.h"

namespace profiles_test {

// A profile list of version 2.40 over a fresh data folder, loaded.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::filesystem::path(velmora::test::MakeTempDir("data")) / "Velmora";
        cms::ProfileList::Options o;
        // Captures a copy of the path, so a test that changes base later does not move the list.
        o.baseFolder = [b = base] { return std::optional<std::filesystem::path>(b); };
        o.versionFolderName = [] { return std::string("2.40"); };
        list = std::make_unique<cms::ProfileList>(o);
        list->Load();
        // Read after Load, so that it names the folder of the loaded list.
        root = list->RootFolder();
    }

    std::filesystem::path base;
    std::filesystem::path root;
    std::unique_ptr<cms::ProfileList> list;
};

}  // namespace profiles_test
