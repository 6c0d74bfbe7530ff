// The generation-3 and generation-2 setup forms against the simulator,
// worked through the controls the operator uses: what a load lists and
// shows by version and firmware, the load and save statuses, saving and
// reloading onto the same page, leaving.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "controls/Dialogs.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

// Boxes and questions as the operator meets them: each is shown and runs
// its own nested event loop; a question is answered by the next answer
// (No when none is left), a message box by OK.
class Setup3Dialogs final : public cmsmain::Dialogs {
public:
    // Installed for the object's whole life; the destructor puts null back, so no pointer to a
    // destroyed object stays behind for the next test.
    Setup3Dialogs() { cmsmain::InstallDialogs(this); }
    ~Setup3Dialogs() override { cmsmain::InstallDialogs(nullptr); }

    // The text is recorded before the box opens, as "caption: text", so a box without a caption is
    // recorded with a leading ": ". The owner's input hold is sampled at the same moment, and
    // onMessage runs then too, which lets a test look at the form as it stands when the message
    // comes up.
    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) override {
        boxes.push_back(caption + ": " + text);
        if (owner && qenodvr::InputHold::Holding(owner)) held.push_back(text);
        if (onMessage) onMessage(text);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        // Queued before exec, the zero timer fires inside the box's own event loop and ends it;
        // without it exec would wait for a click that no one makes. The box is also the timer's
        // context, so the call is dropped if the box is gone first.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    // Records the dialog's object name, not its text, and takes the answer off the queue before
    // exec, so a second question raised while this one is open gets the next answer.
    int Exec(QDialog& dialog) override {
        questions.push_back(dialog.objectName().toStdString());
        int answer = QMessageBox::No;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        QTimer::singleShot(0, &dialog, [&dialog, answer] {
            // A dialog that has already closed itself keeps its own result instead of being ended
            // a second time.
            if (dialog.isVisible()) dialog.done(answer);
        });
        return dialog.exec();
    }

    std::vector<std::string> boxes;
    // Texts of the boxes whose owner was under an InputHold when they came up. An empty list after
    // a box means that the form was taking input again.
    std::vector<std::string> held;
    std::vector<std::string> questions;
    std::deque<int> answers;
    std::function<void(const std::string&)> onMessage;
};

// Picks the form class that Start creates: kThree makes a TDVRRemoteSetup, kTwo a
// TDVRRemoteSetup2. Both are driven through the common RemoteSetup3Frame pointer.
enum class Gen { kThree, kTwo };

const char* GenName(Gen g) { return g == Gen::kThree ? "generation 3" : "generation 2"; }

// A DVR of `channels` cameras at `api`; cameras by model in order.
dvrsim::DeviceState Dvr3(const char* api, std::vector<std::string> models = {"HX31", "HX31", "HX31", "HX31"}) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = int(models.size());
    s.product = "kp7733";
    s.firmware = "4030.12";
    // Runs once the channel count is set and before the models are written, since the loop below
    // indexes cameras without a check and needs an entry for each model.
    s.Normalize();
    for (std::size_t c = 0; c < models.size(); ++c) s.cameras[c].model = models[c];
    return s;
}

// Holds one simulator and one form talking to it. A test prepares a DeviceState, calls Open, or
// Start when something must happen before the connection, then works the controls and checks the
// form's state, the boxes in dialogs and the requests in the simulator's journal. Start may be
// called again in the same test, as the table-driven tests do, but dialogs keeps its records until
// the test clears them.
class RemoteSetup3Form : public ::testing::Test {
protected:
    // Leaves the form set up but neither connected nor shown, so a test can add faults to the new
    // simulator or try the form before a load. A failed assertion here returns from this helper
    // alone; the calling test runs on.
    void Start(Gen g, dvrsim::DeviceState state) {
        // The old form goes before its simulator is replaced on the next line, so it does not
        // outlive the server it was connected to.
        form.reset();
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        if (g == Gen::kThree) form = std::make_unique<TDVRRemoteSetup>();
        else form = std::make_unique<TDVRRemoteSetup2>();
        form->InitControl(1);
        form->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
    }
    // Connects and shows the form, as the opener does.
    void Open(Gen g, dvrsim::DeviceState state) {
        Start(g, std::move(state));
        form->Connect();
        form->show();
        QApplication::processEvents();
    }

    QTabBar* Tabs() const { return form->PAGECONTROL_Main->tabBar(); }
    // Sends a real mouse click to the middle of the tab rather than setting the index, so the form
    // can refuse the change as it would for the operator.
    void ClickTab(int index) {
        QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(index).center());
        QApplication::processEvents();
    }
    void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Both parts are needed: a form that was not shown yet is hidden as well, so being hidden does
    // not prove that it is closing.
    bool Closed() const { return form->m_closing && form->isHidden(); }
    QStringList Listed() const {
        QStringList listed;
        for (int i = 0; i < form->COMBOBOX_Camno->count(); ++i) listed << form->COMBOBOX_Camno->itemText(i);
        return listed;
    }
    // The requests to the configuration and product information, as
    // "GET get-config.php?config=all".
    std::vector<std::string> Exchanges() const {
        std::vector<std::string> out;
        for (const auto& r : dvr->Requests("/qaxil")) {
            // Leaves out the first try without credentials that HTTP authentication answers with
            // 401, so each exchange is listed once. A 401 to a request that did carry credentials
            // stays in the list.
            if (r.status == 401 && r.Header("Authorization").empty()) continue;
            // Keeps the last path segment and adds the query if there is one:
            // "/qaxil/info/productinfo.php" without a query becomes "GET productinfo.php".
            out.push_back(r.method + " " + r.path.substr(r.path.rfind('/') + 1) + (r.query.empty() ? "" : "?" + r.query));
        }
        return out;
    }
    // Watches the connecting box's texts until Stop.
    void WatchPopup() {
        popupTexts.clear();
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            // The timer may still run while Start replaces the form, hence the check of the form
            // and of its box before the label is read.
            if (form && form->m_popupWindow && form->m_popupWindow->isVisible()) {
                const QString t = form->m_popupWindow->LABEL_Message->text();
                // A text is added when it differs from the last one, so a box that stays up for
                // many ticks gives one entry.
                if (popupTexts.empty() || popupTexts.back() != t) popupTexts.push_back(t);
            }
        });
        // Polls each millisecond, but ticks arrive only while an event loop runs. A text shown and
        // replaced between two ticks would be missed.
        watch_.start(1);
        // The reload waits a little, so the watch sees its text.
        dvrsim::Fault slow;
        slow.pathPrefix = "/qaxil/config/get-config.php";
        slow.delayBeforeHeaders = std::chrono::milliseconds(150);
        slow.times = 1;
        dvr->AddFault(slow);
    }
    bool PopupShowed(const QString& text) const {
        return std::find(popupTexts.begin(), popupTexts.end(), text) != popupTexts.end();
    }

    // The order of these members matters, as they are destroyed in reverse: the form goes first,
    // while its simulator still runs and the dialogs are still installed.
    Setup3Dialogs dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<RemoteSetup3Frame> form;
    std::vector<QString> popupTexts;

private:
    // Declared last and so destroyed first: its callback reads form and popupTexts, which must
    // both still exist at any tick.
    QTimer watch_;
};

TEST_F(RemoteSetup3Form, TheCameraListFollowsTheVersionAndTheGeneration) {
    using Types = std::vector<int>;
    const struct {
        Gen gen;
        const char* api;
        std::vector<std::string> models;
        // Changes to single attributes of the simulated configuration tree, each given as path,
        // attribute and value.
        std::vector<dvrsim::ConfigTreeSetup::Edit> edits;
        QStringList listed;
        // The position of each channel in the camera list, or -1 when it is not listed. With
        // channels 1, 3 and 4 listed, the first case expects 0, -1, 1, 2, and -1 for the channel
        // that the DVR does not have.
        Types item;  // channels 1 to 5
        // The camera type of each channel. In the first case HX31 gives 0, Null Camera 1, Axis 214
        // 2 and SIM-BOX 3; the fifth channel, beyond the four of the DVR, has 1 like an empty one.
        Types type;
    } cases[] = {
        // From 140 by camera type: no camera unlisted, an IP camera and an
        // unknown kind listed.
        {Gen::kThree, "1.41", {"HX31", "Null Camera", "Axis 214", "SIM-BOX"}, {}, {"1", "3", "4"}, {0, -1, 1, 2, -1},
         {0, 1, 2, 3, 1}},
        {Gen::kThree, "5.61", {"Null Camera", "HX59"}, {}, {"2"}, {-1, 0, -1, -1, -1}, {1, 0, 1, 1, 1}},
        // At 139 and below every channel is an analog camera, also one
        // without a camera.
        {Gen::kThree, "1.39", {"HX31", "Null Camera", "Axis 214"}, {}, {"1", "2", "3"}, {0, 1, 2, -1, -1},
         {0, 0, 0, 1, 1}},
        // Generation 2 leaves an empty camera type out and its kind at 0
        // (at 1.40 the camera type is the model's text).
        {Gen::kTwo, "1.40", {"Analog", "Null Camera", "Analog", "IP Cam"}, {{"dvrinfo\\camera\\cam#0", "model", ""}},
         {"3", "4"}, {-1, -1, 0, 1, -1}, {0, 1, 0, 2, 0}},
        {Gen::kTwo, "1.35", {"HX31", "Null Camera"}, {}, {"1", "2"}, {0, 1, -1, -1, -1}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GenName(c.gen)) + " at " + c.api);
        dvrsim::DeviceState s = Dvr3(c.api, c.models);
        s.configTree.edits = c.edits;
        Open(c.gen, s);
        // The tests take load state 4 as a finished load. The boxes are printed on failure because
        // a refused load says why in one of them.
        ASSERT_EQ(form->m_loadState, 4) << testing::PrintToString(dialogs.boxes);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Types(form->m_cameraItem.begin(), form->m_cameraItem.begin() + 5), c.item);
        EXPECT_EQ(Types(form->m_CameraType.begin(), form->m_CameraType.begin() + 5), c.type);
        // The list shows numbers from 1 and the form counts from 0: with "3" first in the list,
        // the selected camera is 2. Each case must therefore list at least one camera, or front()
        // has nothing to return.
        EXPECT_EQ(form->m_selCamera, c.listed.front().toInt() - 1);
        EXPECT_EQ(form->m_pageCamera, form->m_selCamera) << "the record page shows the first listed camera";
        EXPECT_EQ(form->m_cameraItem.size(), 16u);
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

TEST_F(RemoteSetup3Form, AllNullCamerasShowTheNoCameraPanelAndSeventeenChannelsAreCutToSixteen) {
    Open(Gen::kThree, Dvr3("1.42", {"Null Camera", "Null Camera"}));
    EXPECT_EQ(form->COMBOBOX_Camno->count(), 0);
    EXPECT_EQ(form->m_selCamera, -1);
    EXPECT_TRUE(form->PANEL_NoCam->isVisible());

    dvrsim::DeviceState s = Dvr3("1.41", std::vector<std::string>(16, "HX31"));
    // The simulator has 16 channels here; the seventeenth exists only in this model text, so the
    // limit is tested on what the form reads from the DVR.
    s.configTree.edits = {{"dvrinfo\\model", "model", "17CH"}};
    Open(Gen::kThree, s);
    EXPECT_EQ(form->m_cameras, 16);
    EXPECT_EQ(Listed().size(), 16);
    EXPECT_EQ(Listed().back(), "16");
}

// The firmware cases lie on both sides of 4030: "4030.08" and "4031" bring the control, "4029.99"
// and the shorter "403" do not, and neither does "40x0.10", which is not a number.
TEST_F(RemoteSetup3Form, TheFirmwareDecidesTheRemoteDoControl) {
    const struct {
        Gen gen;
        const char* api;
        const char* firmware;
        bool remoteDo;
    } cases[] = {
        {Gen::kThree, "1.41", "4030.08", true},
        {Gen::kThree, "1.41", "4029.99", false},
        {Gen::kThree, "5.61", "40x0.10", false},
        {Gen::kTwo, "1.31", "4031", true},
        {Gen::kTwo, "1.31", "403", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GenName(c.gen)) + " firmware " + c.firmware);
        dvrsim::DeviceState s = Dvr3(c.api);
        s.firmware = c.firmware;
        Open(c.gen, s);
        ASSERT_EQ(form->m_loadState, 4);
        EXPECT_EQ(form->m_dvrVersion, c.firmware);
        // isHidden tells whether the control itself was hidden. isVisible would also be false
        // while the control's page is not the current tab.
        EXPECT_EQ(!form->CHECKBOX_remoteevent->isHidden(), c.remoteDo);
        if (c.remoteDo) {
            EXPECT_EQ(form->LABEL_PTZ->text(), "Remote Camera Control");
        } else {
            // Without the check box the expiry panel moves up, to 20 pixels below the playback
            // check box, so no gap is left.
            EXPECT_EQ(form->PANEL_expire->y(), form->CHECKBOX_Playback->y() + 20);
            EXPECT_EQ(form->LABEL_PTZ->text(), "Remote PTZ Control");
        }
    }
}

TEST_F(RemoteSetup3Form, BackAsksEvenBeforeTheDvrWasReached) {
    for (Gen g : {Gen::kThree, Gen::kTwo}) {
        SCOPED_TRACE(GenName(g));
        // Start without Connect: the form is set up and has its server address, but no load has
        // begun.
        Start(g, Dvr3("1.41"));
        form->show();
        QApplication::processEvents();
        ClickTab(4);
        EXPECT_EQ(form->PAGECONTROL_Main->currentIndex(), 0) << "no tab before the load";
        // Cleared for the second generation, so that the count below covers this click alone.
        dialogs.questions.clear();
        dialogs.answers = {QMessageBox::No};
        Click(form->BUTTON_Exit);
        EXPECT_EQ(dialogs.questions.size(), 1u);
        EXPECT_FALSE(form->isHidden()) << "No keeps the form";
        dialogs.answers = {QMessageBox::Yes};
        Click(form->BUTTON_Exit);
        EXPECT_TRUE(Closed());
        EXPECT_TRUE(Exchanges().empty()) << "nothing was asked of the DVR";
    }
}

TEST_F(RemoteSetup3Form, AnApiVersionBelow122IsAMismatch) {
    for (Gen g : {Gen::kThree, Gen::kTwo}) {
        SCOPED_TRACE(GenName(g));
        dialogs.boxes.clear();
        // Queued before Open because the quit question comes up during it. With the default No the
        // form would stay open.
        dialogs.answers = {QMessageBox::Yes};
        Open(g, Dvr3("1.2"));
        // The part after the point is read as hundredths, so "1.2" is 1.20 and gives 120, not 102.
        EXPECT_EQ(form->m_apiVersion, 120);
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{": Version mismatch"});
        EXPECT_EQ(form->m_loadState, 0);
        EXPECT_TRUE(Closed()) << "the operator answered the quit question with Yes";
    }
}

TEST_F(RemoteSetup3Form, EveryLoadStatusShowsItsTextAndClosesTheForm) {
    const struct {
        Gen gen;
        const char* api;
        // Empty in the cases that fail by an HTTP status or a cut connection; those use the fault
        // below instead of a result in the configuration reply.
        const char* kind;  // the request whose result is set
        std::optional<int> result;
        int httpStatus;
        bool noReply;
        const char* text;
    } cases[] = {
        {Gen::kThree, "1.41", "get_all", 1, 0, false, "Permission denied!"},
        {Gen::kThree, "1.41", "get_all", 2, 0, false, "Permission denied!"},
        {Gen::kThree, "1.41", "get_all", 6, 0, false, "The server has disabled the remote setup!"},
        {Gen::kThree, "1.42", "get_all", 9, 0, false, "Unable to load server configuration!"},
        {Gen::kThree, "5.61", "", std::nullopt, 401, false, "Unauthorized! username or password was invalid!"},
        {Gen::kThree, "1.41", "", std::nullopt, 0, true, "Unable to connect to the server!"},
        {Gen::kTwo, "1.25", "get_user", 6, 0, false, "The server has disabled the remote setup!"},
        {Gen::kTwo, "1.25", "get_dvr", 1, 0, false, "Permission denied!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GenName(c.gen)) + " " + c.text);
        dvrsim::DeviceState s = Dvr3(c.api);
        if (c.result) s.configTree.results[c.kind] = c.result;
        // Start instead of Open, since the fault can be added only once the simulator exists and
        // must be in place before Connect.
        Start(c.gen, s);
        dvrsim::Fault fault;
        fault.pathPrefix = "/qaxil/config/get-config.php";
        if (c.httpStatus) fault.status = c.httpStatus;
        // The connection is closed before the first byte of a reply, which the form meets as a DVR
        // that does not answer.
        if (c.noReply) fault.closeAfterBytes = 0;
        if (c.httpStatus || c.noReply) dvr->AddFault(fault);
        dialogs.boxes.clear();
        form->Connect();
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{std::string("Error: ") + c.text}));
        // No answer is queued, so a quit question would get No and keep the form. Being closed
        // here shows that a failed load leaves without asking.
        EXPECT_TRUE(Closed());
        EXPECT_EQ(form->m_loadState, 0);
    }
}

TEST_F(RemoteSetup3Form, SavingPostsReloadsAndStaysOnThePage) {
    for (Gen g : {Gen::kThree, Gen::kTwo}) {
        SCOPED_TRACE(GenName(g));
        Open(g, Dvr3("1.41"));
        ASSERT_EQ(form->m_loadState, 4);
        ClickTab(4);
        ClickTab(5);
        ASSERT_EQ(form->m_pageIndex, 5);
        // Drops the requests of the first load, so that the list compared below holds those of the
        // save and its reload.
        dvr->ClearJournal();
        WatchPopup();
        Click(form->BUTTON_Save);
        EXPECT_TRUE(PopupShowed("Sending data to DVR ..."));
        EXPECT_TRUE(PopupShowed("Reloading..."));
        // The upload is followed by a complete load, which asks for the product information before
        // the configuration and twice after it. The comparison is exact, so an added, missing or
        // reordered request fails the test.
        std::vector<std::string> expected = {"GET productinfo.php", "POST set-config.php?config=all",
                                             "GET productinfo.php", "GET get-config.php?config=all",
                                             "GET productinfo.php", "GET productinfo.php"};
        // Generation 2 uploads without asking for the product information.
        if (g == Gen::kTwo) expected.erase(expected.begin());
        EXPECT_EQ(Exchanges(), expected);
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_FALSE(form->isHidden());
        // A reload could put the form back on its first page; both the form's own index and the
        // tab control must still be at 5.
        EXPECT_EQ(form->m_pageIndex, 5);
        EXPECT_EQ(form->PAGECONTROL_Main->currentIndex(), 5);
        EXPECT_TRUE(form->BUTTON_Save->isEnabled());
        EXPECT_TRUE(form->COMBOBOX_DIDOType->isEnabled());
    }
}

TEST_F(RemoteSetup3Form, AThreePartDvrIsLoadedAndSavedPartByPart) {
    Open(Gen::kTwo, Dvr3("1.25"));
    ASSERT_EQ(form->m_loadState, 4);
    // Keeps get-config.php and set-config.php and leaves out productinfo.php, so the test depends
    // on the order of the parts and not on the requests between them.
    auto configExchanges = [this] {
        std::vector<std::string> out;
        for (const std::string& e : Exchanges()) {
            if (e.find("-config.php") != std::string::npos) out.push_back(e);
        }
        return out;
    };
    EXPECT_EQ(configExchanges(), (std::vector<std::string>{"GET get-config.php?config=dvr",
                                                            "GET get-config.php?config=user",
                                                            "GET get-config.php?config=alarm"}));
    dvr->ClearJournal();
    Click(form->BUTTON_Save);
    const std::vector<std::string> exchanges = configExchanges();
    // Guards the iterator range below, which would run past the end with fewer than three entries.
    // More than three are accepted, because the reload's requests follow the uploads.
    ASSERT_GE(exchanges.size(), 3u);
    // The parts are saved in the reverse of the order in which they were loaded: alarm, user, dvr
    // against dvr, user, alarm.
    EXPECT_EQ(std::vector<std::string>(exchanges.begin(), exchanges.begin() + 3),
              (std::vector<std::string>{"POST set-config.php?config=alarm", "POST set-config.php?config=user",
                                        "POST set-config.php?config=dvr"}));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(form->isHidden());
}

TEST_F(RemoteSetup3Form, EachSaveResultShowsItsTextAndClosesTheForm) {
    const struct {
        Gen gen;
        const char* api;
        const char* kind;
        std::optional<int> result;
        bool noReply;
        const char* text;
    } cases[] = {
        {Gen::kThree, "1.41", "set_all", 1, false, "Unknown Error!"},
        {Gen::kThree, "1.42", "set_all", 303, false, "DVR is in setup status!"},
        {Gen::kThree, "5.61", "set_all", 305, false, "The config data will reboot DVR!"},
        {Gen::kTwo, "1.40", "set_all", 306, false, "DVR config has been changed!"},
        // The DVR switched off: generation 2 learns it from the upload.
        {Gen::kTwo, "1.31", "", std::nullopt, true, "Unable to connect to the server!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GenName(c.gen)) + " " + c.text);
        dvrsim::DeviceState s = Dvr3(c.api);
        // The result is tied to "set_all", so it can be set before Open: the load still succeeds
        // and the save gets the code.
        if (c.result) s.configTree.results[c.kind] = c.result;
        Open(c.gen, s);
        ASSERT_EQ(form->m_loadState, 4);
        if (c.noReply) {
            // Added after the load, which must still succeed, and not limited to a path, so that
            // it stands for a DVR that is off rather than for one failing request.
            dvrsim::Fault off;
            off.closeAfterBytes = 0;
            dvr->AddFault(off);
        }
        dialogs.boxes.clear();
        Click(form->BUTTON_Save);
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{std::string("Error: ") + c.text}));
        // The form must have released its input hold before the message comes up, otherwise the
        // box could not be answered.
        EXPECT_TRUE(dialogs.held.empty()) << "the box takes the operator's click";
        EXPECT_TRUE(Closed());
    }
}

TEST_F(RemoteSetup3Form, ProductInformationRefusedBeforeASaveKeepsTheBoxBehindTheMessage) {
    Open(Gen::kThree, Dvr3("1.41"));
    ASSERT_EQ(form->m_loadState, 4);
    dvrsim::Fault refuse;
    refuse.pathPrefix = "/qaxil/info/productinfo.php";
    refuse.status = 500;
    // Added after the load, which asks for the product information too and would otherwise fail
    // first.
    dvr->AddFault(refuse);
    dvr->ClearJournal();
    bool boxBehind = false;
    // Runs just before the message box opens, the one moment at which the connecting box can be
    // seen behind it; after the click returns it would be too late to look.
    dialogs.onMessage = [&](const std::string&) {
        boxBehind = form->m_popupWindow && form->m_popupWindow->isVisible() &&
                    form->m_popupWindow->LABEL_Message->text() == "Sending data to DVR ...";
    };
    Click(form->BUTTON_Save);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: Unable to connect to the server!"}));
    EXPECT_TRUE(boxBehind);
    // Generation 3 asks for the product information before it uploads, so a refusal there must
    // leave the DVR's configuration untouched.
    for (const std::string& e : Exchanges()) EXPECT_EQ(e.find("POST"), std::string::npos) << e;
    // Unlike a refused upload, this failure keeps the form open, with saving and the type list
    // disabled. The Back button is the way out checked below.
    EXPECT_FALSE(form->BUTTON_Save->isEnabled());
    EXPECT_FALSE(form->COMBOBOX_DIDOType->isEnabled());
    EXPECT_FALSE(form->isHidden());
    dialogs.answers = {QMessageBox::Yes};
    Click(form->BUTTON_Exit);
    EXPECT_TRUE(Closed()) << "Back still leaves";
}

TEST_F(RemoteSetup3Form, GenerationTwoFeedsTheSnapshotsToTheAreaEditor) {
    Open(Gen::kTwo, Dvr3("1.31"));
    // The cast is unchecked and holds because Open was called with Gen::kTwo.
    auto& two = static_cast<TDVRRemoteSetup2&>(*form);
    EXPECT_TRUE(two.TFMOTIONSETUP_Preview->isEnabled());
    EXPECT_TRUE(two.IMAGE_ScheduleSetup->isEnabled());
    EXPECT_EQ(form->windowTitle(), "Remote Setup");
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Hands the picture straight to the receiving method, so the result does not depend on a
    // snapshot from the simulator.
    two.DVRSnapshot1ReceiveImage(picture);
    const QImage shown = two.TFMOTIONSETUP_Preview->IMAGE_PreviewWindow->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) red += shown.pixelColor(x, y) == QColor(Qt::red);
    }
    // More than half is asked for rather than all, which leaves room for whatever the editor draws
    // over its background.
    EXPECT_GT(red, shown.width() * shown.height() / 2) << "the picture is the editor's background";
}

}  // namespace

namespace {

// The camera counts from 0. GetCam's result is dropped, so a test that must tell a missing
// attribute from an empty one calls GetCam itself, as the one about values the DVR does not give
// does.
std::string CamOf(RemoteSetup3Frame& form, int camera, const char* attr) {
    std::string value;
    form.RemoteSetup1->GetCam(camera, attr, &value);
    return value;
}

TEST_F(RemoteSetup3Form, TheRecordPageFollowsTheApiVersion) {
    const struct {
        const char* api;
        const char* model;
        std::vector<dvrsim::ConfigTreeSetup::Edit> edits;
        bool percentQuality;  // the percentage list carries the quality
        bool signalEditable;
        bool enhancement;  // "Recording Enhancement" shown
        bool expiry;       // the users page's expiry panel
    } cases[] = {
        {"1.25", "HX31", {{"dvr\\cam#0", "quality", "80"}}, true, true, false, false},
        {"1.31", "HX31", {}, false, true, true, true},
        {"1.35", "HX31", {}, false, false, true, true},
        {"1.41", "HX55", {}, false, false, true, true},
        {"1.41", "HX59", {}, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.model);
        dvrsim::DeviceState s = Dvr3(c.api, {c.model, c.model});
        s.configTree.edits = c.edits;
        Open(Gen::kThree, s);
        ASSERT_EQ(form->m_loadState, 4);
        // The form has two quality lists and shows one of them. m_newQuality is the opposite of
        // the percentage case, which here is API 1.25.
        EXPECT_EQ(form->m_newQuality, !c.percentQuality);
        EXPECT_EQ(form->COMBOBOX_Quality->isVisible(), c.percentQuality);
        EXPECT_EQ(form->COMBOBOX_Quality_new->isVisible(), !c.percentQuality);
        if (c.percentQuality) {
            EXPECT_EQ(form->COMBOBOX_Quality->currentText(), "80");
        }
        EXPECT_EQ(form->COMBOBOX_Format->isVisible(), c.signalEditable);
        EXPECT_EQ(form->LABEL_Format->isVisible(), !c.signalEditable);
        if (!c.signalEditable) {
            // Where the signal cannot be changed, the label takes the place of the list and shows
            // the list's current text, so the list must still be filled although it is hidden.
            EXPECT_EQ(form->LABEL_Format->text(), form->COMBOBOX_Format->currentText());
        }
        EXPECT_EQ(form->COMBOBOX_SDS->isVisible(), c.enhancement);
        EXPECT_EQ(!form->PANEL_expire->isHidden(), c.expiry);
    }
}

TEST_F(RemoteSetup3Form, AKpDvrRecordsAtTwoResolutions) {
    dvrsim::DeviceState s = Dvr3("1.30");
    // Replaces the "kp7733" that Dvr3 sets, which is the one difference from its usual DVR at this
    // version.
    s.product = "kp";
    Open(Gen::kThree, s);
    QStringList items;
    for (int i = 0; i < form->COMBOBOX_Camres->count(); ++i) items << form->COMBOBOX_Camres->itemText(i);
    EXPECT_EQ(items, QStringList({"320*240", "640*480"}));
}

TEST_F(RemoteSetup3Form, EditsOfTwoCamerasAreSavedAndShownAgain) {
    for (Gen g : {Gen::kThree, Gen::kTwo}) {
        SCOPED_TRACE(GenName(g));
        // The two versions also cover both ways of saving: at 1.41 the configuration goes in one
        // upload, at 1.25 generation 2 sends it in three parts.
        Open(g, Dvr3(g == Gen::kThree ? "1.41" : "1.25", {"HX31", "HX31", "HX31"}));
        ASSERT_EQ(form->m_loadState, 4);
        form->EDIT_Cameraname->setFocus();
        form->EDIT_Cameraname->selectAll();
        QTest::keyClick(form->EDIT_Cameraname, Qt::Key_Delete);
        QTest::keyClicks(form->EDIT_Cameraname, "Gate; west");
        EXPECT_EQ(form->EDIT_Cameraname->text(), "Gate west") << "the camera-name rule";
        // Camera 3, whose status becomes "Disable".
        form->COMBOBOX_Camno->setFocus();
        QTest::keyClick(form->COMBOBOX_Camno, Qt::Key_Down);
        // All three cameras are listed, so list positions equal camera numbers and two steps down
        // from the first lead to camera index 2.
        QTest::keyClick(form->COMBOBOX_Camno, Qt::Key_Down);
        ASSERT_EQ(form->m_selCamera, 2);
        EXPECT_EQ(CamOf(*form, 0, "name"), "Gate west") << "the camera left was written back";
        form->COMBOBOX_CamStatus->setFocus();
        QTest::keyClick(form->COMBOBOX_CamStatus, Qt::Key_Home);
        Click(form->BUTTON_Save);
        EXPECT_TRUE(dialogs.boxes.empty()) << testing::PrintToString(dialogs.boxes);
        ASSERT_FALSE(form->isHidden());
        // Reloaded from the DVR, the first camera shown again.
        EXPECT_EQ(CamOf(*form, 0, "name"), "Gate west");
        EXPECT_EQ(CamOf(*form, 2, "enable"), "0");
        // The save was made with camera index 2 selected. After the reload the record page shows
        // the first camera, so its name comes from the DVR and not from text left in the edit
        // field.
        EXPECT_EQ(form->m_pageIndex, 0);
        EXPECT_EQ(form->EDIT_Cameraname->text(), "Gate west");
    }
}

TEST_F(RemoteSetup3Form, BelowApi132TheSignalGoesToEveryCameraAndAnUnreadValueIsKept) {
    dvrsim::DeviceState s = Dvr3("1.31", std::vector<std::string>(16, "HX31"));
    // Two values that the page cannot turn into a choice: a word where the status is expected, and
    // an empty string.
    s.configTree.edits = {{"dvrinfo\\cam#0", "enable", "yes"}, {"dvrinfo\\cam#0", "sign", ""}};
    Open(Gen::kThree, s);
    ASSERT_EQ(form->m_loadState, 4);
    EXPECT_EQ(form->COMBOBOX_CamStatus->currentIndex(), -1) << "no choice for a status it cannot read";
    EXPECT_EQ(form->COMBOBOX_DS->currentIndex(), -1);
    form->COMBOBOX_Format->setFocus();
    QTest::keyClick(form->COMBOBOX_Format, Qt::Key_Home);  // "PAL"
    // Leaving the record page writes its controls back to the configuration held by the form;
    // nothing has to be saved to check it.
    ClickTab(4);
    ASSERT_EQ(form->m_pageIndex, 4);
    // The signal was changed with camera 1 on the page, yet all 16 cameras must have it: "PAL",
    // the first entry, is stored as "0".
    for (int c = 0; c < 16; ++c) EXPECT_EQ(CamOf(*form, c, "format"), "0") << c;
    // With index -1 there is no choice to write, so the original text must survive. Writing the
    // index or a default instead would change a setting that the operator did not touch.
    EXPECT_EQ(CamOf(*form, 0, "enable"), "yes");
    EXPECT_EQ(CamOf(*form, 0, "sign"), "");
}

}  // namespace

namespace {

QStringList ItemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

class RemoteSetup2Page : public RemoteSetup3Form {
protected:
    // The cast is unchecked, so call it only after Open or Start with Gen::kTwo.
    TDVRRemoteSetup2& Two() { return static_cast<TDVRRemoteSetup2&>(*form); }
    // Leaves the record page, which writes it back.
    void LeavePage() {
        ClickTab(4);
        ASSERT_EQ(form->m_pageIndex, 4);
    }
};

TEST_F(RemoteSetup2Page, TheRateListsEndAtTheSignalsTopRateAndMaxIsZero) {
    const struct {
        const char* api;
        const char* signal;
        QStringList tail;
    } cases[] = {
        {"1.41", "ntsc", {"20.0", "25.0", "max"}},
        {"1.41", "pal", {"15.0", "20.0", "max"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.signal);
        dvrsim::DeviceState s = Dvr3(c.api);
        s.configTree.signalFormat = c.signal;
        Open(Gen::kTwo, s);
        ASSERT_EQ(form->m_loadState, 4);
        // Compares the last three entries: the top rate itself is not listed as a number but
        // stands as "max", so the numbers end at 25.0 for NTSC and at 20.0 for PAL.
        EXPECT_EQ(ItemsOf(Two().COMBOBOX_FPS).mid(Two().COMBOBOX_FPS->count() - 3), c.tail);
        EXPECT_EQ(ItemsOf(Two().COMBOBOX_hFPS), ItemsOf(Two().COMBOBOX_FPS));
    }

    dvrsim::DeviceState s = Dvr3("1.31");
    // At 1.31 the cameras lie under "dvrinfo"; the test at 1.25 below edits them under "dvr".
    s.configTree.edits = {{"dvrinfo\\cam#0", "frate", "0.0"}, {"dvrinfo\\cam#1", "frate", "5.0"}};
    Open(Gen::kTwo, s);
    EXPECT_EQ(Two().COMBOBOX_FPS->currentText(), "max");
    EXPECT_EQ(Two().COMBOBOX_FPS2->currentText(), "MAX");
    Two().COMBOBOX_Camno->setFocus();
    QTest::keyClick(Two().COMBOBOX_Camno, Qt::Key_Down);
    EXPECT_EQ(Two().COMBOBOX_FPS->currentText(), "5.0");
    // Moving to camera 2 wrote camera 1 back, so this checks the way from "max" to 0.0 without an
    // edit. The End key below checks the same for a rate the operator picks.
    EXPECT_EQ(CamOf(*form, 0, "frate"), "0.0") << "max is written as 0.0";
    Two().COMBOBOX_FPS->setFocus();
    QTest::keyClick(Two().COMBOBOX_FPS, Qt::Key_End);
    LeavePage();
    EXPECT_EQ(CamOf(*form, 1, "frate"), "0.0");
}

TEST_F(RemoteSetup2Page, BelowApi130TheOldListsCarryTheRateAndTheTabIsFrameRate) {
    dvrsim::DeviceState s = Dvr3("1.25");
    s.configTree.edits = {{"dvr\\cam#0", "frate", "5.0"}, {"dvr\\cam#0", "quality", "60"}};
    Open(Gen::kTwo, s);
    ASSERT_EQ(form->m_loadState, 4);
    EXPECT_FALSE(form->m_newQuality);
    EXPECT_EQ(Two().PageControl1->tabText(1), "Frame Rate");
    EXPECT_EQ(Two().LABEL_eventrec->text(), "Motion Sensor Recording");
    EXPECT_TRUE(Two().PANEL_frate->isHidden());
    EXPECT_EQ(ItemsOf(Two().COMBOBOX_FPS).back(), "max");
    EXPECT_EQ(Two().COMBOBOX_FPS->count(), 14) << "20 is the top rate below 130";
    EXPECT_EQ(Two().COMBOBOX_FPS2->currentText(), "5.0");
    EXPECT_EQ(Two().COMBOBOX_Quality->currentText(), "60");
    // Brings the "Frame Rate" tab to the front before its list is given the focus and the keys.
    Two().PageControl1->setCurrentIndex(1);
    Two().COMBOBOX_FPS2->setFocus();
    QTest::keyClick(Two().COMBOBOX_FPS2, Qt::Key_Home);
    LeavePage();
    // The Home key picked the lowest rate in COMBOBOX_FPS2. The value written must come from there
    // and not from COMBOBOX_FPS, which is filled as well.
    EXPECT_EQ(CamOf(*form, 0, "frate"), "0.2") << "from the old list";
    EXPECT_EQ(CamOf(*form, 0, "quality"), "60");
}

TEST_F(RemoteSetup2Page, ValuesTheDvrDoesNotGiveAreNotWrittenBack) {
    dvrsim::DeviceState s = Dvr3("1.31");
    // Camera 1 gets three kinds of bad value: text where a number belongs, an attribute removed by
    // nullopt, and a schedule of 3 characters. Camera 2 has a good number and a schedule of 100 +
    // 68 = 168 characters.
    s.configTree.edits = {{"dvrinfo\\cam#0", "srate", "abc"},
                          {"dvrinfo\\cam#0", "prerec", std::nullopt},
                          {"dvrinfo\\cam#0", "week_hour", "OOO"},
                          {"dvrinfo\\cam#1", "srate", "30"},
                          {"dvrinfo\\cam#1", "week_hour", std::string(100, '*') + std::string(68, 'X')}};
    Open(Gen::kTwo, s);
    ASSERT_EQ(form->m_loadState, 4);
    // Camera 2 first, whose values the controls keep for camera 1.
    Two().COMBOBOX_Camno->setFocus();
    QTest::keyClick(Two().COMBOBOX_Camno, Qt::Key_Down);
    EXPECT_EQ(Two().COMBOBOX_Sensitivity->currentText(), "30");
    // The buffer is read as a C string, so it needs a terminating zero after the 168 characters.
    EXPECT_EQ(std::string(Two().m_weekHour.data()), std::string(100, '*') + std::string(68, 'X'));
    QTest::keyClick(Two().COMBOBOX_Camno, Qt::Key_Up);
    ASSERT_EQ(form->m_pageCamera, 0);
    // This is what makes the write-back risky: the control shows 30 while camera 1 holds "abc".
    // Writing what the control shows would copy camera 2's setting to camera 1.
    EXPECT_EQ(Two().COMBOBOX_Sensitivity->currentText(), "30") << "the control keeps the camera before's value";
    LeavePage();
    EXPECT_EQ(CamOf(*form, 0, "srate"), "abc");
    std::string prerec;
    // The attribute must still be missing, not present and empty, so the result code is checked
    // instead of the text.
    EXPECT_FALSE(SUCCEEDED(form->RemoteSetup1->GetCam(0, "prerec", &prerec))) << prerec;
    EXPECT_EQ(CamOf(*form, 0, "week_hour"), "OOO");
    EXPECT_EQ(CamOf(*form, 1, "srate"), "30");
}

TEST_F(RemoteSetup2Page, ThePaintingModeAndTheAreaButtons) {
    Open(Gen::kTwo, Dvr3("1.40", {"Analog", "Analog"}));
    ASSERT_EQ(form->m_loadState, 4);
    EXPECT_TRUE(Two().IMAGEBTN_Full->Down());
    QTest::mouseClick(Two().LABEL_eventrec, Qt::LeftButton);
    EXPECT_EQ(Two().m_scheduleMode, 1) << "the label does what its button does";
    EXPECT_TRUE(Two().IMAGEBTN_Motion->Down());
    EXPECT_FALSE(Two().IMAGEBTN_Full->Down());
    Click(Two().BUTTON_Setall);
    // Setting the whole area gives a mask of 300 characters, all 'F'; clearing it gives 300 times
    // '0'. The camera's "sensor" attribute holds the same text once the page has been left.
    EXPECT_EQ(Two().TFMOTIONSETUP_Preview->GetMaskText(), std::string(300, 'F'));
    // Leaving the page writes the mask back, and returning shows the page anew, which also resets
    // the painting mode from 1 to 0.
    ClickTab(4);
    ClickTab(0);
    EXPECT_EQ(Two().m_scheduleMode, 0) << "showing the page again paints fully recording";
    EXPECT_EQ(CamOf(*form, 0, "sensor"), std::string(300, 'F'));
    Click(Two().BUTTON_ClearAll);
    ClickTab(4);
    EXPECT_EQ(CamOf(*form, 0, "sensor"), std::string(300, '0'));
}

}  // namespace
