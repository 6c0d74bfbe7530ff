#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "cmsmain/Startup.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "cmsmain/TFORM_Sequencer.h"
#include "cmsmain/TFORM_Wait.h"
#include "platform/NamedLock.h"
#include "platform/RegistryKey.h"

using namespace cmsmain_test;

namespace {

TEST(Startup, SecondCopyOnlyTellsThatOneRuns) {
    ScriptedDialogs dialogs;
    platform::NamedLock other(cmsmain::kSingleInstanceLock);
    ASSERT_TRUE(other.TryAcquire());
    testing::internal::CaptureStderr();
    EXPECT_EQ(cmsmain::RunVelmora(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Velmora Already running\n");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Velmora Already running");
    EXPECT_EQ(FORM_Profile, nullptr);
    EXPECT_EQ(FORM_Event, nullptr);
}

TEST(Startup, CreatesTheSixFormsWithTheStoredLanguage) {
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, "SOFTWARE\\DVR\\DVR\\Velmora200"));
    key.WriteString("Language", "5");
    ScriptedDialogs dialogs;
    ProfileFixture data;
    FakeMainWindows windows;
    cmsmain::StartupOptions options;
    options.profileServices = data.Services(&windows, kPlenty);
    options.runLoop = false;
    EXPECT_EQ(cmsmain::RunVelmora(options), 0);
    ASSERT_NE(FORM_Profile, nullptr);
    ASSERT_NE(FORM_Event, nullptr);
    ASSERT_NE(FORM_Sequencer, nullptr);
    ASSERT_NE(FORM_Wait, nullptr);
    ASSERT_NE(FORM_AlarmPopup, nullptr);
    ASSERT_NE(FORM_QueryLog, nullptr);
    EXPECT_TRUE(FORM_Profile->isVisible());
    for (const platform::FormTexts* t : {&FORM_Profile->siLang1, &FORM_Event->siLang1, &FORM_Sequencer->siLang1,
                                         &FORM_Wait->siLang1, &FORM_AlarmPopup->siLang1, &FORM_QueryLog->siLang1}) {
        EXPECT_EQ(t->language(), 5);
    }
    EXPECT_EQ(FORM_Event->Database().DatabasePath(), data.root / "cmslog.mdb");
    EXPECT_TRUE(platform::NamedLock::Exists(cmsmain::kSingleInstanceLock));
    EXPECT_TRUE(dialogs.boxes.empty());
    cmsmain::DestroyForms();
    EXPECT_EQ(FORM_Profile, nullptr);
    EXPECT_EQ(FORM_QueryLog, nullptr);
}

}  // namespace
