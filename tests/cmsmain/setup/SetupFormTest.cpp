/*
 * Drives the environment setup window against a temporary settings file and checks what it shows,
 * what OK writes and what Cancel leaves alone. A test puts values into the settings store or the
 * shared config, opens the form on them, works its controls and then reads the same store or
 * config back. Alarm options travel through the settings key, while phone and serial port settings
 * travel through config.GSM_DATA. Modal dialogs are answered by scripts, which must be queued in
 * the recorder before the click that opens them. The sound tests add a fake audio backend, so
 * playback is counted instead of heard.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "SetupTestSupport.h"
#include "cmsmain/RegistryConfig.h"
#include "cmsmain/TFORM_CMSSetup.h"
#include "platform/Clock.h"
#include "platform/RegistryKey.h"
#include "platform/sound/FakeSoundBackend.h"
#include "platform/sound/SoundDevice.h"
#include "support/TempHome.h"

namespace {

using setup_test::Recorder;

// Members are built in declaration order, so dir must stay ahead of store, whose path is made from
// it. A form made by Open works on this fixture's store, dvrs and config, so it has to be gone
// before they are; holding it in a local of the test body ensures that.
class EnvironmentSetupTest : public ::testing::Test {
protected:
    EnvironmentSetupTest()
        : dir(velmora::test::MakeTempDir()), store(std::filesystem::path(dir) / "settings.ini"),
          dvrs(std::make_unique<DVR_LIST>()) {}

    // Opens the key on the store the form uses by default, so values written here before Open are
    // what the form loads, and values read here after OK are what it saved. A failed Create is
    // reported as a test failure, but the key is still returned.
    platform::RegistryKey Key() {
        platform::RegistryKey key;
        EXPECT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, store));
        return key;
    }
    std::unique_ptr<TFORM_CMSSetup> Open(platform::SettingsStore& s) {
        auto form = std::make_unique<TFORM_CMSSetup>(nullptr, dvrs.get(), &config, s);
        form->show();
        return form;
    }
    std::unique_ptr<TFORM_CMSSetup> Open() { return Open(store); }

    std::string dir;
    platform::SettingsStore store;
    std::unique_ptr<DVR_LIST> dvrs;
    CMS_CONFIG_SET config;
    Recorder dialogs;
};

TEST_F(EnvironmentSetupTest, TheMainWindowsDefaultsShowAndOkWritesAllFifteen) {
    cmsmain::ReadRegistryConfig(store);  // what the main window leaves on a first run
    Key().WriteString("EnableMultiscreen", "Y");
    auto form = Open();
    for (QCheckBox* c : {form->CHECKBOX_AlarmMotion, form->CHECKBOX_AlarmNosignal, form->CHECKBOX_AlarmSignalfail,
                         form->CHECKBOX_AlarmDisconnect}) {
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    }
    for (QLineEdit* e : {form->EDIT_AlarmMotion, form->EDIT_AlarmNosignal, form->EDIT_AlarmSignalfail,
                         form->EDIT_AlarmDisconnect}) {
        EXPECT_TRUE(e->text().isEmpty());
    }
    EXPECT_EQ(form->COMBOBOX_RetryTimes->currentText(), "9");
    EXPECT_EQ(form->COMBOBOX_RangeOption->currentText(), "All event from DVR");
    // The default of 2 minutes matches no listed entry, so the box falls back to Disabled, and OK
    // below then stores 0 in place of the 2.
    EXPECT_EQ(form->COMBOBOX_HealthCheck->currentText(), "Disabled") << "2 minutes is no choice";
    EXPECT_FALSE(form->CHECKBOX_AlarmPopup->isChecked());
    // Red sits in the low byte: 33023 is 0x0080FF, which is red 255, green 128, blue 0.
    EXPECT_EQ(TFORM_CMSSetup::PanelColour(form->PANEL_MotionColor), 33023u);
    // Hidden controls still take part in the save: the sequencer colour and the polling duration
    // are written below as 0xFFFFFF and 10, although the operator can't see either.
    EXPECT_TRUE(form->PANEL_SequencerColor->isHidden());
    EXPECT_TRUE(form->COMBOBOX_PollingDuration->isHidden());
    EXPECT_TRUE(form->BUTTON_Load->isHidden());
    EXPECT_FALSE(form->PAGECONTROL_Setup->isTabVisible(form->PAGECONTROL_Setup->indexOf(form->TABSHEET_SMSNotice)));

    // A real click also proves that the button is connected to its handler, which tests calling
    // BUTTON_SaveiniClick directly do not.
    QTest::mouseClick(form->BUTTON_Saveini, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    platform::RegistryKey key = Key();
    EXPECT_EQ(key.ReadString("EnableAlarmPopup"), "N");
    EXPECT_EQ(key.ReadInt("HealthCheck"), 0);
    EXPECT_EQ(key.ReadString("AlarmNosignal"), "");
    EXPECT_EQ(key.ReadString("AlarmSignalfail"), "");
    EXPECT_EQ(key.ReadInt("RetryTimes"), 9);
    EXPECT_EQ(key.ReadInt("PollingDuration"), 10);
    EXPECT_EQ(key.ReadInt("ColorSequencer"), 0xFFFFFF);
    // EnableMultiscreen is not one of the fifteen values, so OK must leave the Y stored above
    // alone, and it must not create Language either.
    EXPECT_EQ(key.ReadString("EnableMultiscreen"), "Y");
    EXPECT_FALSE(key.ValueExists("Language"));
}

// Each round stores one number, opens a form on it, saves without an edit and compares the result.
// RangeOption 3 comes back as -1 and HealthCheck 7 as 0, because neither has an entry, but
// RetryTimes 25 and PollingDuration 11 survive as they are.
TEST_F(EnvironmentSetupTest, ValuesOutsideTheChoicesAreNormalisedOrKept) {
    struct Case {
        const char* name;
        int32_t stored;
        int32_t written;
    };
    const Case cases[] = {{"RangeOption", 3, -1}, {"HealthCheck", 7, 0}, {"RetryTimes", 25, 25},
                          {"PollingDuration", 11, 11}, {"HealthCheck", 60, 60}, {"RangeOption", 1, 1}};
    // The rounds share one store, so values saved by earlier rounds are still there; only the
    // value named by the case is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        Key().WriteInt(c.name, c.stored);
        auto form = Open();
        form->BUTTON_SaveiniClick();
        EXPECT_EQ(Key().ReadInt(c.name), c.written);
    }
}

// Unlimited is stored as 2147483647, the largest int32_t, and not as its caption. The second form
// can therefore show the same setting as "Sans limite" under language 2, and picking 20 there
// replaces the large number.
TEST_F(EnvironmentSetupTest, UnlimitedRetriesAreStoredAsTheLargestNumberInAnyLanguage) {
    platform::RegisterTexts("TFORM_CMSSetup", {{"IDS_19", "Sans limite"}}, 2);
    {
        auto form = Open();
        form->COMBOBOX_RetryTimes->setCurrentText("Unlimited");
        form->BUTTON_SaveiniClick();
    }
    EXPECT_EQ(Key().ReadInt("RetryTimes"), 2147483647);
    TFORM_CMSSetup form(nullptr, dvrs.get(), &config, store);
    form.SetLanguage(2);
    form.show();
    EXPECT_EQ(form.COMBOBOX_RetryTimes->currentText(), "Sans limite");
    form.COMBOBOX_RetryTimes->setCurrentText("20");
    form.BUTTON_SaveiniClick();
    EXPECT_EQ(Key().ReadInt("RetryTimes"), 20);
}

// The keys arrive one at a time, so the filter works on a growing text. Of the 13 characters
// typed, two spaces and two brackets are dropped, which leaves 9.
TEST_F(EnvironmentSetupTest, PhoneFieldsKeepDigitsAndPlusSigns) {
    auto form = Open();
    for (QLineEdit* phone : {form->EDIT_AlarmPhone1, form->EDIT_AlarmPhone2, form->EDIT_AlarmPhone3}) {
        QTest::keyClicks(phone, "+12 (345) 678");
        EXPECT_EQ(phone->text(), "+12345678");
        // The cursor has to stay behind the last kept character; if the filter moved it, the next
        // key would land in the wrong place.
        EXPECT_EQ(phone->cursorPosition(), 9);
    }
    form->BUTTON_SaveiniClick();
    EXPECT_EQ(config.GSM_DATA.PHONE2, "+12345678");
}

TEST_F(EnvironmentSetupTest, AlarmServerSettingsLoadAndSaveEvenWithoutTheSettingsFile) {
    // /dev/null is a device and not a folder, so no settings file can be opened or created below
    // it. The GSM fields live in config, so they must load and save, and the form must close as
    // Accepted, even when the store fails.
    platform::SettingsStore broken("/dev/null/settings.ini");
    config.GSM_DATA.ENABLE = true;
    config.GSM_DATA.COM_PORT = "COM3";
    config.GSM_DATA.BAUDRATE = "7";  // no such entry: the list keeps its first
    config.GSM_DATA.DURATION = 60;
    config.GSM_DATA.DI = true;
    config.GSM_DATA.PHONE1 = "+4412";
    auto form = Open(broken);
    EXPECT_TRUE(form->CHECKBOX_SmsEnable->isChecked());
    EXPECT_EQ(form->COMBOBOX_ComPort->currentText(), "COM3");
    EXPECT_EQ(form->COMBOBOX_Baudrate->currentText(), "1200");
    EXPECT_EQ(form->COMBOBOX_SmsDuration->currentText(), "60");
    form->CHECKBOX_SmsWarn->setChecked(true);
    form->BUTTON_SaveiniClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Saving takes the entry on show, so the unknown rate 7 is replaced by 1200 although nobody
    // touched the box.
    EXPECT_EQ(config.GSM_DATA.BAUDRATE, "1200");
    EXPECT_TRUE(config.GSM_DATA.SYS_WARN);
    EXPECT_TRUE(config.GSM_DATA.DI);
    EXPECT_EQ(config.GSM_DATA.DURATION, 60);
    EXPECT_EQ(config.GSM_DATA.PHONE1, "+4412");
    EXPECT_FALSE(std::filesystem::exists("/dev/null/settings.ini"));
}

// The question is modal, so its answer has to be queued before each click. No leaves the form
// open; Yes closes it as Rejected.
TEST_F(EnvironmentSetupTest, CancelAsksAndOnlyYesCloses) {
    auto form = Open();
    form->CHECKBOX_AlarmPopup->setChecked(true);
    dialogs.scripts.push_back(setup_test::Answer(QMessageBox::No));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    dialogs.scripts.push_back(setup_test::Answer(QMessageBox::Yes));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Message: Do you want to quit ?",
                                                       "Message: Do you want to quit ?"}));
    // The box ticked above must not reach the store. Key() may create the key itself here, but not
    // the value asked about.
    EXPECT_FALSE(Key().ValueExists("EnableAlarmPopup"));
}

// Red 0x10, green 0x20 and blue 0x30 pack to 0x302010, and the same number has to appear in the
// panel and in the stored ColorMotion.
TEST_F(EnvironmentSetupTest, TheMotionColourPanelTakesTheChosenColour) {
    auto form = Open();
    dialogs.scripts.push_back(setup_test::ChooseColour(0x10, 0x20, 0x30));
    QTest::mouseClick(form->PANEL_MotionColor, Qt::LeftButton);
    EXPECT_EQ(TFORM_CMSSetup::PanelColour(form->PANEL_MotionColor), 0x302010u);
    dialogs.scripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(form->PANEL_MotionColor, Qt::LeftButton);
    EXPECT_EQ(TFORM_CMSSetup::PanelColour(form->PANEL_MotionColor), 0x302010u) << "Cancel keeps it";
    form->BUTTON_SaveiniClick();
    EXPECT_EQ(Key().ReadInt("ColorMotion"), 0x302010);
}

class SoundTest : public EnvironmentSetupTest {
protected:
    SoundTest() : backend(clock) { platform::sound::InstallBackend(&backend); }
    // Playback is stopped while the fake backend is still installed, and the backend is taken out
    // before the members are destroyed. Otherwise the sound code would be left with a pointer to a
    // dead object.
    ~SoundTest() override {
        platform::sound::StopSoundFile();
        platform::sound::InstallBackend(nullptr);
    }
    // clock comes before backend because backend is constructed from it and has to be destroyed
    // first.
    platform::ManualClock clock;
    platform::sound::FakeSoundBackend backend;
};

// OutputsOpened adds up over the test: choosing a file plays it once, giving 1, and Play on the
// same field raises it to 2. The empty boxes list shows that no error message came up on the way.
TEST_F(SoundTest, BrowsePutsThePathInAndPlaysItOnce) {
    const auto wav = setup_test::WriteWav(dir);
    auto form = Open();
    dialogs.scripts.push_back(setup_test::ChooseFile(wav));
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(form->EDIT_AlarmNosignal->text().toStdString(), wav.string());
    EXPECT_EQ(backend.OutputsOpened(), 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.seen, std::vector<std::string>{"OpenDialog"});

    QTest::mouseClick(form->Button7, Qt::LeftButton);
    EXPECT_EQ(backend.OutputsOpened(), 2) << "Play plays the field's file";
}

// Three failures in turn: a missing file with a device present gives Can't Play, Play with the
// device gone reports the device, and Browse with the device gone still fills the field but
// reports it too. Only the file dialog needs a script; the message boxes are recorded without one.
// No attempt may open an output.
TEST_F(SoundTest, WithoutAnOutputDeviceOrAPlayableFileTheOperatorIsTold) {
    const auto wav = setup_test::WriteWav(dir);
    auto form = Open();
    form->EDIT_AlarmMotion->setText(QString::fromStdString((std::filesystem::path(dir) / "missing.wav").string()));
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    backend.SetOutput(false);
    QTest::mouseClick(form->Button6, Qt::LeftButton);
    dialogs.scripts.push_back(setup_test::ChooseFile(wav));
    QTest::mouseClick(form->Button8, Qt::LeftButton);
    EXPECT_EQ(form->EDIT_AlarmSignalfail->text().toStdString(), wav.string()) << "the path is taken all the same";
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Velmora: Can't Play", "Velmora: No Audio Output Devices",
                                                       "Velmora: No Audio Output Devices"}));
    EXPECT_EQ(backend.OutputsOpened(), 0);
}

}  // namespace
