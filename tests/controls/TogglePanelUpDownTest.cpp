#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"

using controls::TogglePanel;
using controls::UpDown;
using controls::test::Host;

namespace {

bool LooksSelected(const TogglePanel& panel) {
    return panel.font().bold() && panel.frameShadow() == QFrame::Sunken;
}

bool LooksPlain(const TogglePanel& panel) {
    return !panel.font().bold() && panel.frameShadow() == QFrame::Raised;
}

}  // namespace

// A click inverts the mark and its look; setting in code runs the form's
// handler once, whatever the mark was, and ends at the wanted mark.
TEST(TogglePanel, AClickInvertsAndSettingRunsTheFormsHandler) {
    Host host;
    TogglePanel panel(QStringLiteral("3"), &host);
    panel.setGeometry(10, 10, 30, 20);
    host.ShowAndWait();
    EXPECT_TRUE(LooksPlain(panel));

    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(panel.Tag, 1);
    EXPECT_TRUE(panel.IsSelected());
    EXPECT_TRUE(LooksSelected(panel));
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(panel.Tag, 0);
    EXPECT_TRUE(LooksPlain(panel));
    QTest::mouseClick(&panel, Qt::RightButton);
    EXPECT_EQ(panel.Tag, 0);

    int handled = 0;
    panel.OnClick = [&](QObject* sender) {
        ++handled;
        static_cast<TogglePanel*>(sender)->Invert();
    };
    for (bool wanted : {true, true, false, false}) {
        SCOPED_TRACE(wanted);
        const int before = handled;
        panel.Set(wanted);
        EXPECT_EQ(handled, before + 1);
        EXPECT_EQ(panel.IsSelected(), wanted);
        EXPECT_EQ(LooksSelected(panel), wanted);
    }
}

// A disabled panel keeps its mark but never counts, and takes no click; a
// panel greyed only by its page still counts.
TEST(TogglePanel, OnlyItsOwnDisablingKeepsAMarkedPanelFromCounting) {
    Host host;
    QWidget page(&host);
    TogglePanel panel(QStringLiteral("1"), &page);
    panel.setGeometry(0, 0, 30, 20);
    host.ShowAndWait();
    panel.Set(true);

    page.setEnabled(false);
    EXPECT_TRUE(panel.IsSelected());
    page.setEnabled(true);

    panel.setEnabled(false);
    EXPECT_EQ(panel.Tag, 1);
    EXPECT_FALSE(panel.IsSelected());
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(panel.Tag, 1);
}

// An arrow press, its change request and its release, as the label handler
// sees them: old position on the press and the request, new on the release;
// at an end the position holds or wraps.
TEST(UpDown, ArrowsStepWithinTheRangeAndTheLabelShowsTheNewPositionOnRelease) {
    struct Case {
        const char* name;
        int min, max, start;
        bool wrap, up;
        int after;
        const char* labels;  // label text after press, after release
    };
    const std::vector<Case> cases = {
        {"one click up from 1", 1, 1440, 1, false, true, 2, "1 2"},
        {"down at the low end holds", 1, 1440, 1, false, false, 1, "1 1"},
        {"up at the high end holds", 1, 1440, 1440, false, true, 1440, "1440 1440"},
        {"up at the high end wraps", 0, 255, 255, true, true, 0, "255 0"},
        {"down at the low end wraps", 0, 255, 0, true, false, 255, "0 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        QLabel label(&host);
        label.setObjectName(QStringLiteral("LABEL_Duration"));
        UpDown updown(&host);
        updown.setObjectName(QStringLiteral("UPDOWN_Duration"));
        updown.setGeometry(50, 10, 17, 22);
        updown.SetRange(c.min, c.max);
        updown.Wrap = c.wrap;
        updown.SetPosition(c.start);
        updown.MirrorPositionInLabel();
        host.ShowAndWait();

        const QPoint arrow = (c.up ? updown.UpArrowRect() : updown.DownArrowRect()).center();
        QTest::mousePress(&updown, Qt::LeftButton, {}, arrow);
        const QString pressed = label.text();
        QTest::mouseRelease(&updown, Qt::LeftButton, {}, arrow);
        EXPECT_EQ((pressed + " " + label.text()).toStdString(), c.labels);
        EXPECT_EQ(updown.Position(), c.after);
    }
}

TEST(UpDown, ARefusedChangeRequestKeepsThePosition) {
    UpDown updown;
    updown.SetRange(0, 10);
    updown.SetPosition(5);
    std::vector<int> clicked;
    bool allowNext = false;
    updown.OnChanging = [&](QObject*, bool& allow) { allow = allowNext; };
    updown.OnClick = [&](QObject* sender) { clicked.push_back(static_cast<UpDown*>(sender)->Position()); };
    updown.StepUp();
    EXPECT_EQ(updown.Position(), 5);
    allowNext = true;
    updown.StepDown();
    EXPECT_EQ(updown.Position(), 4);
    EXPECT_EQ(clicked, std::vector<int>{4});
    updown.SetPosition(99);  // code brings it within, raising nothing
    EXPECT_EQ(updown.Position(), 10);
    EXPECT_EQ(clicked.size(), 1u);
}

// The handler finds its label by the second part of the up-down's name, in
// the up-down's own window only.
TEST(UpDown, TheLabelHandlerWritesOnlyTheLabelOfItsOwnWindow) {
    QWidget form;
    QWidget page(&form);
    QLabel hh(&page);
    hh.setObjectName(QStringLiteral("LABEL_HH"));
    UpDown updown(&page);
    updown.setObjectName(QStringLiteral("UPDOWN_HH_1"));
    updown.SetRange(0, 23);
    updown.SetPosition(7);
    QDialog dialog(&form);
    QLabel other(&dialog);
    other.setObjectName(QStringLiteral("LABEL_HH"));
    UpDown inDialog(&dialog);
    inDialog.setObjectName(QStringLiteral("UPDOWN_HH"));
    inDialog.SetRange(0, 23);
    inDialog.SetPosition(12);

    UpDown::ShowPositionInLabel(&updown);
    EXPECT_EQ(hh.text(), "7");
    EXPECT_EQ(other.text(), "");
    UpDown::ShowPositionInLabel(&inDialog);
    EXPECT_EQ(other.text(), "12");
    EXPECT_EQ(hh.text(), "7");

    for (const char* name : {"UPDOWN", "UPDOWN_", "UPDOWN_MM"}) {
        SCOPED_TRACE(name);
        updown.setObjectName(QString::fromLatin1(name));
        updown.SetPosition(3);
        UpDown::ShowPositionInLabel(&updown);
        EXPECT_EQ(hh.text(), "7");
    }
    UpDown::ShowPositionInLabel(&hh);  // not an up-down
    EXPECT_EQ(hh.text(), "7");
}
