// The monitor window's PTZ pad against a simulated DVR on loopback: what each
// button sends at the chosen speed, the preset entry and "Go".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DvrServer.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFixture.h"
#include "support/WaitFor.h"

namespace {

using monitor_test::MonitorFixture;
using velmora::test::WaitFor;

// Ties one monitor window to a simulated DVR over real HTTP. The callback given to the fixture
// fills in the loopback address, port and login of its one device, so the window under test talks
// to the simulator, and Asked() reads back from the simulator's journal what arrived there.
struct PtzMonitor {
    PtzMonitor()
        : dvr(Started()), f(1, 4, 4, [this](DEVICEINFO& info, int) {
              info.host = "127.0.0.1";
              info.port = dvr->Port();
              info.user = "admin";
              info.password = "admin";
          }) {
        f.answerPtz = false;
    }
    static std::unique_ptr<dvrsim::DvrServer> Started() {
        dvrsim::DeviceState state;
        state.channels = 4;
        state.cameras.resize(4);
        // 128 is the count the label must show later, and the limit that the typed "200" exceeds.
        for (dvrsim::Camera& camera : state.cameras) camera.ptz.presetCount = 128;
        auto server = std::make_unique<dvrsim::DvrServer>(state);
        EXPECT_TRUE(server->Start());
        return server;
    }
    // The PTZ requests the DVR answered, authentication challenges left out.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const dvrsim::JournalEntry& e : dvr->Requests("/qaxil/misc/ptz")) {
            if (e.status != 401) out.push_back(e.query);
        }
        return out;
    }

    // Declared before the fixture because the fixture's callback reads the port through this
    // pointer. The reverse order of destruction also keeps the server alive until the window has
    // gone.
    std::unique_ptr<dvrsim::DvrServer> dvr;
    MonitorFixture f;
};

TEST(RemoteMonitorPtz, EachPadButtonSendsItsOwnCommandAtTheChosenSpeedAndGoSendsTheEntry) {
    PtzMonitor p;
    TFORM_RemoteMonitor* w = p.f.Open();
    w->AssignCamera(0, 1, 0);
    w->VCL_MonitorExclusive(0, 1);
    // The panel appears only after the DVR has answered, so the checks below have to wait for it.
    ASSERT_TRUE(WaitFor([&] { return w->PANEL_PTZPOS->isVisibleTo(w); })) << "the camera has PTZ";
    EXPECT_EQ(w->LABEL_Max->text(), "Preset Points:128");
    // This one status question is the baseline for the total of 14 at the end.
    ASSERT_EQ(p.Asked(), std::vector<std::string>{"channel=1&command=status&arg0="});
    EXPECT_EQ(w->COMBOBOX_Speed->count(), 10);
    EXPECT_EQ(w->COMBOBOX_Speed->currentText(), "5");

    // The list starts at speed 1, so index 2 is speed 3, away from the default of 5. The presses
    // below expect arg0=3.
    w->COMBOBOX_Speed->setCurrentIndex(2);
    struct Press {
        QPushButton* button;
        const char* query;
    };
    // A preset button sends its own number in place of the speed: index 11 is preset 12.
    const Press presses[] = {
        {w->SPEEDBUTTON_Left, "channel=1&command=left&arg0=3"},
        {w->SPEEDBUTTON_Right, "channel=1&command=right&arg0=3"},
        {w->SPEEDBUTTON_Up, "channel=1&command=up&arg0=3"},
        {w->SPEEDBUTTON_Down, "channel=1&command=down&arg0=3"},
        {w->SPEEDBUTTON_FocusIn, "channel=1&command=focus-near&arg0=3"},
        {w->SPEEDBUTTON_Out, "channel=1&command=focus-far&arg0=3"},
        {w->SPEEDBUTTON_AF, "channel=1&command=auto-focus&arg0=3"},
        {w->SPEEDBUTTON_Zoomin, "channel=1&command=zoom-in&arg0=3"},
        {w->SPEEDBUTTON_Zoomout, "channel=1&command=zoom-out&arg0=3"},
        {w->SPEEDBUTTON_AutopanStart, "channel=1&command=autopan-start&arg0=3"},
        {w->SPEEDBUTTON_AutopanStop, "channel=1&command=autopan-stop&arg0=3"},
        {w->SPEEDBUTTON_preset[11], "channel=1&command=preset&arg0=12"},
    };
    for (const Press& press : presses) {
        // Counting before the click and waiting for exactly one more makes back() the request of
        // this press and not of the one before.
        const std::size_t before = p.Asked().size();
        QTest::mouseClick(press.button, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return p.Asked().size() == before + 1; })) << press.query;
        EXPECT_EQ(p.Asked().back(), press.query);
    }

    // "200" above the 128 presets empties the entry as it is typed.
    w->EDIT_Preset->setText("200");
    EXPECT_EQ(w->EDIT_Preset->text(), "");
    EXPECT_EQ(w->LABEL_Msg->text(), "> PTZ Preset Points");
    // An empty "Go" names the bad value and sends nothing.
    QTest::mouseClick(w->BUTTON_PTZGO, Qt::LeftButton);
    // Asserted rather than expected, as the next line indexes the first box.
    ASSERT_EQ(p.f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(p.f.dialogs.boxes[0], "Velmora: \"\" is not a whole number");
    w->EDIT_Preset->setText("9");
    EXPECT_EQ(w->LABEL_Msg->text(), "");
    const std::size_t before = p.Asked().size();
    // Return in the entry does the same as "Go".
    QTest::keyClick(w->EDIT_Preset, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return p.Asked().size() == before + 1; }));
    EXPECT_EQ(p.Asked().back(), "channel=1&command=preset&arg0=9");
    // 1 + 12 + 1 = 14, so a request sent for "200" or for the empty entry would show up here.
    EXPECT_EQ(p.Asked().size(), 14u) << "the status question, twelve presses, one preset: nothing for the empty entry";
}

}  // namespace
