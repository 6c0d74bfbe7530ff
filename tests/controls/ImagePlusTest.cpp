/*
 * Checks the picture control that has no hover or pressed look: how its size follows its picture,
 * and how a form can paint into its pixels directly. The pixel test writes through the reference
 * the control hands out, calls Draw and reads the screen, then sets a new picture to see the
 * written pixels gone.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>

#include "ControlsTestSupport.h"
#include "controls/TImagePlus.h"

using controls::test::Host;
using controls::test::SetBackground;
using controls::test::Shown;
using controls::test::Solid;

namespace {

const QColor kGrey(90, 90, 90);
const QColor kPanelBackground(255, 0, 255);

}  // namespace

TEST(ImagePlus, AutoSizeFollowsThePictureButAnEmptyPictureKeepsTheSize) {
    Host host;
    TImagePlus plus(&host);
    SetBackground(plus, kPanelBackground);
    plus.setGeometry(10, 10, 50, 20);
    host.ShowAndWait();

    plus.SetAutoSize(true);
    EXPECT_EQ(plus.size(), QSize(50, 20));
    EXPECT_EQ(Shown(plus, QPoint(25, 10)), kPanelBackground) << "an empty picture draws nothing";

    // Stretch is asked for while AutoSize is on and must read false afterwards, with the size
    // taken from the picture instead.
    plus.SetStretch(true);
    plus.SetNormalImage(Solid({30, 5}, kGrey));
    EXPECT_EQ(plus.size(), QSize(30, 5));
    EXPECT_FALSE(plus.Stretch());

    plus.SetNormalImage(QImage());
    EXPECT_EQ(plus.size(), QSize(30, 5));
    EXPECT_EQ(Shown(plus, QPoint(3, 2)), kPanelBackground);
}

TEST(ImagePlus, PixelsWrittenByAFormShowAfterDraw) {
    Host host;
    TImagePlus strip(&host);
    strip.setGeometry(10, 10, 300, 5);
    strip.SetNormalImage(Solid({300, 5}, kGrey));
    host.ShowAndWait();

    // A reference to the control's own image, so the writes below need no setter to hand them
    // back; Draw brings them to the screen.
    QImage& pixels = strip.Pixels();
    // The loop below writes whole 32-bit words, which fits only this format, and counts on 300 x 5
    // pixels; on a mismatch the test ends before it writes.
    ASSERT_EQ(pixels.format(), QImage::Format_RGB32);
    ASSERT_EQ(pixels.size(), QSize(300, 5));
    // The time map of one hour: minutes 10 to 19 recorded, in 0x00RRGGBB.
    for (int y = 0; y < 5; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.scanLine(y));
        // The strip has 300 pixels for 60 minutes, 5 to a minute, so minutes 10 to 19 are columns
        // 50 to 99.
        for (int x = 50; x < 100; ++x) row[x] = 0x00ff0000u;
    }
    strip.Draw();
    EXPECT_EQ(Shown(strip, QPoint(60, 2)), QColor(255, 0, 0));
    EXPECT_EQ(Shown(strip, QPoint(10, 2)), kGrey);
    EXPECT_EQ(Shown(strip, QPoint(120, 4)), kGrey);

    // The next picture starts from its own pixels again.
    strip.SetNormalImage(Solid({300, 5}, kGrey));
    EXPECT_EQ(Shown(strip, QPoint(60, 2)), kGrey);
}

TEST(ImagePlus, HasNoHoverLookAndNeverRaisesOnMouseLeave) {
    Host host;
    TImagePlus plus(&host);
    plus.setGeometry(10, 10, 20, 20);
    plus.SetNormalImage(Solid({20, 20}, kGrey));
    int leaves = 0;
    // A handler is in place, so a count of 0 at the end means that the event was not raised, not
    // that nobody listened.
    plus.OnMouseLeave = [&](QObject*) { ++leaves; };
    host.ShowAndWait();

    QTest::mouseMove(&plus, QPoint(5, 5));
    QTest::mousePress(&plus, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(plus), kGrey);
    QTest::mouseRelease(&plus, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&host, QPoint(150, 120));
    EXPECT_EQ(leaves, 0);
}
