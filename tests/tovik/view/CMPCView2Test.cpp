/*
 * Drives the view control as a container would: it is created through COM, its Qt widget is
 * fetched through a second interface, and mouse input is sent to that widget while sinks record
 * the events that come back. The control and its widget can end in either order, and the tests
 * cover both, along with a sink that drops the control while it is being called. The widget has to
 * be shown and exposed before the clicks are sent.
 */
#include "tovik/view/CMPCView2.h"

#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using platform::ComPtr;

namespace {

// Writes each event it gets as one line of text, so a test can check both which events arrived and
// their order.
class Sink : public platform::ComObject<Sink, _IMPCView2Events> {
public:
    std::vector<std::string> log;
    // When set, OnSelectChannel throws before it logs, which stands for a container whose handler
    // fails.
    bool failSelect = false;

    HRESULT OnSelectChannel(long ch) override {
        if (failSelect) throw std::runtime_error("sink failed");
        return Add("select " + std::to_string(ch));
    }
    HRESULT OnDeselectChannel(long ch) override { return Add("deselect " + std::to_string(ch)); }
    HRESULT OnExclusive(long ch, long mode) override {
        return Add("exclusive " + std::to_string(ch) + " " + std::to_string(mode));
    }
    // The arguments of the key and mouse-up events are left out of the log, so a test can only
    // tell that they came.
    HRESULT OnKeyUp(long, long) override { return Add("keyup"); }
    HRESULT OnKeyDown(long, long) override { return Add("keydown"); }
    HRESULT OnMouseDown(long pos, long ch) override {
        return Add("mousedown " + std::to_string(pos) + " " + std::to_string(ch));
    }
    HRESULT OnMouseUp(long, long) override { return Add("mouseup"); }
    HRESULT OnDeselectMotion2Zoom(long s, long d) override {
        return Add("m2z " + std::to_string(s) + " " + std::to_string(d));
    }

private:
    HRESULT Add(const std::string& s) {
        log.push_back(s);
        return S_OK;
    }
};

}  // namespace

TEST(CMPCView2, DrivesItsWidgetThroughTheInterfaceAndFiresToEverySink) {
    ComPtr<IMPCView2> view;
    // The result has to be S_OK before view is used, hence the ASSERT.
    ASSERT_EQ(platform::CoCreateInstance(CLSID_CMPCView2, nullptr, IID_IMPCView2, view.put_void()), S_OK);
    ComPtr<IQtWidget> qt;
    ASSERT_EQ(view.As(&qt), S_OK);
    QWidget* widget = qt->widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(qt->widget(), widget);  // one widget for the object's life
    widget->resize(800, 600);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));

    // Two sinks are connected, the failing one first, so that an exception escaping from it would
    // show as a missing event in the second.
    ComPtr<Sink> failing = platform::MakeComObject<Sink>();
    failing->failSelect = true;
    ComPtr<Sink> sink = platform::MakeComObject<Sink>();
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(platform::AdviseSink(view.get(), DIID__IMPCView2Events, failing.get(), &c1), S_OK);
    ASSERT_EQ(platform::AdviseSink(view.get(), DIID__IMPCView2Events, sink.get(), &c2), S_OK);

    EXPECT_EQ(view->ChangeScreenMode(1), S_OK);
    // (600, 450) is the middle of the lower right quarter of 800 x 600, which is window 3 when
    // four windows are counted by rows from 0.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(600, 450));
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(600, 450));
    // The select must be the very first entry, so no mouse event may be fired ahead of it. In the
    // same way the exclusive event must be the last one the double click causes.
    EXPECT_EQ(sink->log.front(), "select 3");
    EXPECT_EQ(sink->log.back(), "exclusive 3 1");
    // The throwing sink cannot have logged the select, whatever else reached it.
    EXPECT_TRUE(failing->log.empty() || failing->log.front() != "select 3");

    // Booleans come back as 1, out-of-range windows as E_FAIL.
    VARIANT_BOOL on = 0;
    EXPECT_EQ(view->SetStretchImage(2, VARIANT_TRUE), S_OK);
    EXPECT_EQ(view->get_StretchImage(2, &on), S_OK);
    // VARIANT_TRUE is -1 in COM, so a comparison with that constant would fail here.
    EXPECT_EQ(on, 1);
    long ch = -1;
    // Windows count from 0 to 63, which makes 64 the first index out of range.
    EXPECT_EQ(view->get_PosCH(64, &ch), E_FAIL);
    EXPECT_EQ(view->get_PosCH(3, &ch), S_OK);
    EXPECT_EQ(ch, 3);
    // Starts from a different value, so the check below proves that the call wrote its result.
    CAMERA_RESOLUTION res = CAMERA_RESOLUTION_OVGA;
    EXPECT_EQ(view->GetChannelResolution(3, &res), S_OK);
    EXPECT_EQ(res, CAMERA_RESOLUTION_XGA);
    long hwnd = -1;
    // The handle's value is left open; just the success and the null check are part of the test.
    EXPECT_EQ(view->get_hwnd(&hwnd), S_OK);
    EXPECT_EQ(view->get_hwnd(nullptr), E_POINTER);

    // The first two arguments come back in the event; the third does not.
    ASSERT_EQ(view->SetMotion2ZoomUnlock(3, 4, 0), S_OK);
    EXPECT_EQ(sink->log.back(), "m2z 3 4");

    EXPECT_EQ(platform::UnadviseSink(view.get(), DIID__IMPCView2Events, c2), S_OK);
    // With the second sink disconnected its log must stay as it was, while the sink that threw
    // earlier is still connected and gets the event.
    view->SetMotion2ZoomUnlock(5, 6, 0);
    EXPECT_EQ(sink->log.back(), "m2z 3 4");
    EXPECT_EQ(failing->log.back(), "m2z 5 6");

    // Releasing the control deletes its widget.
    QPointer<QWidget> watch(widget);
    // Both interface pointers hold the control, so both must be let go before the widget can
    // disappear. Here it is gone at once, without an event loop.
    qt.reset();
    view.reset();
    EXPECT_TRUE(watch.isNull());
}

TEST(CMPCView2, FailsCleanlyOnceTheContainerDeletedTheWidget) {
    ComPtr<IMPCView2> view;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_CMPCView2, nullptr, IID_IMPCView2, view.put_void()), S_OK);
    ComPtr<IQtWidget> qt;
    ASSERT_EQ(view.As(&qt), S_OK);
    {
        QWidget parent;
        // The parent now owns the widget and deletes it at the end of this block, while view and
        // qt still hold the control.
        qt->widget()->setParent(&parent);
    }
    long count = 0;
    EXPECT_EQ(view->GetSplitWindows(&count), E_FAIL);
    EXPECT_EQ(view->ChangeScreenMode(7), E_FAIL);
    // The control must notice the deletion and return null, neither the old pointer nor a fresh
    // widget.
    EXPECT_EQ(qt->widget(), nullptr);
}

TEST(CMPCView2, AContainerMayReleaseTheControlFromInsideAnEvent) {
    ComPtr<IMPCView2> view;
    ASSERT_EQ(platform::CoCreateInstance(CLSID_CMPCView2, nullptr, IID_IMPCView2, view.put_void()), S_OK);
    ComPtr<IQtWidget> qt;
    ASSERT_EQ(view.As(&qt), S_OK);
    // A QPointer turns null when the widget is deleted, so it can still be asked after the control
    // is gone.
    QPointer<QWidget> widget(qt->widget());
    widget->resize(400, 300);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.data()));

    class Releasing : public platform::ComObject<Releasing, _IMPCView2Events> {
    public:
        // These point at the test's own smart pointers, so that the handler can empty them from
        // inside the event.
        ComPtr<IMPCView2>* held = nullptr;
        ComPtr<IQtWidget>* qt = nullptr;
        HRESULT OnSelectChannel(long) override {
            // Drops the container's last references while the widget is still handling the click,
            // so the widget must outlive this call.
            qt->reset();
            held->reset();
            return S_OK;
        }
        HRESULT OnDeselectChannel(long) override { return S_OK; }
        HRESULT OnExclusive(long, long) override { return S_OK; }
        HRESULT OnKeyUp(long, long) override { return S_OK; }
        HRESULT OnKeyDown(long, long) override { return S_OK; }
        HRESULT OnMouseDown(long, long) override { return S_OK; }
        HRESULT OnMouseUp(long, long) override { return S_OK; }
        HRESULT OnDeselectMotion2Zoom(long, long) override { return S_OK; }
    };
    ComPtr<Releasing> sink = platform::MakeComObject<Releasing>();
    sink->held = &view;
    sink->qt = &qt;
    DWORD cookie = 0;
    ASSERT_EQ(platform::AdviseSink(view.get(), DIID__IMPCView2Events, sink.get(), &cookie), S_OK);

    QTest::mouseClick(widget.data(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(view);
    // Qt holds back deferred deletions until control returns to an event loop, which this test
    // does not run, so they are asked for by type. The null receiver means all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}
