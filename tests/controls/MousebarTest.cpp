/*
 * Drags the handle of a slider with simulated mouse input and records, inside each handler, the
 * bar's value at that moment. The recorded list shows whether the bar had already moved when its
 * mouse events were raised, which handlers reading the position depend on. HandleCentre finds the
 * spot to press, since a press elsewhere on the bar would not start a drag of the handle.
 */
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <vector>

#include "ControlsTestSupport.h"
#include "controls/TMousebar.h"

using controls::test::Host;

namespace {

// The handle's place depends on the style, so the style is asked for it. QSlider's initStyleOption
// is protected, so the option is filled here from the bar's public getters, in the bar's own
// coordinates.
QPoint HandleCentre(TMousebar& bar) {
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.orientation = bar.orientation();
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = bar.sliderPosition();
    opt.sliderValue = bar.value();
    opt.tickPosition = bar.tickPosition();
    opt.tickInterval = bar.tickInterval();
    opt.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    return bar.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &bar).center();
}

}  // namespace

// As the playback window's minute bar: the press shows where the pointer is,
// moves follow the dragged position, the release reads the final one.
TEST(Mousebar, RaisesMouseEventsAfterTheBarHasMoved) {
    Host host;
    TMousebar bar(&host);
    bar.setGeometry(10, 10, 180, 30);
    bar.setRange(0, 59);
    host.ShowAndWait();

    struct Seen {
        char what;
        controls::ShiftState shift;
        int position;
    };
    std::vector<Seen> seen;
    bar.OnMouseDown = [&](QObject* s, controls::MouseButton b, controls::ShiftState sh, int, int) {
        EXPECT_EQ(s, &bar);
        EXPECT_EQ(b, controls::MouseButton::Left);
        // The value is read while the handler runs; reading it after the drag would hide an event
        // raised too early.
        seen.push_back({'d', sh, bar.value()});
    };
    bar.OnMouseMove = [&](QObject*, controls::ShiftState sh, int, int) { seen.push_back({'m', sh, bar.value()}); };
    bar.OnMouseUp = [&](QObject*, controls::MouseButton, controls::ShiftState sh, int, int) {
        seen.push_back({'u', sh, bar.value()});
    };

    const QPoint start = HandleCentre(bar);
    QTest::mousePress(&bar, Qt::LeftButton, {}, start);
    // 90 pixels are about half of the 180 pixel bar, so the value lands near the middle of 0 to
    // 59. The exact number depends on the style's handle width, hence the loose bound of 20 below.
    QTest::mouseMove(&bar, start + QPoint(90, 0));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, start + QPoint(90, 0));

    // Ends the test here if an event is missing, before the indexes below reach past the list.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].what, 'd');
    EXPECT_EQ(seen[0].shift, controls::ssLeft);
    EXPECT_EQ(seen[0].position, 0);
    EXPECT_EQ(seen[1].what, 'm');
    EXPECT_EQ(seen[1].shift, controls::ssLeft);
    EXPECT_GT(seen[1].position, 20) << "the move handler sees the dragged position";
    EXPECT_EQ(seen[2].what, 'u');
    // On the release the left button is no longer held, so the flags are empty, while the press
    // already counts its own button.
    EXPECT_EQ(seen[2].shift, 0u);
    EXPECT_EQ(seen[2].position, seen[1].position);
    EXPECT_EQ(bar.value(), seen[1].position);

    // Moves without a held button are raised too.
    QTest::mouseMove(&bar, start + QPoint(20, 2));
    // The last entry was the release's 'u', so an 'm' here can come only from the new move.
    EXPECT_EQ(seen.back().what, 'm');
    EXPECT_EQ(seen.back().shift, 0u);
}
