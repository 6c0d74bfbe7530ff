// velmora's e-map viewer in the main window on the offscreen platform, with
// tovik's live streams against simulated DVRs on loopback. The blink timer's
// ticks are driven by the test.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Fleet.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_Map.h"
#include "cmsmain/TFORM_Monitor.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "controls/TImageBtn.h"
#include "libcms/emap/EmapFile.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TShape.h"
#include "platform/AtomicFile.h"
#include "platform/ComBase.h"
#include "support/ModalDialogs.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/typelib/IRemoteMonitorStream.h"

namespace {

namespace fs = std::filesystem;
using cmsmain::EmapMarkLayer;
using velmora::test::WaitFor;

// Spelled out as plain numbers, so the expected colours do not follow a change of the constants in
// emapmarks.
constexpr uint32_t kMarkRed = 0xFF0000;
constexpr uint32_t kMarkTeal = 0x008080;

// Returns a one-coloured picture as encoded JPEG bytes in a string, the form in which WriteEmap
// passes pictures to the map nodes.
std::string Jpeg(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes.toStdString();
}

// A loopback port nothing listens on.
int ClosedPort() {
    // The port field stays 0, so the system picks a free port on bind. As listen is not called and
    // the socket is closed again, a connection to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // An in and out value: it must hold the buffer's size before getsockname, which is needed to
    // learn the port chosen by the system.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Records every box and answers the single-camera window by script.
class Answers final : public velmora::test::ModalDialogs {
public:
    // Boxes are stored as "caption: text", for example "Velmora: Please setup EMAP".
    void OnMessage(const std::string& text, const std::string& caption) override { boxes.push_back(caption + ": " + text); }
    int Answer(QDialog& dialog) override {
        auto* monitor = qobject_cast<TFORM_Monitor*>(&dialog);
        // A dialog of another kind is turned down and not counted, so monitors counts camera
        // windows alone.
        if (!monitor) return QDialog::Rejected;
        ++monitors;
        // Runs while the dialog object still exists, so the script can press its buttons and feed
        // it pictures.
        if (onMonitor) onMonitor(*monitor);
        return QDialog::Accepted;
    }
    std::vector<std::string> boxes;
    int monitors = 0;
    std::function<void(TFORM_Monitor&)> onMonitor;
};

// What the single-camera window did with its snapshot frame.
struct FrameCalls {
    std::string server;
    // -1 and the opposite flags below are starting values that the expected calls must change.
    // Channel 0 is a real camera, so 0 could not show whether SetChannel was called.
    int channel = -1;
    bool started = false, stopped = false, selfPaint = true;
    cmsmain::SnapshotFrame* frame = nullptr;  // while the window lives
};

// Writes each call into a FrameCalls record that must outlive the frame. The constructor publishes
// the frame's address there and the destructor clears it, so a test can reach the frame while its
// window lives.
class FakeFrame final : public cmsmain::SnapshotFrame {
public:
    // The widget is a child of the given parent, which deletes it; this class therefore does not.
    FakeFrame(QWidget* parent, FrameCalls& calls) : widget_(new QWidget(parent)), calls_(calls) { calls_.frame = this; }
    ~FakeFrame() override { calls_.frame = nullptr; }
    QWidget* Widget() override { return widget_; }
    void SetServer(const std::string& host, int port, const std::string& user, const std::string& password) override {
        calls_.server = host + ":" + std::to_string(port) + " " + user + "/" + password;
    }
    void SetChannel(int camera) override { calls_.channel = camera; }
    // The assignment's value is the result, so the start is recorded and reported as successful in
    // one step.
    bool Start() override { return calls_.started = true; }
    void Stop() override { calls_.stopped = true; }
    void SetSelfPaint(bool on) override { calls_.selfPaint = on; }

private:
    QWidget* widget_;
    FrameCalls& calls_;
};

// Icon k of the pool as the test reads it.
struct IconState {
    bool mark = false;
    char letter = 0;
    uint32_t frame = cmsmain::emapmarks::kNoFrame;
    std::string label;
    QColor labelColour;
};

// Sets up three simulated DVRs, a configuration with four entries and an e-map file. Open() then
// creates the main window and viewer, Post() changes a simulated DVR, WaitFor on Status() lets the
// change arrive, and a call of TIMER_AlarmTimer shows it. Icon() and Press() find icons by node
// UUID, so most checks do not depend on pool positions.
class EmapViewer : public ::testing::Test {
protected:
    void SetUp() override {
        cmsmain::RegisterAlarmServer();
        // The global points at a member of the fixture, so TearDown must clear it before the
        // member goes.
        FORM_Wait = &wait;
        dvrsim::FleetConfig fleetConfig;
        // The port is not fixed here; Post() asks the running fleet for it.
        fleetConfig.adminPort = 0;
        for (const char* name : {"Lobby", "Gate", "Held"}) {
            dvrsim::DvrConfig dvr;
            dvr.state.name = name;
            dvr.state.channels = 4;
            dvr.state.dido = {{4, 4}};
            fleetConfig.dvrs.push_back(dvr);
        }
        std::string error;
        ASSERT_TRUE(fleet.Start(fleetConfig, &error)) << error;
        // The third simulated DVR keeps its answer to the hello request back until Release(),
        // which holds that stream in the connecting state for the whole test.
        dvrsim::Fault hold;
        hold.pathPrefix = "/qaxil/crm/hello";
        hold.hold = true;
        fleet.Dvrs()[2]->AddFault(hold);

        // Configuration and fleet are numbered differently. Entry 2 is the closed port and has no
        // simulated DVR, so "Held" is entry 3 here but number 2 in the fleet. State() and Status()
        // take the first number, Post() the second.
        const char* names[] = {"Lobby", "Gate", "Refusing", "Held"};
        const char* uuids[] = {"{DVR-LOBBY}", "{DVR-GATE}", "{DVR-REFUSING}", "{DVR-HELD}"};
        const int ports[] = {fleet.Dvrs()[0]->Port(), fleet.Dvrs()[1]->Port(), ClosedPort(), fleet.Dvrs()[2]->Port()};
        for (int i = 0; i < 4; ++i) {
            DVR_CONFIG& d = config->DVR[static_cast<std::size_t>(i)];
            d.NAME = names[i];
            d.IP = "127.0.0.1";
            d.PORT = ports[i];
            d.USER_NAME = "admin";
            d.USER_PASSWD = "admin";
            d.ENABLED = 1;
            d.CAM_COUNT = 4;
            d.DI_COUNT = 4;
            d.DO_COUNT = 4;
            d.UUID = uuids[i];
            for (int c = 0; c < 4; ++c) d.ALIAS_NAME[static_cast<std::size_t>(c)] = std::string(names[i]) + " cam" + std::to_string(c + 1);
        }
        // The second camera's switch is off. The same motion word is later sent to cameras 0 and
        // 1, and this switch makes the difference between a mark and a clean icon.
        config->DVR[0].MOTION_ALARM = {1, 0, 1, 1};
        config->DVR[2].MOTION_ALARM = {1, 1, 1, 1};
        config->DVR[3].MOTION_ALARM = {1, 1, 1, 1};
        config->DVR_COUNT = 4;
        // The profile folder has to exist before WriteEmap saves the file into it.
        fs::create_directories(root / profile);
        WriteEmap();
    }
    void TearDown() override {
        // The window goes first, while the configuration, clocks and fleet it was given still
        // exist. If it is already gone, the QPointer is null and the delete does nothing.
        delete window.data();
        // Objects marked with deleteLater are removed now, while FORM_Wait and the monitor
        // services are still set.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FORM_Wait = nullptr;
        cmsmain::SetMonitorServices({});
        // The held request is let go before the fleet stops, so no request is left waiting for its
        // answer.
        fleet.Dvrs()[2]->Release();
        fleet.Stop();
    }

    // Ground (small): the cameras of Lobby (motion on, switch off, of an
    // unknown DVR, disabled), input 1 and output 1 of Lobby, a camera of the
    // refusing and of the held DVR, a link to Yard, a link to a deleted map
    // and the sub-map Cellar. Yard (large): one camera of Gate.
    void WriteEmap() {
        CEmapGraph g("Head Office", "{ROOT}");
        const std::string small = Jpeg(200, 100, Qt::darkGreen);
        const std::string large = Jpeg(2000, 1500, Qt::darkBlue);
        // This picture fits into the view and gets centred, while the Yard picture is larger than
        // the view and makes it scroll.
        auto* ground = new CEmapNodeMap("Ground", "{GROUND}", "{P1}", small.data(), int(small.size()), 0);
        auto* yard = new CEmapNodeMap("Yard", "{YARD}", "{P2}", large.data(), int(large.size()), 0);
        g.AddNode(g.Root(), ground);
        g.AddNode(g.Root(), yard);
        // The pool hands out icons in the order of these calls: {C0} is icon 0, {C-GONE} icon 2,
        // {I0} icon 4, {L1} icon 8 and {L2} icon 9. Tests use these numbers, so a node added in
        // between would shift them.
        g.AddNode(ground, new CEmapNodeCam(0, 10, 10, "{DVR-LOBBY}", "Motion cam", "{C0}", "123", 2, 0));
        g.AddNode(ground, new CEmapNodeCam(1, 40, 10, "{DVR-LOBBY}", "Switch off", "{C1}", "123", 3, 0));
        g.AddNode(ground, new CEmapNodeCam(0, 70, 10, "{DVR-GONE}", "Orphan", "{C-GONE}", "123", 1, 1));
        g.AddNode(ground, new CEmapNodeCam(2, 100, 10, "{DVR-LOBBY}", "Disabled", "{C2}", "123", 4, 0));
        // Contact numbers start at 0 in the file and at 1 in the tool tip, so this one reads "DI:
        // 1".
        g.AddNode(ground, new CEmapNodeDI(0, 10, 50, "{DVR-LOBBY}", "DI1", "{I0}", "123", 0));
        g.AddNode(ground, new CEmapNodeDO(0, 40, 50, "{DVR-LOBBY}", "DO1", "{O0}", "123", 0));
        g.AddNode(ground, new CEmapNodeCam(0, 70, 50, "{DVR-REFUSING}", "Refused", "{CR}", "123", 5, 0));
        g.AddNode(ground, new CEmapNodeCam(0, 100, 50, "{DVR-HELD}", "Held", "{CH}", "123", 6, 0));
        g.AddNode(ground, new CEmapNodeLink("{YARD}", 0, 150, 20, "", "To yard", "{L1}", "123", 0));
        g.AddNode(ground, new CEmapNodeLink("{DELETED}", 0, 150, 60, "", "Nowhere", "{L2}", "123", 0));
        // A map inside a map appears in the tree but takes no icon, which leaves icon 10 parked.
        g.AddNode(ground, new CEmapNodeMap("Cellar", "{CELLAR}", "{P3}", small.data(), int(small.size()), 0));
        g.AddNode(yard, new CEmapNodeCam(1, 500, 400, "{DVR-GATE}", "Yard cam", "{CY}", "123", 7, 0));
        ASSERT_TRUE(SaveEmapFile(root / profile / "emap.xml", g));
    }

    cmsmain::MainWindowServices Services() {
        cmsmain::MainWindowServices s;
        s.clock = &clock;
        s.displays = [] { return std::vector<cmsmain::DisplaySource>{{0, 0, 1280, 1024}}; };
        // Each stream waits on a clock of its own: its waits between
        // attempts pass at once without moving another stream's limits, and
        // a refused connection is never tried again.
        s.streams = [this](IRemoteMonitorStream** out) {
            // The vector owns the clocks through pointers, so a clock keeps its address when the
            // vector grows. The stream holds on to that clock, which is why the clocks live in the
            // fixture.
            streamClocks.push_back(std::make_unique<platform::ManualClock>());
            // detach() hands the reference over to the caller; without it the stream would be
            // released at the end of this function.
            auto stream = platform::MakeComObject<RemoteMonitorStream>(*streamClocks.back());
            if (!stream) return E_FAIL;
            *out = stream.detach();
            return S_OK;
        };
        // Does nothing, so a request to leave the program cannot end the test run.
        s.exitProgram = [] {};
        return s;
    }

    // A device without a stream reads as stopped. An index outside the device list throws, since
    // the list is read with at().
    STREAM_STATE State(int dvr) {
        STREAM_STATE s = STREAM_STATE_STOP;
        CDvrDevice* d = window->m_DvrDevices.at(static_cast<std::size_t>(dvr));
        if (d->stream) d->stream->get_StreamState(&s);
        return s;
    }
    // Unlike State(), this needs a stream to be there. The tests ask it about entry 0 after Open()
    // has seen that device ready.
    DEVICE_STATUS Status(int dvr) {
        DEVICE_STATUS s{};
        window->m_DvrDevices.at(static_cast<std::size_t>(dvr))->stream->DeviceStatusGet(&s);
        return s;
    }

    // Opens the profile's main window, waits for the devices and opens the
    // viewer.
    TFORM_Map* Open() {
        window = new TFORM_Main(nullptr, root, 1, profile, 1, config.get(), Services());
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(window->m_DvrDevices.size(), 4u);
        EXPECT_TRUE(WaitFor([&] { return State(0) == STREAM_STATE_READY && State(1) == STREAM_STATE_READY; }));
        // The refused stream must have left the connecting state, or its icon would show C and not
        // the expected X.
        EXPECT_TRUE(WaitFor([&] { return State(2) != STREAM_STATE_CONNECTING && State(2) != STREAM_STATE_READY; }));
        // Once the request is waiting inside the simulated DVR, the connecting state checked next
        // is a lasting one and not a passing moment.
        EXPECT_TRUE(WaitFor([&] { return fleet.Dvrs()[2]->Waiting() > 0; }));
        EXPECT_EQ(State(3), STREAM_STATE_CONNECTING);
        EXPECT_TRUE(window->OpenEmapViewer());
        return window->EmapViewer();
    }

    // Changes the live state of a simulated DVR over its admin interface. Success means that the
    // server accepted the change, not that the stream has reported it, so callers wait on Status()
    // before the next tick.
    void Post(int dvr, const std::string& action, const std::string& json) {
        httplib::Client admin("127.0.0.1", fleet.AdminPort());
        auto r = admin.Post("/dvrs/" + std::to_string(dvr) + "/live/" + action, json, "application/json");
        // Checked before the status is read, because a request that got no answer has no response
        // to look into. A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status / 100, 2) << r->body;
    }

    // The pool icon of a node.
    int IconOf(TFORM_Map* v, const char* uuid) {
        // Parked icons have no node and are passed over. The result is -1 for a node of another
        // map or one beyond the pool.
        for (int k = 0; k < TFORM_Map::kPoolSize; ++k) {
            const CEmapNode* n = v->m_IMAGE_MapIcons[static_cast<std::size_t>(k)]->tag.node;
            if (n && n->NodeUuid() == uuid) return k;
        }
        return -1;
    }
    IconState Icon(TFORM_Map* v, const char* uuid) {
        const int k = IconOf(v, uuid);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The missing
        // icon is reported and a clean state goes back.
        EXPECT_GE(k, 0) << uuid;
        if (k < 0) return {};
        const EmapMarkLayer::Mark& m = v->Marks->At(k);
        QLabel* label = v->m_LABEL_MapIcons[static_cast<std::size_t>(k)];
        // The mark layer keeps its own copy of the icon's rectangle; the check would catch marks
        // left at old positions after the icons moved.
        EXPECT_TRUE(!m.shown || m.icon == v->m_IMAGE_MapIcons[static_cast<std::size_t>(k)]->geometry())
            << "a mark lies on its own icon";
        return {m.shown, m.letter, m.frame, label->text().toStdString(),
                label->palette().color(QPalette::WindowText)};
    }
    void Press(TFORM_Map* v, const char* uuid) {
        const int k = IconOf(v, uuid);
        ASSERT_GE(k, 0) << uuid;
        // The point 3, 3 lies inside the smallest icon checked here, which is 15 by 16 pixels.
        QTest::mousePress(v->m_IMAGE_MapIcons[static_cast<std::size_t>(k)], Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(v->m_IMAGE_MapIcons[static_cast<std::size_t>(k)], Qt::LeftButton, {}, QPoint(3, 3));
        // A camera's window opens from a call the press posted.
        QApplication::processEvents();
    }

    Answers dialogs;
    TFORM_Wait wait;
    platform::ManualClock clock;
    // Outlives the window, since TearDown deletes the window before the members are destroyed.
    std::vector<std::unique_ptr<platform::ManualClock>> streamClocks;
    dvrsim::Fleet fleet;
    fs::path root = velmora::test::MakeTempDir("root");
    std::string profile = "Head Office";
    std::unique_ptr<CMS_CONFIG> config = std::make_unique<CMS_CONFIG>();
    // Turns null when the window is deleted elsewhere, so TearDown cannot delete it twice.
    QPointer<TFORM_Main> window;
};

// Turns the tree into lines that can be compared at once. A child gets two spaces whatever its
// depth, and " +" marks an entry that has children and is expanded: the closed Yard reads "Yard",
// the open Ground "Ground +".
std::vector<std::string> Entries(QTreeWidget* tree) {
    std::vector<std::string> out;
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(tree)) {
        out.push_back(std::string(item->parent() ? "  " : "") + item->text(0).toStdString() +
                      (item->childCount() && item->isExpanded() ? " +" : ""));
    }
    return out;
}

}  // namespace

TEST_F(EmapViewer, OpensDockedOverTheVideoWithTheMapsAtTheTopAndTheFirstShownCentred) {
    TFORM_Map* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->PANEL_Main->parentWidget(), window.data()) << "the panel is docked, the form never shown";
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->PANEL_Main->geometry(), QRect(10, 10, window->width() - 232, window->height() - 173));
    // The video shrinks to two thirds of the area that the panel now takes: 464 is 2 * 232 and 346
    // is 2 * 173. Closing the viewer gives it the full area back.
    EXPECT_EQ(window->VCL_MonitorWidget->geometry(),
              QRect(10, 10, (2 * window->width() - 464) / 3, (2 * window->height() - 346) / 3));
    EXPECT_FALSE(v->IMAGEBTN_Close->isVisible());

    EXPECT_EQ(Entries(v->TREEVIEW_Map),
              (std::vector<std::string>{"Ground +", "  Motion cam", "  Switch off", "  Orphan", "  Disabled", "  DI1",
                                        "  DO1", "  Refused", "  Held", "  Cellar", "Yard", "  Yard cam"}))
        << "no root entry, no links; the first map expanded";
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Ground");

    // Taken from the live viewport, so the expected centre does not depend on the width of the
    // tree or the frame.
    const QSize view = v->SCROLLBOX_Map->viewport()->size();
    EXPECT_EQ(v->IMAGE_Map->size(), QSize(200, 100));
    EXPECT_EQ(v->IMAGE_Map->pos(), QPoint((view.width() - 200) / 2, (view.height() - 100) / 2));
    EXPECT_EQ(v->m_IMAGE_MapIcons[0]->pos(), v->IMAGE_Map->pos() + QPoint(10, 10));
    EXPECT_EQ(v->m_IMAGE_MapIcons[0]->size(), QSize(26, 26));
    // Channel 0 carries the alias "Lobby cam1" from SetUp; the tool tip uses the configured alias
    // and not the node's name "Motion cam".
    EXPECT_EQ(v->m_IMAGE_MapIcons[0]->toolTip(), "DVR: Lobby    CAMERA: Lobby cam1");
    EXPECT_EQ(v->m_IMAGE_MapIcons[2]->toolTip(), "DVR could not be found");
    EXPECT_EQ(v->m_IMAGE_MapIcons[4]->toolTip(), "DVR: Lobby   DI: 1");
    EXPECT_EQ(v->m_IMAGE_MapIcons[4]->size(), QSize(15, 16));
    EXPECT_EQ(v->m_IMAGE_MapIcons[8]->toolTip(), "To yard Link to MAP ->Yard");
    EXPECT_EQ(v->m_IMAGE_MapIcons[9]->toolTip(), "Nowhere Link to MAP ->[Not Set]");
    EXPECT_EQ(v->m_IMAGE_MapIcons[10]->pos(), QPoint(-3000, -3000)) << "the sub-map takes no icon";

    // A camera chosen in the tree is framed; its map parks the frame again.
    v->TREEVIEW_Map->setCurrentItem(v->TREEVIEW_Map->topLevelItem(0)->child(1));
    // The selection frame reaches two pixels past the icon on each side, so a 26 by 26 icon gets a
    // frame of 30 by 30.
    EXPECT_EQ(v->SHAPE_Main->geometry(), v->m_IMAGE_MapIcons[1]->geometry().adjusted(-2, -2, 2, 2));
    EXPECT_EQ(v->SHAPE_Main->toolTip(), "DVR: Lobby    CAMERA: Lobby cam2");
    v->TREEVIEW_Map->setCurrentItem(v->TREEVIEW_Map->topLevelItem(0));
    EXPECT_EQ(v->SHAPE_Main->pos(), QPoint(-3000, -3000));

    // The large map starts 20 pixels in and the view scrolls.
    v->TREEVIEW_Map->setCurrentItem(v->TREEVIEW_Map->topLevelItem(1));
    EXPECT_EQ(v->IMAGE_Map->pos(), QPoint(20, 20));
    // The picture's 2000 by 1500 pixels plus a margin of 20 on both sides give 2040 by 1540.
    EXPECT_EQ(v->MapContent->size(), QSize(2040, 1540));
    EXPECT_GT(v->SCROLLBOX_Map->horizontalScrollBar()->maximum(), 0);
    // The camera's position in the file is 500, 400 and the picture starts at 20, 20. Icon 0 has
    // been reused for the new map's first node.
    EXPECT_EQ(v->m_IMAGE_MapIcons[0]->pos(), QPoint(520, 420));
}

TEST_F(EmapViewer, MarksBlinkTheLiveStatesOfTheDevicesAtEachTick) {
    TFORM_Map* v = Open();
    ASSERT_NE(v, nullptr);
    // The words are decimal because JSON has no hex numbers: 48 is 0x30, motion, and 65536 is 1 <<
    // 16, the bit of input 0.
    Post(0, "status", R"({"camera": 0, "word": 48})");
    Post(0, "status", R"({"camera": 1, "word": 48})");
    Post(0, "status", R"({"camera": 2, "word": 0})");
    Post(0, "dido", R"({"word": 65536})");
    // The changes travel over the live stream in their own time. A tick before they have all
    // arrived would draw marks from old words.
    ASSERT_TRUE(WaitFor([&] {
        const DEVICE_STATUS s = Status(0);
        return s.ChannelStatus[0] == 48 && s.ChannelStatus[1] == 48 && s.ChannelStatus[2] == 0 && s.Dido == 65536;
    }));

    v->TIMER_AlarmTimer();
    IconState motion = Icon(v, "{C0}");
    EXPECT_TRUE(motion.mark);
    EXPECT_EQ(motion.letter, 'E');
    EXPECT_EQ(motion.frame, kMarkRed);
    EXPECT_EQ(motion.label, "Motion");
    EXPECT_EQ(motion.labelColour, QColor(Qt::red));
    // Both pointers stay good over the following ticks, since a tick changes the marks and does
    // not reassign the icons.
    const QLabel* label = v->m_LABEL_MapIcons[static_cast<std::size_t>(IconOf(v, "{C0}"))];
    const QWidget* icon = v->m_IMAGE_MapIcons[static_cast<std::size_t>(IconOf(v, "{C0}"))];
    // The label starts five pixels left of the icon and five below its lower edge.
    EXPECT_EQ(label->pos(), QPoint(icon->x() - 5, icon->y() + icon->height() + 5));

    EXPECT_FALSE(Icon(v, "{C1}").mark) << "the motion switch is off";
    EXPECT_EQ(Icon(v, "{C1}").label, "");
    const IconState disabled = Icon(v, "{C2}");
    EXPECT_EQ(disabled.letter, 'X');
    EXPECT_EQ(disabled.label, "Disable");
    EXPECT_EQ(disabled.labelColour, QColor(0, 128, 128));
    EXPECT_EQ(disabled.frame, cmsmain::emapmarks::kNoFrame);
    const IconState input = Icon(v, "{I0}");
    EXPECT_TRUE(input.mark);
    EXPECT_EQ(input.letter, 0) << "an input shows only a frame";
    EXPECT_EQ(input.frame, kMarkRed);
    EXPECT_EQ(input.label, "");
    // The word 65536 has just the input's bit set, so bit 0, which stands for output 0, is clear.
    EXPECT_FALSE(Icon(v, "{O0}").mark) << "output 1 is off";
    EXPECT_EQ(Icon(v, "{CR}").letter, 'X') << "a DVR refusing connections";
    EXPECT_EQ(Icon(v, "{CR}").frame, kMarkRed);
    EXPECT_EQ(Icon(v, "{CH}").letter, 'C') << "a DVR holding its hello";
    EXPECT_FALSE(Icon(v, "{C-GONE}").mark) << "a device of an unknown DVR";

    // The next tick blinks teal; the shown pixels follow.
    v->TIMER_AlarmTimer();
    motion = Icon(v, "{C0}");
    EXPECT_EQ(motion.frame, kMarkTeal);
    EXPECT_EQ(motion.labelColour, QColor(0, 128, 128));
    EXPECT_EQ(Icon(v, "{I0}").frame, kMarkTeal);
    const QImage shot = v->Marks->grab().toImage();
    // One pixel in from the left edge and about halfway down lies on the left line of the frame,
    // so this reads the painted colour and not just the stored one.
    EXPECT_EQ(QColor(shot.pixel(icon->x() + 1, icon->y() + 12)), QColor(0, 128, 128));

    // The motion ends: the next tick leaves the icon clean.
    Post(0, "status", R"({"camera": 0, "word": 16})");
    // 16 is 0x10, an enabled camera without an event.
    ASSERT_TRUE(WaitFor([&] { return Status(0).ChannelStatus[0] == 16; }));
    v->TIMER_AlarmTimer();
    EXPECT_FALSE(Icon(v, "{C0}").mark);
    EXPECT_EQ(Icon(v, "{C0}").label, "");
    // The stored flag must fall back to 0 as well, because the next tick uses it to tell an icon
    // that was marked from one that was not.
    EXPECT_EQ(v->m_IMAGE_MapIcons[static_cast<std::size_t>(IconOf(v, "{C0}"))]->tag.marked, 0);
}

TEST_F(EmapViewer, PressesSelectFollowLinksAndOpenTheCameraWindow) {
    TFORM_Map* v = Open();
    ASSERT_NE(v, nullptr);
    std::vector<FrameCalls> frames;
    // Each FakeFrame keeps a reference to its entry. Without the reserved room a later
    // emplace_back could move the entries and leave that reference dangling.
    frames.reserve(8);
    std::vector<QSize> saved;
    // These services are global and refer to locals of this test, so TearDown puts empty ones
    // back.
    cmsmain::SetMonitorServices(
        {[&](QWidget* parent) -> std::unique_ptr<cmsmain::SnapshotFrame> {
             frames.emplace_back();
             return std::make_unique<FakeFrame>(parent, frames.back());
         },
         [&](QWidget*, const QImage& picture, int) { saved.push_back(picture.size()); }});
    bool waitedFirst = false, waitGone = false;
    // The order matters: the wait box is looked at before the first picture arrives, because the
    // picture removes it, and saving needs a picture to be there. The last click closes the
    // window.
    dialogs.onMonitor = [&](TFORM_Monitor& m) {
        m.show();
        waitedFirst = m.WaitBox() && m.WaitBox()->isVisible();
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        // Plays the part of the device: the picture goes straight into the frame's callback, so no
        // real snapshot is fetched.
        frames.back().frame->OnReceiveImage(picture);
        waitGone = m.WaitBox() == nullptr;
        m.IMAGEBTN_SaveImage->OnClick(m.IMAGEBTN_SaveImage);
        m.IMAGEBTN_Close->OnClick(m.IMAGEBTN_Close);
    };

    Press(v, "{C0}");
    EXPECT_EQ(dialogs.monitors, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].server, "127.0.0.1:" + std::to_string(config->DVR[0].PORT) + " admin/admin");
    EXPECT_EQ(frames[0].channel, 0);
    EXPECT_TRUE(frames[0].started);
    EXPECT_FALSE(frames[0].selfPaint);
    EXPECT_TRUE(frames[0].stopped) << "Exit stops the frame";
    EXPECT_TRUE(waitedFirst);
    EXPECT_TRUE(waitGone);
    // The received picture was 320 by 240, so it is saved at a size of 640 by 480 and not as it
    // came.
    EXPECT_EQ(saved, std::vector<QSize>{QSize(640, 480)});
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Motion cam") << "the press selected the camera";
    Press(v, "{C0}");
    EXPECT_EQ(dialogs.monitors, 2) << "every press opens the window";

    Press(v, "{C-GONE}");
    EXPECT_EQ(dialogs.monitors, 2) << "a camera of no DVR opens nothing";
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Orphan");

    // A disabled camera ignores presses once a tick has seen it.
    Post(0, "status", R"({"camera": 2, "word": 0})");
    // The tick has to see the new word, because it is the tick that makes the icon ignore presses.
    // A press before it would still open the window.
    ASSERT_TRUE(WaitFor([&] { return Status(0).ChannelStatus[2] == 0; }));
    v->TIMER_AlarmTimer();
    Press(v, "{C2}");
    EXPECT_EQ(dialogs.monitors, 2);
    // The ignored press does not move the selection either, so the tree stays on the camera
    // pressed before.
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Orphan");

    // A link follows on the second press; one to a deleted map never does.
    Press(v, "{L2}");
    EXPECT_EQ(v->SHAPE_Main->toolTip(), "Nowhere Link to MAP ->[Not Set]");
    Press(v, "{L2}");
    // Links have no entry in the tree, so pressing one moves the frame and leaves the current
    // entry alone.
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Orphan");
    // The other link was selected until now, so this counts as a first press again.
    Press(v, "{L1}");
    EXPECT_EQ(v->SHAPE_Main->toolTip(), "To yard Link to MAP ->Yard");
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Orphan") << "the first press only selects";
    Press(v, "{L1}");
    EXPECT_EQ(v->TREEVIEW_Map->currentItem()->text(0), "Yard");
    // Following the link also reloads the pool: icon 0 now holds the camera of Yard.
    EXPECT_EQ(v->m_IMAGE_MapIcons[0]->tag.node->NodeUuid(), "{CY}");
    EXPECT_EQ(dialogs.monitors, 2) << "following a link opens no camera";
}

TEST_F(EmapViewer, ClosingKeepsTheSelectionForTheNextOpeningAndAProfileWithoutMapsGetsNoViewer) {
    TFORM_Map* v = Open();
    ASSERT_NE(v, nullptr);
    // Child 3 of Ground is the "Disabled" camera, an entry that a new viewer would not choose by
    // default.
    v->TREEVIEW_Map->setCurrentItem(v->TREEVIEW_Map->topLevelItem(0)->child(3));
    // Watches the panel. It was docked into the main window, so it would stay behind if closing
    // deleted the form alone.
    QPointer<QWidget> panel = v->PANEL_Main;
    window->CloseEmapViewer();
    EXPECT_EQ(window->EmapViewer(), nullptr);
    EXPECT_TRUE(panel.isNull()) << "the panel went with the viewer";
    EXPECT_EQ(window->VCL_MonitorWidget->geometry(), QRect(10, 10, window->width() - 232, window->height() - 173));

    ASSERT_TRUE(window->OpenEmapViewer());
    EXPECT_EQ(window->EmapViewer()->TREEVIEW_Map->currentItem()->text(0), "Disabled");
    // Stretching covers the whole window, and only then is the viewer's own close button visible.
    // Pressing that button goes back to the docked size and does not close the viewer.
    EXPECT_TRUE(window->StretchEmapViewer());
    EXPECT_EQ(window->EmapViewer()->PANEL_Main->geometry(), window->rect());
    EXPECT_TRUE(window->EmapViewer()->IMAGEBTN_Close->isVisible());
    window->EmapViewer()->IMAGEBTN_CloseClick();
    EXPECT_EQ(window->EmapViewer()->PANEL_Main->geometry(),
              QRect(10, 10, window->width() - 232, window->height() - 173));
    EXPECT_FALSE(window->EmapViewer()->IMAGEBTN_Close->isVisible());
    window->CloseEmapViewer();

    // A graph with nothing but its root is a valid file without maps. The user is asked to set one
    // up, and no viewer is created.
    CEmapGraph empty("Head Office", "{ROOT}");
    ASSERT_TRUE(SaveEmapFile(root / profile / "emap.xml", empty));
    EXPECT_FALSE(window->OpenEmapViewer());
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Velmora: Please setup EMAP"});
    fs::remove(root / profile / "emap.xml");
    EXPECT_FALSE(window->OpenEmapViewer());
    EXPECT_EQ(window->EmapViewer(), nullptr);

    // A file that is there but cannot be used is named, and left alone.
    const fs::path file = root / profile / "emap.xml";
    dialogs.boxes.clear();
    // The link leads to a path this test does not create, so opening it fails although the name
    // exists in the folder. That must be told apart from a missing file.
    fs::create_symlink(root / "share" / "emap.xml", file);
    EXPECT_FALSE(window->OpenEmapViewer());
    // Removes the link itself, so the damaged file written next is an ordinary file.
    fs::remove(file);
    ASSERT_TRUE(platform::WriteFileAtomic(file, "<EMAP NAME=\"x\""));
    EXPECT_FALSE(window->OpenEmapViewer());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // rfind with position 0 tests how the text begins. The reason in brackets is left open, as its
    // wording is not part of this check.
    EXPECT_EQ(dialogs.boxes[0].rfind("Velmora: The e-map of this profile cannot be read: " + file.string() + " (", 0),
              0u)
        << dialogs.boxes[0];
    EXPECT_EQ(dialogs.boxes[1].rfind("Velmora: The e-map of this profile is damaged: " + file.string() + " (", 0), 0u)
        << dialogs.boxes[1];
    // The damaged text must still be there byte for byte, so a failed opening has neither repaired
    // nor replaced the file.
    EXPECT_EQ(platform::ReadFileBytes(file), "<EMAP NAME=\"x\"");
    EXPECT_EQ(window->EmapViewer(), nullptr);
}
