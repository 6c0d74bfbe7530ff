// The entry picker of the alarm rules and the event query.
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The caption counts from 1 and the tag from 0, so Cameras(4) ends with "[4] Camera 4" and Tag 3.
// Checked and Enabled keep the type's defaults until a test sets them.
std::vector<TFRAME_SelectDevice::DEVICE_STATUS> Cameras(int n) {
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> items(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        items[static_cast<std::size_t>(i)].Caption =
            "[" + std::to_string(i + 1) + "] Camera " + std::to_string(i + 1);
        items[static_cast<std::size_t>(i)].Tag = i;
    }
    return items;
}

// Gathers the Checked flags in entry order, so that one comparison covers the whole list.
std::vector<bool> Ticks(const std::vector<TFRAME_SelectDevice::DEVICE_STATUS>& items) {
    std::vector<bool> ticks;
    for (const auto& item : items) ticks.push_back(item.Checked);
    return ticks;
}

TEST(AlarmEventPicker, ShowsOneBoxPerEntryTwentyPixelsApartAndOkWritesTheTicksBack) {
    auto items = Cameras(16);
    items[4].Checked = true;
    items[9].Enabled = false;
    // The picker gets a bare pointer and writes the ticks back through it, so items must outlive
    // the dialog and must not be resized meanwhile.
    TFORM_K7RSUI4AlarmEventSetup picker(nullptr, items.data(), 16);
    picker.show();
    TFRAME_SelectDevice& frame = *picker.TFRAME_SelectDevice1;
    ASSERT_NE(frame.Box(15), nullptr);
    EXPECT_EQ(frame.Box(16), nullptr);
    EXPECT_EQ(frame.Box(15)->text(), "[16] Camera 16");
    EXPECT_EQ(frame.Box(1)->y() - frame.Box(0)->y(), 20);
    EXPECT_TRUE(frame.Box(4)->isChecked());

    frame.BITBTN_SetAllClick();
    EXPECT_FALSE(frame.Box(9)->isChecked()) << "a disabled box keeps its state";
    frame.Box(2)->setChecked(false);
    picker.BITBTN_OKClick();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // Set All ticks everything but entry 9, which is disabled and started unticked; entry 2 was
    // then unticked by hand. Entry 4 was ticked from the start and stays so.
    std::vector<bool> expected(16, true);
    expected[2] = false;
    expected[9] = false;
    EXPECT_EQ(Ticks(items), expected);
    EXPECT_EQ(items[7].Tag, 7) << "tags stay the opener's";
    EXPECT_EQ(picker.DeviceCount(), 16);
}

TEST(AlarmEventPicker, OkWithoutTicksAndCancelAndBack) {
    auto items = Cameras(4);
    items[1].Checked = true;
    {
        TFORM_K7RSUI4AlarmEventSetup picker(nullptr, items.data(), 4);
        picker.show();
        picker.TFRAME_SelectDevice1->BITBTN_ClearAllClick();
        picker.BITBTN_OKClick();
        EXPECT_EQ(Ticks(items), std::vector<bool>(4, false));
    }
    // The OK above cleared every tick, so entry 1 is ticked again. That gives a pattern which
    // differs from what Set All shows in the boxes, so a write-back by Cancel or Back would be
    // noticed.
    items[1].Checked = true;
    for (const char* button : {"BITBTN_Cancel", "BITBTN_Back"}) {
        TFORM_K7RSUI4AlarmEventSetup picker(nullptr, items.data(), 4);
        picker.show();
        picker.TFRAME_SelectDevice1->BITBTN_SetAllClick();
        picker.findChild<QPushButton*>(button)->click();
        // Back closes with its own result code, which lets the opener tell it from Cancel.
        EXPECT_EQ(picker.result(), std::string(button) == "BITBTN_Back" ? TFORM_K7RSUI4AlarmEventSetup::kBack
                                                                          : int(QDialog::Rejected));
        EXPECT_EQ(Ticks(items), (std::vector<bool>{false, true, false, false})) << button;
    }
}

TEST(AlarmEventPicker, NoEntriesBuildNoBoxes) {
    // A null array is allowed with a count of 0; OK still accepts and has nothing to write.
    TFORM_K7RSUI4AlarmEventSetup picker(nullptr, nullptr, 0);
    picker.show();
    EXPECT_EQ(picker.TFRAME_SelectDevice1->Box(0), nullptr);
    picker.BITBTN_OKClick();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

}  // namespace
