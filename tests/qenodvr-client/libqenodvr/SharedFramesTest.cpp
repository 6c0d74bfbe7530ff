/*
 * Drives the device selection frame and the small message window directly and reads their controls
 * back. The selection tests build a list of items, hand it over with SetDeviceList, act on the
 * boxes or buttons, then compare ticks, geometry or the list that GetDeviceList returns. Boxes
 * exist after an accepted SetDeviceList, so that call comes first wherever Box is dereferenced.
 * The message window tests show the window, close it and look at whether that asked the whole
 * program to end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <vector>

#include "controls/Dialogs.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

namespace {

using Item = TFRAME_SelectDevice::DEVICE_STATUS;

// Saves a grab of the widget when SCREENSHOT_DIR names a folder.
void SaveGrab(QWidget& widget, const char* name) {
    // An unset or empty variable skips the grab, so an ordinary run writes no pictures.
    const char* dir = std::getenv("SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    QDir().mkpath(dir);
    widget.grab().save(QDir(dir).filePath(QString(name) + ".png"));
}

// The defaults describe an unticked, enabled and visible entry, so a call spells out just what
// differs from that.
Item Make(const char* caption, int tag, bool checked = false, bool enabled = true, bool visible = true) {
    Item item;
    item.Caption = caption;
    item.Tag = tag;
    item.Checked = checked;
    item.Enabled = enabled;
    item.Visible = visible;
    return item;
}

// Box returns null past the end of the list, so count must not exceed the number of items last
// set.
std::vector<bool> Ticks(const TFRAME_SelectDevice& frame, int count) {
    std::vector<bool> out;
    for (int i = 0; i < count; ++i) out.push_back(frame.Box(i)->isChecked());
    return out;
}

TEST(SelectDevice, LaysOutOneBoxPerItemAndReadsThemBack) {
    TFRAME_SelectDevice frame;
    // The hidden third entry keeps its slot: the fourth box still sits at y = 35 + 20 * 3 = 95.
    std::vector<Item> items = {Make("Camera 1", 0, true), Make("0123456789", 1), Make("Hidden", 2, false, true, false),
                               Make("Caf\xc3\xa9", 3)};
    ASSERT_TRUE(frame.SetDeviceList(items.data(), static_cast<int>(items.size())));
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = frame.Box(i);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QString("CHECKBOX_%1").arg(i));
        EXPECT_EQ(box->geometry().topLeft(), QPoint(10, 35 + 20 * i)) << i;
        EXPECT_EQ(box->height(), 17);
    }
    // The caption has ten bytes, which gives 22 * 10 + 22 = 242.
    EXPECT_EQ(frame.Box(1)->width(), 242);
    // Widths count UTF-8 bytes: "Café" is five.
    EXPECT_EQ(frame.Box(3)->width(), 22 * 5 + 22);
    EXPECT_TRUE(frame.Box(2)->isHidden());
    EXPECT_EQ(frame.Box(4), nullptr);

    frame.Box(1)->setChecked(true);
    SaveGrab(frame, "select-device");
    std::vector<Item> back(4);
    // 77 matches no tag in the list, so a tag that was written back would show up.
    for (Item& b : back) b.Tag = 77;
    int count = 0;
    ASSERT_TRUE(frame.GetDeviceList(back.data(), &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(back[3].Caption, "Caf\xc3\xa9");
    EXPECT_TRUE(back[0].Checked);
    EXPECT_TRUE(back[1].Checked);
    EXPECT_FALSE(back[2].Visible);
    EXPECT_TRUE(back[1].Visible);
    EXPECT_EQ(back[0].Tag, 77) << "the tag is not written back";

    // A second list with fewer items replaces the first.
    std::vector<Item> fewer = {Make("Only", 0)};
    ASSERT_TRUE(frame.SetDeviceList(fewer.data(), 1));
    EXPECT_EQ(frame.Box(1), nullptr);
    // The vector still has four elements; the count of 1 tells the caller how many of them belong
    // to the new list.
    ASSERT_TRUE(frame.GetDeviceList(back.data(), &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(back[0].Caption, "Only");
}

TEST(SelectDevice, RefusesCountsOutsideItsRangeAndBuildsNothing) {
    TFRAME_SelectDevice frame;
    // There really are 65 items, so the count of 65 is refused for its size while the memory
    // behind it is valid.
    std::vector<Item> items(65, Make("x", 0));
    EXPECT_FALSE(frame.SetDeviceList(items.data(), 0));
    EXPECT_FALSE(frame.SetDeviceList(items.data(), 65));
    EXPECT_FALSE(frame.SetDeviceList(items.data(), -1));
    EXPECT_FALSE(frame.SetDeviceList(nullptr, 3));
    EXPECT_EQ(frame.Box(0), nullptr);
    int count = -1;
    EXPECT_FALSE(frame.GetDeviceList(nullptr, &count));
    EXPECT_FALSE(frame.GetDeviceList(items.data(), nullptr));
    // 64 is the largest count accepted, and its last box has index 63.
    EXPECT_TRUE(frame.SetDeviceList(items.data(), 64));
    EXPECT_NE(frame.Box(63), nullptr);
}

TEST(SelectDevice, LinksBoxesOfOneTagAndSetsOnlyEnabledOnes) {
    TFRAME_SelectDevice frame;
    // 0, 1, 2 independent; 3 and 4 share a tag, 4 disabled; 5 disabled alone.
    std::vector<Item> items = {Make("a", 0), Make("b", 1), Make("c", 2), Make("d", 9), Make("e", 9, false, false),
                               Make("f", 5, false, false)};
    ASSERT_TRUE(frame.SetDeviceList(items.data(), static_cast<int>(items.size())));
    frame.Box(1)->click();
    EXPECT_EQ(Ticks(frame, 6), (std::vector<bool>{false, true, false, false, false, false}));
    // Items 3 and 4 share tag 9, so the click carries over to box 4 although that one is disabled.
    frame.Box(3)->click();
    EXPECT_EQ(Ticks(frame, 6), (std::vector<bool>{false, true, false, true, true, false}));
    frame.Box(3)->click();
    EXPECT_EQ(Ticks(frame, 6), (std::vector<bool>{false, true, false, false, false, false}));

    // Box 4 is disabled yet ends up ticked, because setting box 3 takes its partner along. Box 5
    // has no enabled partner and stays clear.
    frame.BITBTN_SetAll->click();
    EXPECT_EQ(Ticks(frame, 6), (std::vector<bool>{true, true, true, true, true, false}));
    frame.BITBTN_ClearAll->click();
    EXPECT_EQ(Ticks(frame, 6), std::vector<bool>(6, false));
}

TEST(SelectDevice, AClickAnywhereOnABoxsRowTicksIt) {
    TFRAME_SelectDevice frame;
    frame.resize(404, 200);
    std::vector<Item> items = {Make("CAM1", 0), Make("CAM2", 1, false, false)};
    ASSERT_TRUE(frame.SetDeviceList(items.data(), 2));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QCheckBox* box = frame.Box(0);
    // The row is 22 wide a caption byte and more: its right end lies well
    // past the caption's text.
    ASSERT_GT(box->width(), box->sizeHint().width() + 20);
    const QPoint rightEnd(box->width() - 3, box->height() / 2);
    QTest::mouseClick(box, Qt::LeftButton, {}, rightEnd);
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, rightEnd);
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(frame.Box(1), Qt::LeftButton, {}, QPoint(frame.Box(1)->width() - 3, 8));
    EXPECT_FALSE(frame.Box(1)->isChecked()) << "a disabled box stays as it is";
}

TEST(SelectDevice, ButtonsGrowForLongerCaptions) {
    // The texts are registered for language 6 before the frame exists; the frame still opens with
    // its built-in captions until SetLanguage(6).
    platform::RegisterTexts("TFRAME_SelectDevice",
                            {{"BITBTN_SetAll", "Alle auswaehlen und markieren"}, {"BITBTN_ClearAll", "Clear"}}, 6);
    TFRAME_SelectDevice frame;
    EXPECT_EQ(frame.BITBTN_SetAll->text(), "Set All");
    EXPECT_EQ(frame.BITBTN_SetAll->width(), 95);
    frame.SetLanguage(6);
    // The German caption has 29 characters: 6 * 29 + 6 = 180, and the second button moves right to
    // 198 to make room. "Clear" would need just 6 * 5 + 6 = 36, so that button keeps the width of
    // 95.
    EXPECT_EQ(frame.BITBTN_SetAll->width(), 6 * 29 + 6);
    EXPECT_EQ(frame.BITBTN_ClearAll->x(), 8 + 180 + 10);
    EXPECT_EQ(frame.BITBTN_ClearAll->width(), 95);
}

TEST(Popupwindow, ClosingOnlyClosesTheBoxWhileAllowed) {
    TFORM_Popupwindow box;
    int ends = 0;
    box.OnTerminate = [&] { ++ends; };
    box.LABEL_Message->setText("Connecting to server ....");
    box.ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    SaveGrab(box, "popup-window");
    EXPECT_EQ(box.windowTitle(), "Message");
    EXPECT_EQ(box.LABEL_Wait->text(), "Please Wait..");
    EXPECT_TRUE(box.LABEL_Version->isHidden());
    // Closing is allowed by default here, so the window hides and OnTerminate is not called.
    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(ends, 0);
}

TEST(Popupwindow, ClosingDuringALongOperationEndsTheProgram) {
    TFORM_Popupwindow box;
    box.ShowCentred(QRect(100, 100, 600, 400));
    // Halving odd sizes can shift the centre by a pixel in each direction, hence the tolerance of
    // 2.
    EXPECT_LE((box.geometry().center() - QRect(100, 100, 600, 400).center()).manhattanLength(), 2);
    box.CloseAllowed = false;
    // The request is read from a free function, not from the box, so this check needs a process in
    // which nothing has asked for the end before.
    EXPECT_FALSE(cmsmain::TerminateRequested());
    EXPECT_TRUE(box.close());
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(cmsmain::TerminateRequested());
}

}  // namespace
