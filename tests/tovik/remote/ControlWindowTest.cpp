/*
 * Follows the window of a control through its life: asking for the widget creates it, deleting it
 * from outside clears what the control had loaded, and releasing the control destroys it.
 */
#include <QPointer>
#include <QWidget>

#include "RemoteTestSupport.h"
#include "platform/IQtWidget.h"

using namespace remote_test;

namespace {

TEST(RemoteControlWindows, AControlHasAWindowOnlyOnceAContainerPlacesIt) {
    dvrsim::DvrServer dvr{Device()};
    ASSERT_TRUE(dvr.Start());
    auto info = Create<IRemoteInfo>(CLSID_RemoteInfo);
    auto control = Create<IRemoteControl>(CLSID_RemoteControl);
    ASSERT_EQ(info->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword), S_OK);
    // Loads data first, so that its loss with the window can be seen further down.
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_CAMNAME), S_OK);

    // Starts at -1 so that the 0 below must have been written by the call.
    long hwnd = -1;
    ASSERT_EQ(info->get_hwnd(&hwnd), S_OK);
    EXPECT_EQ(hwnd, 0);
    platform::ComPtr<IQtWidget> infoWindow;
    ASSERT_EQ(info.As(&infoWindow), S_OK);
    // This request creates the window; the handle was 0 before it.
    QWidget* widget = infoWindow->widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(infoWindow->widget(), widget) << "one window per control";
    info->get_hwnd(&hwnd);
    EXPECT_NE(hwnd, 0);

    platform::ComPtr<IQtWidget> controlWindow;
    ASSERT_EQ(control.As(&controlWindow), S_OK);
    ASSERT_NE(controlWindow->widget(), nullptr);
    control->get_hwnd(&hwnd);
    EXPECT_NE(hwnd, 0);

    // The container deletes the window with its own: what it showed is gone.
    delete widget;
    info->get_hwnd(&hwnd);
    EXPECT_EQ(hwnd, 0);
    std::string name = "kept";
    EXPECT_EQ(info->GetCameraName(0, &name), E_INVALIDARG);
    std::string product = "kept";
    info->get_DvrProduct(&product);
    EXPECT_EQ(product, "");

    // A control released first takes its window with it.
    QPointer<QWidget> controlWidget = controlWindow->widget();
    // Both pointers refer to the same control, so both must go before it is released. The QPointer
    // turns null when its widget is deleted.
    controlWindow.reset();
    control.reset();
    EXPECT_TRUE(controlWidget.isNull());
}

}  // namespace
