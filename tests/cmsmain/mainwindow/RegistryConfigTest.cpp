/*
 * Checks what ReadRegistryConfig returns from a settings key and what it leaves behind in the
 * store. Every test works on a SettingsStore of its own under a temporary directory; where values
 * matter, they are written through Key before the read, because the read itself stores defaults
 * for several values it does not find. Two tests then reopen the key to compare the store with the
 * returned config, since the two may differ on purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cmsmain/RegistryConfig.h"
#include "platform/RegistryKey.h"
#include "support/TempHome.h"

namespace {

// Create also works on a store that has no such key yet, so this serves both for seeding and for
// checking. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
platform::RegistryKey Key(platform::SettingsStore& store) {
    platform::RegistryKey key;
    EXPECT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, store));
    return key;
}

struct Store {
    platform::SettingsStore store{std::filesystem::path(velmora::test::MakeTempDir()) / "settings.ini"};
};

TEST(RegistryConfig, AFirstRunWritesAndUsesTheDefaults) {
    Store s;
    cmsmain::RegistryConfigRead read = cmsmain::ReadRegistryConfig(s.store);
    ASSERT_TRUE(read.keyOpened);
    REGISTRY_CONFIG expected;
    expected.EnableAlarmMotion = 1;
    expected.EnableAlarmDisconnect = 1;
    expected.EnableAlarmNosignal = 1;
    expected.EnableAlarmSignalfail = 1;
    expected.ColorMotion = 0x80FF;
    expected.ColorSequencer = 0xFFFFFF;
    expected.RetryTimes = 9;
    expected.PollingDuration = 10;
    expected.HealthCheck = 2;
    // Compares the whole struct, so a field not set above must still have its initial value.
    EXPECT_EQ(read.config, expected);
    EXPECT_TRUE(read.singleScreen);

    platform::RegistryKey key = Key(s.store);
    for (const char* name : {"EnableAlarmMotion", "EnableAlarmNosignal", "EnableAlarmSignalfail",
                             "EnableAlarmDisconnect"}) {
        EXPECT_EQ(key.ReadString(name), "Y") << name;
    }
    EXPECT_EQ(key.ReadString("AlarmMotion"), "");
    EXPECT_EQ(key.ReadString("AlarmDisconnect"), "");
    // 33023 is 0x80FF, the same colour as in the config above.
    EXPECT_EQ(key.ReadInt("ColorMotion"), 33023);
    EXPECT_EQ(key.ReadInt("ColorSequencer"), 0xFFFFFF);
    EXPECT_EQ(key.ReadInt("RetryTimes"), 9);
    EXPECT_EQ(key.ReadInt("PollingDuration"), 10);
    EXPECT_EQ(key.ReadInt("RangeOption"), 0);
    EXPECT_EQ(key.ReadInt("HealthCheck"), 2);
    for (const char* name : {"AlarmNosignal", "AlarmSignalfail", "EnableAlarmPopup", "EnableMultiscreen"}) {
        EXPECT_FALSE(key.ValueExists(name)) << name << " has no default";
    }
}

TEST(RegistryConfig, AUsersOwnValuesAreKeptWhileMissingOnesGetTheirDefault) {
    Store s;
    {
        platform::RegistryKey key = Key(s.store);
        key.WriteString("EnableAlarmMotion", "N");
        key.WriteString("AlarmMotion", "/sounds/motion.wav");
        key.WriteString("EnableAlarmNosignal", "Y");
        key.WriteString("AlarmNosignal", "/sounds/lost.wav");
        key.WriteString("EnableAlarmPopup", "Y");
        key.WriteString("EnableMultiscreen", "Y");
        key.WriteInt("ColorMotion", 0x123456);
        key.WriteInt("RetryTimes", 3);
        // The wrong type makes the read fall back to 10 for this run, but the stored text is not
        // overwritten.
        key.WriteString("PollingDuration", "20");  // a text where a number belongs
        key.WriteInt("RangeOption", 1);
    }
    cmsmain::RegistryConfigRead read = cmsmain::ReadRegistryConfig(s.store);
    EXPECT_EQ(read.config.EnableAlarmMotion, 0);
    EXPECT_EQ(read.config.AlarmMotion, "") << "a sound that is off has no file";
    EXPECT_EQ(read.config.EnableAlarmNosignal, 1);
    EXPECT_EQ(read.config.AlarmNosignal, "/sounds/lost.wav");
    EXPECT_EQ(read.config.EnableAlarmPopup, 1);
    EXPECT_FALSE(read.singleScreen);
    EXPECT_EQ(read.config.ColorMotion, 0x123456);
    EXPECT_EQ(read.config.RetryTimes, 3);
    EXPECT_EQ(read.config.PollingDuration, 10) << "this run uses the default";
    EXPECT_EQ(read.config.RangeOption, 1);
    EXPECT_EQ(read.config.HealthCheck, 2);

    // The store is checked apart from the config: AlarmMotion came back empty above, yet its path
    // must still be here for when the sound is switched on again.
    platform::RegistryKey key = Key(s.store);
    EXPECT_EQ(key.ReadString("EnableAlarmMotion"), "N");
    EXPECT_EQ(key.ReadString("AlarmMotion"), "/sounds/motion.wav");
    EXPECT_EQ(key.ReadInt("RetryTimes"), 3);
    EXPECT_EQ(key.ReadString("PollingDuration"), "20") << "left as the user had it";
    EXPECT_EQ(key.ReadInt("HealthCheck"), 2);
    EXPECT_EQ(key.ReadInt("ColorSequencer"), 0xFFFFFF);
}

TEST(RegistryConfig, SwitchesAreOnOnlyForACapitalY) {
    for (const char* value : {"Y", "y", "N", "Yes", ""}) {
        SCOPED_TRACE(value);
        // A new store for each value, so that no switch from the round before is left over.
        Store s;
        Key(s.store).WriteString("EnableMultiscreen", value);
        Key(s.store).WriteString("EnableAlarmPopup", value);
        cmsmain::RegistryConfigRead read = cmsmain::ReadRegistryConfig(s.store);
        const bool on = std::string(value) == "Y";
        EXPECT_EQ(read.singleScreen, !on);
        EXPECT_EQ(read.config.EnableAlarmPopup, on ? 1 : 0);
    }
}

TEST(RegistryConfig, AStoreThatCannotBeWrittenReadsNothing) {
    const std::filesystem::path blocker = std::filesystem::path(velmora::test::MakeTempDir()) / "file";
    // The temporary stream closes at the end of this statement. A regular file now stands where
    // the store would need a directory, so settings.ini cannot be created, whatever rights the
    // user has.
    std::ofstream(blocker) << "x";
    platform::SettingsStore store(blocker / "settings.ini");
    cmsmain::RegistryConfigRead read = cmsmain::ReadRegistryConfig(store);
    EXPECT_FALSE(read.keyOpened);
    // The config stays at its initial state, so a caller has to look at keyOpened to know that
    // nothing was read.
    EXPECT_EQ(read.config, REGISTRY_CONFIG{});
}

}  // namespace
