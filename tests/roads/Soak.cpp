// velmora under a long operator's load, for scripts/soak.sh (never ctest):
// four simulated DVRs of 16 cameras at 352x240 and 10 frames a second on
// addresses of their own, velmora on a profile of them with the monitor
// window on the second monitor (monitor window in automatic
// events-to-zoom), driven through X for VELMORA_SOAK_MINUTES minutes. Every
// two seconds the main window goes to the next split layout (by its button); in each minute
// a window is enlarged and back, a tour runs, motion calls cameras up on the
// monitor window, a view is saved and applied, the DVR setup's alias editor
// gets "/" and ":", and one DVR drops and comes back. At each minute it
// writes the resident memory and whether every window that shows a camera
// moved; at the end velmora quits through its own button and question.
// What it found goes to VELMORA_SOAK_REPORT, one "key value..." a line.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "DvrServer.h"
#include "LiveHub.h"
#include "cmsmain/RegistryConfig.h"
#include "platform/RegistryKey.h"
#include "roads/support/Road.h"
#include "support/TempHome.h"

namespace {

using roads::Control;
using roads::Find;
using namespace std::chrono_literals;

constexpr int kDvrs = 4;
constexpr int kCameras = 16;
constexpr uint32_t kMotionWord = 0x30;
// The main window's split buttons, 4 windows to 64; the seventh is the 16.
const char* const kSplitButtons[] = {"IMAGEBTN_1", "IMAGEBTN_2", "IMAGEBTN_3", "IMAGEBTN_4", "IMAGEBTN_5",
                                     "IMAGEBTN_6", "IMAGEBTN_7", "IMAGEBTN_8", "IMAGEBTN_9", "IMAGEBTN_10"};
constexpr const char* kSixteenButton = "IMAGEBTN_7";
constexpr const char* kSixtyFourButton = "IMAGEBTN_10";

int SoakMinutes() {
    bool ok = false;
    const int m = qEnvironmentVariableIntValue("VELMORA_SOAK_MINUTES", &ok);
    return ok && m > 0 ? m : 30;
}

long ResidentKiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Resident memory over a while, lowest and highest. velmora hands freed
// pages back every 10 s (the address sanitizer's build its quarantine too),
// so between two returns the resident size also counts what was freed
// since: a few MB in the plain build, up to 230 MB in the address
// sanitizer's. The lowest reading over a little more than one return is
// what velmora keeps: a leak raises it, a busy moment does not.
struct Resident {
    long kept = -1;
    long high = -1;
};

Resident ResidentOver(qint64 pid, std::chrono::seconds span = std::chrono::seconds(12)) {
    Resident r;
    for (auto s = std::chrono::seconds(0); s <= span; s += std::chrono::seconds(1)) {
        const long now = ResidentKiB(pid);
        if (now < 0) break;
        r.kept = r.kept < 0 ? now : std::min(r.kept, now);
        r.high = std::max(r.high, now);
        if (s < span) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return r;
}

// The report, written as it goes so a soak that is stopped still tells.
class Report {
public:
    // The first report of the run starts the file; the tests after it add
    // to it.
    Report() : file_(qEnvironmentVariable("VELMORA_SOAK_REPORT", "soak-report.txt")) {
        static bool started = false;
        file_.open(QIODevice::WriteOnly | (started ? QIODevice::Append : QIODevice::Truncate) | QIODevice::Text);
        started = true;
    }
    void Line(const QString& line) {
        QTextStream(&file_) << line << '\n';
        file_.flush();
        std::printf("soak: %s\n", qPrintable(line));
        std::fflush(stdout);
    }

private:
    QFile file_;
};

// One simulated DVR that can drop off the network and come back on the
// same address and port.
class SoakDvr {
public:
    SoakDvr(int index) : address_("127.0.0." + std::to_string(index + 1)) {
        state_.name = "Site " + std::to_string(index + 1);
        state_.channels = kCameras;
        state_.live.videoWidth = 352;
        state_.live.videoHeight = 240;
        state_.live.frameRate = 10;
        Start(0);
    }
    void Drop() {
        if (server_) server_->Stop();
        server_.reset();
    }
    bool Back() { return Start(port_); }
    dvrsim::DvrServer* server() { return server_.get(); }
    int port() const { return port_; }
    const std::string& address() const { return address_; }
    const std::string& name() const { return state_.name; }

private:
    bool Start(int port) {
        server_ = std::make_unique<dvrsim::DvrServer>(state_, port, address_);
        if (!server_->Start()) {
            server_.reset();
            return false;
        }
        port_ = server_->Port();
        return true;
    }

    dvrsim::DeviceState state_;
    std::string address_;
    int port_ = 0;
    std::unique_ptr<dvrsim::DvrServer> server_;
};

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
        twoMonitors = roads::HaveTools(true);
        x = std::make_unique<roads::Display>(twoMonitors ? roads::Display::Kind::kTwoMonitors
                                                         : roads::Display::Kind::kOneMonitor);
        ASSERT_TRUE(x->ok()) << "no X server";
        for (int d = 0; d < kDvrs; ++d) {
            dvrs.push_back(std::make_unique<SoakDvr>(d));
            ASSERT_TRUE(dvrs.back()->server()) << "DVR " << d << " did not start";
        }
        ASSERT_TRUE(WriteProfile());
        velmora = std::make_unique<roads::Program>(*x, VELMORA_BIN);
        ASSERT_TRUE(velmora->Started());
        ASSERT_TRUE(velmora->Wait(Find("VCL_Monitor").In("FORM_Main"))) << "the main window opens by auto-login";
        if (twoMonitors) {
            ASSERT_TRUE(velmora->Wait(Find("VCL_Monitor").In("FORM_RemoteMonitor"))) << "the monitor window opens";
        }
        // The profile's default view comes once the DVRs answered: a layout
        // picked before would go with it.
        EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_QuickSelect").In("FORM_Main"),
                                      [](const QString& t) { return t == "Site 1"; }))
            << "the default view is applied";
    }

    // The sample profile's writer with this fleet: the first DVR's cameras
    // in the main window's default view with a tour for each window, the
    // last DVR's on the monitor window in automatic events-to-zoom.
    bool WriteProfile() {
        const QString fleet = QString::fromStdString(velmora::test::MakeTempDir("fleet")) + "/fleet.json";
        {
            std::ostringstream json;
            json << R"({"dvrs": [)";
            for (std::size_t d = 0; d < dvrs.size(); ++d) {
                json << (d ? "," : "") << R"({"name": ")" << dvrs[d]->name() << R"(", "address": ")"
                     << dvrs[d]->address() << R"(", "port": )" << dvrs[d]->port()
                     << R"(, "user": "admin", "password": "admin", "channels": )" << kCameras << "}";
            }
            json << "]}";
            std::ofstream(fleet.toStdString()) << json.str();
        }
        QStringList args = {"--simulator", fleet, "--name", "Soak"};
        args << "--tour";
        if (twoMonitors) args << "--monitor-screen" << "--events-to-zoom";
        if (QProcess::execute(SAMPLE_PROFILE_BIN, args) != 0) return false;
        if (!twoMonitors) return true;
        platform::RegistryKey key;
        if (!key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey)) return false;
        key.WriteString("EnableMultiscreen", "Y");
        return true;
    }

    // Runs `step`, and notes in the report when it did not get through;
    // the soak goes on either way.
    void Step(const char* name, const std::function<bool()>& step) {
        if (!velmora->Running()) return;
        if (step()) {
            ++done[name];
        } else {
            ++failed[name];
            report.Line(QString("step-failed %1 minute %2").arg(name).arg(minute));
            // What was on the screen, for the log (and as a picture when
            // VELMORA_ROAD_PICTURES names a folder), the first time only.
            if (failed[name] == 1) {
                std::printf("%s\n", velmora->Describe().c_str());
                velmora->Picture(QString("step-failed-%1-minute-%2").arg(name).arg(minute));
            }
            // Whatever the step left open goes with Escape.
            velmora->Key("Escape");
        }
    }

    // A layout's windows in parts of the grid's width and height (quarters
    // unless `of` says otherwise): x, y, width, height.
    struct SoakWindowSpan {
        int x, y, w, h;
        int of = 4;
    };
    // The windows of a layout of `n` by `n`.
    static std::vector<SoakWindowSpan> GridWindows(int n) {
        std::vector<SoakWindowSpan> out;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) out.push_back({c, r, 1, 1, n});
        }
        return out;
    }

    // The side of the layout a window shows, by its split button that is
    // down: 0 for the layouts of windows of different sizes.
    int GridSide(const QString& window) {
        static const std::map<QString, int> kSides = {{"IMAGEBTN_1", 2}, {"IMAGEBTN_4", 3}, {"IMAGEBTN_7", 4},
                                                       {"IMAGEBTN_8", 5}, {"IMAGEBTN_9", 6}, {"IMAGEBTN_10", 8}};
        for (const auto& [button, side] : kSides) {
            const std::optional<Control> b = velmora->Get(Find(button).In(window));
            if (b && b->checked == "1") return side;
        }
        return 0;
    }

    // The operator picks a layout of the main window by its button, and
    // clicks again when it did not go down.
    bool MainLayout(const char* button) {
        for (int tries = 0; tries < 3; ++tries) {
            if (!velmora->Click(Find(button).In("FORM_Main"))) return false;
            if (velmora->Wait(Find(button).In("FORM_Main"), [](const Control& c) { return c.checked == "1"; }, 5s)) {
                return true;
            }
        }
        return false;
    }

    // A window shows a camera when much of it has colour: the simulated
    // cameras' pictures are coloured, an empty or stopped window is black
    // and grey.
    static bool ShowsCamera(const QImage& picture) {
        if (picture.isNull()) return false;
        int coloured = 0, all = 0;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) {
                const QColor c = picture.pixelColor(x, y);
                ++all;
                if (c.hsvSaturation() >= 48 && c.value() >= 48) ++coloured;
            }
        }
        return all > 0 && coloured * 5 >= all;
    }

    // The windows of a layout on the screen, inside their frames.
    static std::vector<QRect> Cells(const QRect& g, const std::vector<SoakWindowSpan>& layout) {
        std::vector<QRect> cells;
        for (const SoakWindowSpan& s : layout) {
            const QRect cell(g.x() + g.width() * s.x / s.of, g.y() + g.height() * s.y / s.of,
                             g.width() * s.w / s.of, g.height() * s.h / s.of);
            cells.push_back(cell.adjusted(3, 3, -3, -3));
        }
        return cells;
    }

    // Waits until every window of the layout shows a camera.
    bool AllShowing(const QString& window, const std::vector<SoakWindowSpan>& layout, std::chrono::milliseconds limit) {
        const std::optional<Control> grid = velmora->Get(Find("VCL_Monitor").In(window));
        if (!grid) return false;
        const std::vector<QRect> cells = Cells(grid->rect, layout);
        return roads::WaitFor(
            [&] { return std::all_of(cells.begin(), cells.end(), [&](const QRect& c) { return ShowsCamera(x->Grab(c)); }); },
            limit);
    }

    // Windows that show a camera and whose picture did not change within
    // 20 s (a camera's frame counter and the time drawn over it change
    // every second); the windows that show a camera go to `showing`.
    int StillWindows(const QString& window, const std::vector<SoakWindowSpan>& layout, int* showing) {
        *showing = 0;
        const std::optional<Control> grid = velmora->Get(Find("VCL_Monitor").In(window));
        if (!grid) return -1;
        const std::vector<QRect> cells = Cells(grid->rect, layout);
        std::vector<QImage> before;
        std::vector<bool> moved;
        for (const QRect& c : cells) {
            before.push_back(x->Grab(c));
            const bool camera = ShowsCamera(before.back());
            // A window without a camera has nothing to move.
            moved.push_back(!camera);
            if (camera) ++*showing;
        }
        roads::WaitFor(
            [&] {
                bool all = true;
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    if (!moved[i]) moved[i] = roads::Differ(x->Grab(cells[i]), before[i], 0.0002);
                    all = all && moved[i];
                }
                return all;
            },
            20s);
        return int(std::count(moved.begin(), moved.end(), false));
    }

    void Measure() {
        // The main window's default view: the first DVR's 16 cameras in 16
        // windows; the monitor window's, whichever cameras it called up.
        // A layout just taken connects its cameras one after another (after
        // the DVR setup closed, all of them again), and a slow build (a
        // sanitizer's) takes longer still: the look waits for them all. The
        // chosen view comes back by itself once the DVRs answered again; a
        // look it cut short is made again.
        int mainShowing = 0, monitorShowing = 0, mainSide = 0, mainStill = -1;
        for (int look = 0; look < 3; ++look) {
            MainLayout(kSixteenButton);
            mainSide = GridSide("FORM_Main");
            if (mainSide) AllShowing("FORM_Main", GridWindows(mainSide), 60s);
            mainStill = mainSide ? StillWindows("FORM_Main", GridWindows(mainSide), &mainShowing) : -1;
            if (mainSide != 0 && GridSide("FORM_Main") == mainSide) break;
            std::printf("soak: minute %d: the layout changed during the look\n", minute);
        }
        const int monitorSide = twoMonitors ? GridSide("FORM_RemoteMonitor") : 0;
        const int monitorStill =
            monitorSide ? StillWindows("FORM_RemoteMonitor", GridWindows(monitorSide), &monitorShowing) : 0;
        // Memory is compared minute to minute in the same state: the
        // layout of the look, its cameras playing. Sampled in the middle
        // of a step (a DVR setup just closed, 64 cameras connecting again)
        // it would tell how busy velmora was, not what it keeps.
        const Resident rss = ResidentOver(velmora->Pid());
        rssKiB.push_back(rss.kept);
        // The first DVR's cameras fill the main window's 16 windows.
        const bool mainFull = mainSide == 4 && mainShowing == 16;
        const bool failed = mainStill != 0 || monitorStill != 0 || !mainFull;
        if (failed) ++stillMinutes;
        report.Line(QString("minute %1 rss_kib %2 rss_high_kib %8 main_cameras %3 still_main %4 monitor_side %5 "
                            "monitor_cameras %6 still_monitor %7")
                        .arg(minute)
                        .arg(rss.kept)
                        .arg(mainShowing)
                        .arg(mainStill)
                        .arg(monitorSide)
                        .arg(monitorShowing)
                        .arg(monitorStill)
                        .arg(rss.high));
        if (failed) velmora->Picture(QString("still-minute-%1").arg(minute));
    }

    bool EnlargeAndBack() {
        const std::optional<Control> grid = velmora->Get(Find("VCL_Monitor").In("FORM_Main"));
        if (!grid) return false;
        const QPoint first(grid->rect.x() + grid->rect.width() / 8, grid->rect.y() + grid->rect.height() / 8);
        velmora->DoubleClickAt(first);
        std::this_thread::sleep_for(1500ms);
        velmora->DoubleClickAt(grid->rect.center());
        return true;
    }

    // The tour button offers the tour's layouts in a menu; a press during
    // the tour ends it. A menu left open would take the next clicks of the
    // minute, so it never stays.
    bool Tour() {
        const Find menu = Find("POPUPMENU_Sequence").Part("");
        const Find sixteen = Find("POPUPMENU_Sequence").Part("").Text("16");
        bool begun = false;
        for (int tries = 0; tries < 3 && !begun; ++tries) {
            if (!velmora->Click(Find("IMAGEBTN_Sequencer").In("FORM_Main"))) return Missed("tour", "no tour button");
            begun = velmora->Wait(sixteen, {}, 20s) && velmora->Click(sixteen) && velmora->WaitGone(menu, 20s);
            if (!begun) velmora->Key("Escape");
        }
        if (!begun) return Missed("tour", "no tour menu");
        // A profile without a tour says so in a box, which must not stay
        // over the rest of the minute.
        if (velmora->Wait(Find("").In("QMessageBox"), {}, 5s)) {
            velmora->Key("Return");
            velmora->WaitGone(Find("").In("QMessageBox"), 20s);
            return Missed("tour", "the profile has no tour");
        }
        std::this_thread::sleep_for(8s);
        if (!velmora->Click(Find("IMAGEBTN_Sequencer").In("FORM_Main"))) return Missed("tour", "no tour button to end it");
        if (velmora->Wait(menu, {}, 3s)) {
            velmora->Key("Escape");
            return Missed("tour", "the menu came again: the tour had not begun");
        }
        return true;
    }

    // Motion on two of the last DVR's cameras: the monitor window's
    // events-to-zoom calls them up.
    bool Motion() {
        dvrsim::DvrServer* dvr = dvrs.back()->server();
        if (!dvr) return false;
        const int a = (minute * 2) % 8;
        dvr->Live().SetStatusWord(a, kMotionWord);
        dvr->Live().SetStatusWord(a + 1, kMotionWord);
        std::this_thread::sleep_for(4s);
        dvr->Live().SetStatusWord(a, 0);
        dvr->Live().SetStatusWord(a + 1, 0);
        return true;
    }

    // Why a step did not get through, for the log.
    static bool Missed(const char* step, const char* why) {
        std::printf("soak: %s: %s\n", step, why);
        std::fflush(stdout);
        return false;
    }

    // Saves the layout as a view, then applies the profile's default view
    // from the quick list.
    bool SaveAndApplyView() {
        if (!velmora->ClickFor(Find("Button_Save").In("FORM_Main"), Find("EDIT_Name").In("FORM_QuickTag"))) {
            return Missed("view", "no name field after Save");
        }
        if (!velmora->Click(Find("EDIT_Name").In("FORM_QuickTag"))) return Missed("view", "name field gone");
        velmora->Key("ctrl+a BackSpace");
        const QString name = QString("Soak %1").arg(minute % 5);
        velmora->Type(name);
        if (!velmora->Click(Find("Button1").In("FORM_QuickTag"))) return Missed("view", "no OK button");
        // Saving over a view of the same name asks once the name window has
        // closed, so the question may come after the window is gone.
        const bool saved = roads::WaitFor(
            [&] {
                if (velmora->Get(Find("").In("QMessageBox"))) velmora->Key("Return");
                if (velmora->Get(Find("FORM_QuickTag"))) return false;
                const auto shown = velmora->Get(Find("COMBOBOX_QuickSelect"));
                return shown && shown->text == name;
            },
            20s);
        if (!saved) {
            return Missed("view", velmora->Get(Find("FORM_QuickTag")) ? "the name window stays"
                                                                        : "the saved view is not the one shown");
        }
        if (!velmora->Click(Find("COMBOBOX_QuickSelect"))) return Missed("view", "no view list");
        velmora->Key("Home Return");
        if (!velmora->WaitText(Find("COMBOBOX_QuickSelect"), [&](const QString& t) { return t != name; }, 10s)) {
            return Missed("view", "the first view was not applied");
        }
        return true;
    }

    // The DVR setup's alias editor: "/" and ":" typed into a camera's alias,
    // the box answered, typing on; then Cancel.
    bool AliasEditor() {
        if (!velmora->ClickFor(Find("IMAGEBTN_Setup").In("FORM_Main"), Find("BITBTN_DvrSetup").In("FORM_SetupMenu"))) {
            return Missed("alias", "no setup menu");
        }
        if (!velmora->ClickFor(Find("BITBTN_DvrSetup").In("FORM_SetupMenu"), Find("PAGECONTROL_Setup").In("FORM_Setup"))) {
            return Missed("alias", "no DVR setup");
        }
        int typed = 0;
        const std::optional<Control> tab = velmora->Wait(
            Find("qt_tabwidget_tabbar").In("FORM_Setup").Part(""), [](const Control& c) { return c.text == "&Alias name"; });
        if (!tab) Missed("alias", "no alias tab");
        if (tab) {
            velmora->ClickAt(tab->Centre());
            QString alias;
            bool first = true;
            for (const char* forbidden : {"slash", "colon"}) {
                // The grid fills once the DVR is loaded; an alias is never
                // empty.
                const std::optional<Control> cell =
                    velmora->Wait(Find("STRINGGRID_Camera").Item("1,2"), [](const Control& c) { return !c.text.isEmpty(); }, 30s);
                if (!cell) {
                    Missed("alias", "no alias cell");
                    break;
                }
                if (first) alias = cell->text;
                first = false;
                velmora->DoubleClickAt(cell->Centre());
                if (!velmora->Wait(Find("").In("FORM_Setup"), [](const Control& c) { return c.cls.contains("LineEdit"); }, 10s)) {
                    Missed("alias", "no cell editor");
                    break;
                }
                velmora->Key(QString("End %1").arg(forbidden));
                const bool box = velmora->Wait(Find("").In("QMessageBox"), {}, 10s).has_value();
                if (!box) {
                    Missed("alias", "no box for the forbidden character");
                    break;
                }
                velmora->Key("Return");
                if (!velmora->WaitGone(Find("").In("QMessageBox"), 10s)) {
                    Missed("alias", "the box stays");
                    break;
                }
                velmora->Type("x");
                velmora->Key("Return");
                // The forbidden character is gone and the "x" typed after
                // the box is in: a second box would have taken the "x".
                alias += "x";
                if (!velmora->WaitText(Find("STRINGGRID_Camera").Item("1,2"), [&](const QString& t) { return t == alias; }, 20s)) {
                    const std::optional<Control> now = velmora->Get(Find("STRINGGRID_Camera").Item("1,2"));
                    const std::string why = "the alias is not what was typed: \"" + alias.toStdString() + "\", shown \"" +
                                            (now ? now->text.toStdString() : std::string("no cell")) + "\"";
                    Missed("alias", why.c_str());
                    break;
                }
                ++typed;
            }
        }
        velmora->Click(Find("BUTTON_Cancel").In("FORM_Setup"));
        // Leaving with changes asks whether to quit: yes.
        const bool left = roads::WaitFor(
            [&] {
                if (velmora->Get(Find("").In("QMessageBox"))) velmora->Key("Return");
                return !velmora->Get(Find("FORM_Setup"));
            },
            30s);
        if (!left) Missed("alias", "the DVR setup stays");
        velmora->Click(Find("BITBTN_Close").In("FORM_SetupMenu"));
        if (!velmora->WaitGone(Find("FORM_SetupMenu"), 20s)) return Missed("alias", "the setup menu stays");
        return typed == 2 && left;
    }

    bool Quit() {
        if (!velmora->Click(Find("IMAGEBTN_Close").In("FORM_Main"))) return Missed("quit", "no Quit button");
        return roads::WaitFor(
            [&] {
                if (velmora->Get(Find("").In("QMessageBox"))) velmora->Key("Return");
                return !velmora->Running();
            },
            120s);
    }

    bool twoMonitors = false;
    std::unique_ptr<roads::Display> x;
    std::vector<std::unique_ptr<SoakDvr>> dvrs;
    std::unique_ptr<roads::Program> velmora;
    Report report;
    int minute = 0;
    int stillMinutes = 0;
    std::vector<long> rssKiB;
    std::map<std::string, int> done;
    std::map<std::string, int> failed;
};

TEST_F(Soak, VelmoraRunsTheWholeLoadAndQuits) {
    const int minutes = SoakMinutes();
    report.Line(QString("start minutes %1 monitors %2").arg(minutes).arg(twoMonitors ? 2 : 1));
    QElapsedTimer clock;
    clock.start();
    int split = 0;
    for (minute = 0; minute < minutes && velmora->Running(); ++minute) {
        const qint64 minuteStart = clock.elapsed();
        auto at = [&](int second) { return clock.elapsed() - minuteStart >= second * 1000; };
        auto layouts = [&](int untilSecond) {
            while (!at(untilSecond) && velmora->Running()) {
                MainLayout(kSplitButtons[split++ % 10]);
                std::this_thread::sleep_for(2s);
            }
        };
        SoakDvr& dropping = *dvrs[std::size_t(minute % kDvrs)];
        Step("drop", [&] {
            dropping.Drop();
            return true;
        });
        layouts(6);
        Step("back", [&] { return dropping.Back(); });
        layouts(10);
        Step("enlarge", [&] { return EnlargeAndBack(); });
        layouts(14);
        Step("tour", [&] { return Tour(); });
        layouts(24);
        if (twoMonitors) Step("motion", [&] { return Motion(); });
        Step("view", [&] { return SaveAndApplyView(); });
        Step("alias", [&] { return AliasEditor(); });
        layouts(30);
        Measure();
        layouts(60);
    }
    const bool ranThrough = velmora->Running();
    const bool quit = ranThrough && Quit();
    const std::optional<int> exit = velmora->WaitExit(10s);
    report.Line(QString("end ran_through %1 quit %2 exit %3").arg(ranThrough).arg(quit).arg(exit ? *exit : -1));
    for (const auto& [name, count] : done) report.Line(QString("step %1 done %2 failed %3").arg(name.c_str()).arg(count).arg(failed[name]));
    // Memory of the last 15 minutes (all of a shorter soak's last half)
    // stays within 5 % of its mean; the spread (high - low over high) is
    // written too.
    const std::size_t tail = std::min<std::size_t>(15, std::max<std::size_t>(1, rssKiB.size() / 2));
    const std::size_t from = rssKiB.size() - std::min(tail, rssKiB.size());
    long low = LONG_MAX, high = 0;
    double mean = 0;
    for (std::size_t i = from; i < rssKiB.size(); ++i) {
        low = std::min(low, rssKiB[i]);
        high = std::max(high, rssKiB[i]);
        mean += double(rssKiB[i]) / double(rssKiB.size() - from);
    }
    double fromMean = 0;
    for (std::size_t i = from; i < rssKiB.size(); ++i) fromMean = std::max(fromMean, std::abs(double(rssKiB[i]) - mean) / mean);
    const double spread = high > 0 ? double(high - low) / double(high) : 0;
    report.Line(QString("rss_tail_minutes %1 low_kib %2 high_kib %3 mean_kib %4 spread %5 most_from_mean %6")
                    .arg(tail)
                    .arg(low)
                    .arg(high)
                    .arg(qint64(mean))
                    .arg(spread, 0, 'f', 3)
                    .arg(fromMean, 0, 'f', 3));
    EXPECT_TRUE(ranThrough) << "velmora ended by itself";
    EXPECT_TRUE(quit) << "velmora did not end through its Quit";
    EXPECT_EQ(exit, std::optional<int>(0));
    EXPECT_EQ(stillMinutes, 0) << "minutes with a window that did not move";
    EXPECT_LE(fromMean, 0.05) << "resident memory of the last minutes";
}

// As an operator: the first DVR's 16 cameras in the 64 windows for
// VELMORA_SOAK_MINUTES minutes (ten unless set), looked at each minute; then
// to the 64 windows and away to the other layouts 100 times; then Quit.
TEST_F(Soak, AnOperatorWatchesTheFullWallThenSwitchesAHundredTimes) {
    const int minutes = qEnvironmentVariableIsSet("VELMORA_SOAK_MINUTES") ? SoakMinutes() : 10;
    report.Line(QString("wall minutes %1").arg(minutes));
    QElapsedTimer clock;
    clock.start();
    MainLayout(kSixtyFourButton);
    std::this_thread::sleep_for(5s);
    auto lookAtTheWall = [&](const QString& when) {
        int showing = 0;
        const int side = GridSide("FORM_Main");
        const int still = side == 8 ? StillWindows("FORM_Main", GridWindows(8), &showing) : -1;
        const Resident rss = ResidentOver(velmora->Pid());
        report.Line(QString("%1 rss_kib %2 rss_high_kib %5 cameras %3 still %4")
                        .arg(when)
                        .arg(rss.kept)
                        .arg(showing)
                        .arg(still)
                        .arg(rss.high));
        if (still != 0 || showing < kCameras) {
            ++stillMinutes;
            velmora->Picture(QString("wall-%1").arg(when).replace(' ', '-'));
        }
        return rss.kept;
    };
    for (minute = 0; minute < minutes && velmora->Running(); ++minute) {
        while (clock.elapsed() < qint64(minute + 1) * 60000 && velmora->Running()) std::this_thread::sleep_for(1s);
        rssKiB.push_back(lookAtTheWall(QString("minute %1").arg(minute)));
    }
    int switches = 0;
    for (; switches < 100 && velmora->Running(); ++switches) {
        if (!MainLayout(kSplitButtons[switches % 9])) break;
        std::this_thread::sleep_for(1s);
        if (!MainLayout(kSixtyFourButton)) break;
        std::this_thread::sleep_for(1s);
    }
    std::this_thread::sleep_for(5s);
    if (velmora->Running()) lookAtTheWall("after switching");
    const bool ranThrough = velmora->Running();
    const bool quit = ranThrough && Quit();
    const std::optional<int> exit = velmora->WaitExit(10s);
    report.Line(QString("end switches %1 ran_through %2 quit %3 exit %4")
                    .arg(switches)
                    .arg(ranThrough)
                    .arg(quit)
                    .arg(exit ? *exit : -1));
    EXPECT_EQ(switches, 100);
    EXPECT_TRUE(ranThrough) << "velmora ended by itself";
    EXPECT_TRUE(quit) << "velmora did not end through its Quit";
    EXPECT_EQ(exit, std::optional<int>(0));
    EXPECT_EQ(stillMinutes, 0) << "looks at the wall with fewer than 16 cameras or a still one";
}

// As an operator: the DVR setup's alias editor, "/" then ":" typed into a
// camera's alias and each box answered, twenty times over; then Quit.
TEST_F(Soak, AnOperatorTypesSlashAndColonIntoAnAliasTwentyTimes) {
    for (minute = 0; minute < 20 && velmora->Running(); ++minute) Step("alias", [&] { return AliasEditor(); });
    const bool ranThrough = velmora->Running();
    const bool quit = ranThrough && Quit();
    const std::optional<int> exit = velmora->WaitExit(10s);
    report.Line(QString("end aliases %1 failed %2 ran_through %3 quit %4 exit %5")
                    .arg(done["alias"])
                    .arg(failed["alias"])
                    .arg(ranThrough)
                    .arg(quit)
                    .arg(exit ? *exit : -1));
    EXPECT_EQ(done["alias"], 20);
    EXPECT_TRUE(ranThrough) << "velmora ended by itself";
    EXPECT_TRUE(quit) << "velmora did not end through its Quit";
    EXPECT_EQ(exit, std::optional<int>(0));
}

}  // namespace
