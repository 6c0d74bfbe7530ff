// The main window's PTZ page and its camera preview against a simulated DVR
// on loopback: what each button sends, the preset entry, and a window that
// goes on working while the DVR holds its replies.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DvrServer.h"
#include "MainWindowFixture.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "support/LateRelease.h"
#include "support/WaitFor.h"

namespace {

using main_test::MainFixture;
using velmora::test::WaitFor;
using namespace std::chrono_literals;

struct PtzFixture : MainFixture {
    PtzFixture() {
        dvrsim::DeviceState state;
        state.channels = 4;
        state.cameras.resize(4);
        state.cameras[2].ptz.present = false;
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        EXPECT_TRUE(dvr->Start());
        config->DVR[0].PORT = dvr->Port();
        config->DVR_COUNT = 1;
    }
    cmsmain::MainWindowServices Services() {
        cmsmain::MainWindowServices s = MainFixture::Services();
        s.queryPtz = nullptr;  // the window asks the DVR itself
        s.ptzRequestSeconds = ptzRequestSeconds;
        return s;
    }
    TFORM_Main* Show() {
        window = new TFORM_Main(nullptr, root, 1, profile, 1, config.get(), Services());
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        streams[0]->state = STREAM_STATE_READY;
        streams[0]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
        QApplication::processEvents();
        return window;
    }
    // Enlarges window 0 showing the camera.
    void Enlarge(int camera) {
        window->AssignCameraToWindow(0, camera, window->CameraAlias(0, camera), 0);
        window->VCL_MonitorExclusive(0, 1);
    }
    // The PTZ requests the DVR answered, authentication challenges left out.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const dvrsim::JournalEntry& e : dvr->Requests("/qaxil/misc/ptz")) {
            if (e.status != 401) out.push_back(e.query);
        }
        return out;
    }
    bool Boxed(const std::string& box) const {
        return std::find(dialogs.boxes.begin(), dialogs.boxes.end(), box) != dialogs.boxes.end();
    }

    std::unique_ptr<dvrsim::DvrServer> dvr;
    long ptzRequestSeconds = 0;
};

TEST(MainWindowPtz, EachButtonSendsItsCommandWithTheSpeedAndPresetsGoFromTheEntry) {
    PtzFixture f;
    TFORM_Main* w = f.Show();
    f.Enlarge(1);
    ASSERT_TRUE(WaitFor([&] { return w->PANEL_PTZPOS->isVisibleTo(w); })) << "the DVR says the camera has PTZ";
    EXPECT_FALSE(w->PANEL_PtzNoSupport->isVisibleTo(w));
    EXPECT_EQ(w->LABEL_Max->text(), "Preset Points:16");
    EXPECT_TRUE(w->TABSHEET_Ptz->rect().contains(w->PANEL_PTZPOS->geometry())) << "the pad lies on its page";
    EXPECT_TRUE(w->SPEEDBUTTON_preset[15]->isEnabled());
    EXPECT_EQ(w->COMBOBOX_Speed->currentText(), "5");

    w->COMBOBOX_Speed->setCurrentIndex(9);
    QPushButton* pad[] = {w->SPEEDBUTTON_Up,     w->SPEEDBUTTON_Down,    w->SPEEDBUTTON_Left,
                          w->SPEEDBUTTON_Right,  w->SPEEDBUTTON_Zoomin,  w->SPEEDBUTTON_Zoomout,
                          w->SPEEDBUTTON_FocusIn, w->SPEEDBUTTON_Out,    w->SPEEDBUTTON_AF,
                          w->SPEEDBUTTON_preset[6], w->SPEEDBUTTON_AutopanStart, w->SPEEDBUTTON_AutopanStop};
    for (QPushButton* button : pad) {
        QTest::mouseClick(button, Qt::LeftButton);
        // As fast as an operator clicks: never more than the worker keeps.
        ASSERT_TRUE(WaitFor([&] { return w->PtzWorker().Waiting() < 8; }));
    }
    EXPECT_EQ(w->EDIT_Preset->text(), "7");
    ASSERT_TRUE(WaitFor([&] { return f.Asked().size() == 13; }));
    const std::vector<std::string> expected = {
        "channel=1&command=status&arg0=",       "channel=1&command=up&arg0=10",
        "channel=1&command=down&arg0=10",       "channel=1&command=left&arg0=10",
        "channel=1&command=right&arg0=10",      "channel=1&command=zoom-in&arg0=10",
        "channel=1&command=zoom-out&arg0=10",   "channel=1&command=focus-near&arg0=10",
        "channel=1&command=focus-far&arg0=10",  "channel=1&command=auto-focus&arg0=10",
        "channel=1&command=preset&arg0=7",      "channel=1&command=autopan-start&arg0=10",
        "channel=1&command=autopan-stop&arg0=10",
    };
    EXPECT_EQ(f.Asked(), expected);

    // The entry while it is typed.
    struct Typed {
        const char* text;
        const char* stays;
        const char* message;
    } typed[] = {{"0", "", ""}, {"-3", "", ""}, {"ab", "", ""}, {"17", "", "> PTZ Preset Points"}, {"9", "9", ""}};
    for (const Typed& t : typed) {
        w->EDIT_Preset->setText(t.text);
        EXPECT_EQ(w->EDIT_Preset->text().toStdString(), t.stays) << t.text;
        EXPECT_EQ(w->LABEL_Msg->text().toStdString(), t.message) << t.text;
    }
    // Enter goes to the entered preset; an empty entry is a bad value.
    QTest::keyClick(w->EDIT_Preset, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return f.Asked().size() == 14; }));
    EXPECT_EQ(f.Asked().back(), "channel=1&command=preset&arg0=9");
    w->EDIT_Preset->clear();
    QTest::mouseClick(w->BUTTON_PTZGO, Qt::LeftButton);
    EXPECT_TRUE(f.Boxed("Velmora: bad value"));
    QApplication::processEvents();
    EXPECT_EQ(f.Asked().size(), 14u);
}

TEST(MainWindowPtz, AnAnswerAppliesOnlyWhileItsCameraIsEnlarged) {
    PtzFixture f;
    TFORM_Main* w = f.Show();
    f.Enlarge(2);
    ASSERT_TRUE(WaitFor([&] { return f.Asked().size() == 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(w->PANEL_PtzNoSupport->isVisibleTo(w)) << "camera 3 has no PTZ";
    EXPECT_FALSE(w->PANEL_PTZPOS->isVisibleTo(w));

    // The DVR holds the next answer until the operator has left the window.
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/misc/ptz";
    hold.hold = true;
    hold.times = 1;
    f.dvr->AddFault(hold);
    w->VCL_MonitorExclusive(0, 0);
    w->RemoveCameraFromWindow(0, 2);
    f.Enlarge(1);
    ASSERT_TRUE(WaitFor([&] { return f.dvr->Holding() == 1; }));
    w->VCL_MonitorExclusive(0, 0);
    f.dvr->Release();
    ASSERT_TRUE(WaitFor([&] { return f.Asked().size() == 2 && !w->PtzWorker().Busy(); }));
    QApplication::processEvents();
    EXPECT_FALSE(w->PANEL_PTZPOS->isVisibleTo(w));
    EXPECT_EQ(w->m_MaxPresetPoint, 0);
}

// The DVR holds a reply: the window's events go on, and its close does not
// wait for the DVR. No request can end by itself meanwhile: the PTZ
// watchdog waits an hour, and the snapshot's limits run on the test's manual
// clock.
TEST(MainWindowPtz, TheWindowKeepsWorkingWhileTheDvrHoldsAPtzCommandAStatusOrASnapshot) {
    enum class Held { kCommand, kStatus, kSnapshot };
    for (Held held : {Held::kCommand, Held::kStatus, Held::kSnapshot}) {
        SCOPED_TRACE(static_cast<int>(held));
        PtzFixture f;
        f.ptzRequestSeconds = 3600;
        TFORM_Main* w = f.Show();
        dvrsim::Fault hold;
        hold.pathPrefix = held == Held::kSnapshot ? "/qaxil/misc/channel-snapshot" : "/qaxil/misc/ptz";
        hold.hold = true;
        if (held == Held::kStatus) {
            f.dvr->AddFault(hold);
            f.Enlarge(1);
        } else {
            f.Enlarge(1);
            ASSERT_TRUE(WaitFor([&] { return w->PANEL_PTZPOS->isVisibleTo(w); }));
            f.dvr->AddFault(hold);
            if (held == Held::kCommand) {
                QTest::mouseClick(w->SPEEDBUTTON_Up, Qt::LeftButton);
            } else {
                w->SelectPreviewCamera(0, 1);
                f.clock.Advance(1s);
            }
        }
        ASSERT_TRUE(WaitFor([&] { return f.dvr->Holding() == 1; }));

        bool posted = false;
        QMetaObject::invokeMethod(w, [&] { posted = true; }, Qt::QueuedConnection);
        QTest::mouseClick(w->IMAGEBTN_5, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return posted && w->SplitMode() == 5; }));
        EXPECT_EQ(f.dvr->Holding(), 1u) << "still waiting for the DVR";

        // The DVR lets go after 20 s, long before the request could end by
        // itself (its link gives up on a silent reply after 30 s).
        velmora::test::LateRelease breaker([&] { f.dvr->Release(); });
        f.Quit();
        EXPECT_FALSE(f.window);
        EXPECT_FALSE(breaker.Done()) << "the close waited for the DVR";
    }
}

}  // namespace
