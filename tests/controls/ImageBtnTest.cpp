/*
 * Drives a real button in a shown host window with simulated mouse input and reads back pixels to
 * see which picture is on screen. The fixture gives each look its own plain colour, and the
 * background another, so one pixel tells which look was drawn. The tests replace or wrap the
 * button's event handlers to watch the order and arguments of the events. Others check how the
 * down flag, AutoSize, Stretch and missing pictures bear on the look and the size.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "controls/TImageBtn.h"

using controls::ButtonMouseState;
using controls::test::Host;
using controls::test::SendMouse;
using controls::test::SetBackground;
using controls::test::Shown;
using controls::test::Solid;

namespace {

const QColor kNormal(200, 0, 0);
const QColor kOver(0, 200, 0);
const QColor kDown(0, 0, 200);
const QColor kBackground(255, 0, 255);

class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets the event go on to the button, so counting paints does not stop them.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A shown 20 x 20 button with three plain pictures, at (10, 10) in its host.
class ImageBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        button = new TImageBtn(&host);
        button->setGeometry(10, 10, 20, 20);
        // No picture uses this colour, so reading it back means that no picture covers that pixel.
        SetBackground(*button, kBackground);
        button->SetNormalImage(Solid({20, 20}, kNormal));
        button->SetOverImage(Solid({20, 20}, kOver));
        button->SetDownImage(Solid({20, 20}, kDown));
        host.ShowAndWait();
    }

    void Hover(QPoint at = QPoint(5, 5)) { QTest::mouseMove(button, at); }
    // The button covers 10 to 29 in both directions of the host, so a move to (150, 120) takes the
    // pointer off it.
    void Away() { QTest::mouseMove(&host, QPoint(150, 120)); }

    Host host;
    TImageBtn* button = nullptr;
};

}  // namespace

TEST_F(ImageBtnTest, HoverLeavePressAndReleaseShowTheirPictures) {
    int leaves = 0;
    // The assignment takes the place of the handler held before, so this one calls FMouseLeave
    // itself; the Left state and the normal picture expected after Away depend on that call.
    button->OnMouseLeave = [&](QObject* sender) {
        ++leaves;
        button->FMouseLeave(sender);
    };
    PaintCounter counter;
    button->installEventFilter(&counter);

    EXPECT_EQ(Shown(*button), kNormal);
    Hover();
    EXPECT_EQ(Shown(*button), kOver);
    // Taken after Shown has read the button, so any painting that the reading causes falls before
    // this mark. The two moves that follow must add nothing to it.
    const int paintsAfterHover = counter.paints;
    EXPECT_GT(paintsAfterHover, 0);
    Hover(QPoint(8, 8));
    Hover(QPoint(12, 9));
    EXPECT_EQ(counter.paints, paintsAfterHover) << "moves over a hovered button repaint it";

    Away();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(button->MouseState(), ButtonMouseState::Left);
    EXPECT_EQ(Shown(*button), kNormal);

    Hover();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button), kDown);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button->MouseState(), ButtonMouseState::Up);
    EXPECT_EQ(Shown(*button), kNormal) << "a release shows the normal look while still hovered";

    // No move came between the release and this one, so the state is still Up when the pointer
    // goes. The leave event must be raised all the same, the second in this test.
    Away();
    EXPECT_EQ(leaves, 2);
}

TEST_F(ImageBtnTest, DownWinsWhateverTheMouseDoes) {
    button->SetDown(true);
    EXPECT_EQ(Shown(*button), kDown);
    Hover();
    EXPECT_EQ(Shown(*button), kDown);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button), kDown);
    Away();
    EXPECT_EQ(Shown(*button), kDown);
    // Clearing the flag hands the look back to the mouse state. The pointer has already left, so
    // the normal picture shows and not the hover one.
    button->SetDown(false);
    EXPECT_EQ(Shown(*button), kNormal);
}

TEST_F(ImageBtnTest, MouseMoveReportsExactlyTheHeldButtonsCtrlAndShift) {
    using namespace controls;
    struct Case {
        std::string name;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        ShiftState shift;
    };
    const std::vector<Case> cases = {
        {"nothing held", Qt::NoButton, Qt::NoModifier, 0},
        {"left button", Qt::LeftButton, Qt::NoModifier, ssLeft},
        {"middle and right", Qt::MiddleButton | Qt::RightButton, Qt::NoModifier, ssMiddle | ssRight},
        {"ctrl and shift", Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier, ssCtrl | ssShift},
        {"alt is not a key flag", Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, ssLeft | ssShift},
    };
    // No row expects all bits set, so a handler that is never called fails in the first row, which
    // expects 0. Neighbouring rows expect different values, so a call missed later shows as well.
    ShiftState got = ~0u;
    int x = 0, y = 0;
    button->OnMouseMove = [&](QObject* sender, ShiftState shift, int mx, int my) {
        EXPECT_EQ(sender, button);
        got = shift;
        x = mx;
        y = my;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changed button is NoButton, as for any move; the buttons held travel in the next
        // argument, and the expected flags come from those and the modifiers.
        SendMouse(*button, QEvent::MouseMove, QPoint(7, 3), Qt::NoButton, c.buttons, c.modifiers);
        EXPECT_EQ(got, c.shift);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 3);
    }
    // A captured pointer left of and above the button gives negative positions.
    SendMouse(*button, QEvent::MouseMove, QPoint(-12, -3), Qt::NoButton, Qt::LeftButton);
    // Positions are relative to the button and are not clamped to its edge: the x of -12 has to
    // arrive as -12, not as 0.
    EXPECT_EQ(x, -12);
    EXPECT_EQ(y, -3);
}

TEST_F(ImageBtnTest, FormsOwnPressHandlerReplacesThePressedLook) {
    // As the main window's Emap and Setup buttons: a press shows no pressed
    // picture, and a right press drops the hover look.
    button->OnMouseDown = [&](QObject* sender, controls::MouseButton b, controls::ShiftState, int, int) {
        if (b == controls::MouseButton::Right) button->FMouseLeave(sender);
    };
    int clicks = 0;
    std::vector<std::string> order;
    button->OnClick = [&](QObject*) {
        ++clicks;
        order.push_back("click");
    };
    // A copy, taken before the assignment below, so that the wrapper can still run the handler it
    // replaces. Calling button->OnMouseUp from inside the wrapper would call the wrapper again
    // without end.
    const auto up = button->OnMouseUp;
    button->OnMouseUp = [&](QObject* s, controls::MouseButton b, controls::ShiftState sh, int x, int y) {
        order.push_back("up");
        up(s, b, sh, x, y);
    };

    Hover();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The replaced press handler does nothing for the left button, so the hover picture stays
    // where the pressed one would otherwise show.
    EXPECT_EQ(Shown(*button), kOver);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    // The click comes before the up event, so a form's click handler runs before its release
    // handler.
    EXPECT_EQ(order, (std::vector<std::string>{"click", "up"}));

    // The release moved the state to Up. A new move brings the hover look back, without which the
    // right press below would have nothing to drop.
    Hover(QPoint(6, 6));
    EXPECT_EQ(Shown(*button), kOver);
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(6, 6));
    EXPECT_EQ(Shown(*button), kNormal);
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(6, 6));
    EXPECT_EQ(clicks, 1) << "only the left button clicks";

    // A left press released off the button is no click.
    SendMouse(*button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // An x of 40 lies past the 20 pixel width, so the count stays at the one click made earlier.
    SendMouse(*button, QEvent::MouseButtonRelease, QPoint(40, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ImageBtnTest, AutoSizeSwitchesStretchOffAndTakesTheNormalPictureSize) {
    button->resize(60, 40);
    button->SetStretch(true);
    // The point (50, 30) is outside the 20 x 20 picture but inside the 60 x 40 button, so only a
    // stretched picture can cover it.
    EXPECT_EQ(Shown(*button, QPoint(50, 30)), kNormal);

    // One call has two effects: Stretch is cleared, and the button shrinks at once from 60 x 40 to
    // the 20 x 20 of its normal picture.
    button->SetAutoSize(true);
    EXPECT_FALSE(button->Stretch());
    EXPECT_EQ(button->size(), QSize(20, 20));

    button->SetStretch(true);
    EXPECT_FALSE(button->Stretch()) << "AutoSize keeps Stretch off";

    // With AutoSize on, each new normal picture sets the size again; the caller has no resize to
    // do.
    button->SetNormalImage(Solid({30, 12}, kNormal));
    EXPECT_EQ(button->size(), QSize(30, 12));

    TImageBtn empty(&host);
    empty.resize(25, 25);
    empty.SetAutoSize(true);
    // TImagePlus differs here: with AutoSize and an empty picture it keeps the size it had.
    EXPECT_EQ(empty.size(), QSize(0, 0)) << "an empty NormalPic sizes the button to nothing";
}

TEST_F(ImageBtnTest, PictureSmallerThanTheButtonShowsAtTheTopLeftUnlessStretched) {
    button->resize(40, 30);
    // The picture has one colour on its left and another on its right, so the points below show
    // its scale as well as its place.
    button->SetNormalImage(Solid({20, 20}, kNormal, kOver));
    EXPECT_EQ(Shown(*button, QPoint(3, 3)), kNormal);
    EXPECT_EQ(Shown(*button, QPoint(15, 3)), kOver);
    EXPECT_EQ(Shown(*button, QPoint(30, 3)), kBackground);
    EXPECT_EQ(Shown(*button, QPoint(3, 25)), kBackground);

    button->SetStretch(true);
    // Stretched from 20 x 20 to 40 x 30, x = 10 falls on picture column 5 and x = 35 on column 17,
    // one in each colour. The row y = 25, bare background before, is now covered.
    EXPECT_EQ(Shown(*button, QPoint(10, 25)), kNormal);
    EXPECT_EQ(Shown(*button, QPoint(35, 25)), kOver);
}

TEST_F(ImageBtnTest, StatesWithoutAPictureKeepTheLastLook) {
    // A null image takes the hover picture away. The state still changes to Over on the move; only
    // the drawing has nothing new to show.
    button->SetOverImage(QImage());
    Hover();
    EXPECT_EQ(button->MouseState(), ButtonMouseState::Over);
    EXPECT_EQ(Shown(*button), kNormal) << "no hover picture: the normal look stays";

    TImageBtn bare(&host);
    bare.setGeometry(50, 10, 20, 20);
    SetBackground(bare, kBackground);
    bare.show();
    bare.SetDown(true);
    EXPECT_EQ(Shown(bare), kBackground) << "a button without pictures shows its background";
}
