/*
 * Checks the window that MakeStandInMainWindow builds, at levels 1 and 2: the label names profile
 * and level, and ShowModal lasts until the window closes without making any window modal.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "StandInMainWindow.h"
#include "libcms/config/CmsConfig.h"

namespace {

TEST(StandInMainWindow, NamesTheProfileAndReturnsFromShowModalWhenClosedBlockingNoWindow) {
    auto config = std::make_unique<CMS_CONFIG>();
    QWidget owner;
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        std::unique_ptr<cmsmain::IMainWindow> w =
            cmsmain::MakeStandInMainWindow({&owner, "/root/", level, "Head Office", 1, config.get()});
        QWidget* window = w->widget();
        auto* label = window->findChild<QLabel*>("LABEL_Profile");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains("Head Office"));
        EXPECT_TRUE(label->text().contains(level == 1 ? "level 1" : "level 2"));
        // The window runs its own loop but blocks no window: those opened
        // from it (playback, log query, alarm popup) take their own input.
        bool shown = false;
        // Both flags start at the failing value, so a timer that never fires fails the test.
        bool blocking = true;
        // Queued before ShowModal, it fires once that loop runs. It has to close the window, or
        // ShowModal would not return.
        QTimer::singleShot(0, window, [&] {
            shown = window->isVisible();
            blocking = window->isModal() || QApplication::activeModalWidget() != nullptr;
            window->close();
        });
        w->ShowModal();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(blocking);
        EXPECT_FALSE(window->isVisible());
    }
}

}  // namespace
