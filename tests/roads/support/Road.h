#pragma once

// The operator's road: a real program (velmora, quillet) started as a process
// on an X server of the test's own, against simulated DVRs, driven only
// through X input (xdotool's pointer and keys). The program tells where its
// controls are through its widget dump (VELMORA_UI_DUMP, src/controls/UiDump.h);
// the test reads it to find a control and to read what the operator sees,
// and grabs the screen to see pictures move.
//
// A road reads as the operator's steps:
//
//     roads::Display x;                      // Xvfb 1280x1024
//     roads::Simulator dvr(roads::Dvr(4));
//     roads::Profile profile;
//     profile.Add("Lobby", dvr);
//     profile.Write();
//     roads::Program velmora(x, VELMORA_BIN);
//     ASSERT_TRUE(velmora.Click("IMAGEBTN_Playback"));
//     ASSERT_TRUE(velmora.WaitText("LABEL_PlayTime", [](auto& t) { return t != ""; }));

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DvrServer.h"

namespace roads {

using namespace std::chrono_literals;

// Polls `done` until it holds or `limit` passes; the machine running the
// suite may be busy, so the default is generous.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s);

// True when the tools a road needs are installed (Xvfb, xdotool; Xorg with
// the dummy driver and xrandr for `Display::TwoMonitors`).
bool HaveTools(bool twoMonitors = false);

// An X server of the test's own, ended with the object.
class Display {
public:
    enum class Kind {
        // Xvfb with one screen of 1280x1024.
        kOneMonitor,
        // Xorg with the dummy video driver: one X screen of 2560x1024 that
        // RandR splits into two monitors of 1280x1024 side by side, as a
        // desktop spread over two monitors is.
        kTwoMonitors,
    };
    explicit Display(Kind kind = Kind::kOneMonitor);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const QString& name() const { return name_; }
    bool ok() const { return !name_.isEmpty(); }
    // The X screen's size: every monitor of it.
    QSize Size() const;
    // The screen's pixels in `area` (root coordinates); null when unreadable.
    QImage Grab(const QRect& area) const;
    // Runs xdotool on this display; its standard output.
    QString XdoTool(const QStringList& args) const { return Run("xdotool", args); }
    // Runs a program with this display; its standard output.
    QString Run(const QString& program, const QStringList& args) const;

private:
    void Start(const QString& program, const QStringList& args);

    QProcess server_;
    QString name_;
    std::filesystem::path folder_;
};

// A simulated DVR on loopback, ended with the object. Every member of its
// setup has an initializer, so a designated initializer names only what it
// changes.
struct DvrSetup {
    int channels = 4;
    std::string password = "admin";
    // Days with recordings end on this day ("YYYY-MM-DD"); none when empty.
    std::string calendarEnd{};
    int calendarDays = 0;
    std::string apiVersion{};
    // The product code and firmware version of the product information;
    // the simulator's own when empty.
    std::string product{};
    std::string firmware{};
    // The cameras' models in order (the simulator's own when empty) and the
    // DI/DO pair list of the product information (one pair of 1 and 2 when
    // empty).
    std::vector<std::string> cameraModels{};
    std::vector<std::pair<int, int>> dido{};
};
class Simulator {
public:
    explicit Simulator(const DvrSetup& setup = {});
    dvrsim::DvrServer& server() { return *server_; }
    int Port() const { return server_->Port(); }
    const DvrSetup& setup() const { return setup_; }

private:
    DvrSetup setup_;
    std::unique_ptr<dvrsim::DvrServer> server_;
};

// One DVR of a profile.
struct ProfileDvr {
    std::string name;
    int port = 0;
    std::string password = "admin";
    int cameras = 4;
    // Motion on its cameras pops up the alarm window and is logged.
    bool alarms = false;
};

// A profile "Site" in the test's own data folder, opened by auto-login at
// full rights, with the given settings of the user's settings file.
class Profile {
public:
    void Add(const std::string& name, const Simulator& dvr, bool alarms = false);
    void Add(const ProfileDvr& dvr) { dvrs_.push_back(dvr); }
    // Settings under the program's key ("EnableAlarmPopup" = "Y", ...).
    void Set(const std::string& name, const std::string& value) { settings_.emplace_back(name, value); }
    // Monitor windows on further screens: one per screen after the first.
    void MultiScreen(int screens) { screens_ = screens; }
    // The administrator's password a program asks for when the profile is
    // opened by hand (quillet); none by default.
    void Password(const std::string& admin) { password_ = admin; }
    // The DVR's UUID in server.xml, which emap.xml names it by.
    static std::string DvrUuid(int index) { return "uuid-" + std::to_string(index); }
    // Writes server.xml, Velmora.xml, profiles.xml and the settings.
    bool Write();
    // The profile's folder (cmslog.mdb, emap.xml, ...).
    std::filesystem::path Folder() const;
    const std::string& name() const { return name_; }

private:
    std::string name_ = "Site";
    std::vector<ProfileDvr> dvrs_;
    std::vector<std::pair<std::string, std::string>> settings_;
    int screens_ = 1;
    std::string password_;
};

// A JPEG of `size` that shows where it is looked at (bands of colour and a
// grid), as a map's picture.
QByteArray MapPicture(QSize size);

// One line of the widget dump.
struct Control {
    QString kind;  // widget, item or part
    QString name;  // the widget's object name (an item's or part's widget)
    QString cls;   // the widget's class; an item's "row,column"; a part's name
    QString window;
    QRect rect;  // global
    bool enabled = false;
    QString checked;  // 1, 0, "-", a window's "min"
    bool current = false;
    QString text;
    // The pixels the text takes on one line in the control's font.
    int textWidth = 0;

    QPoint Centre() const { return rect.center(); }
    // The whole text fits the control's width as shown (a cell's, cut by its
    // list's edge).
    bool TextFits() const { return textWidth <= rect.width(); }
};

// What to look for in the dump: the widget's name, and optionally its
// window, kind (default "widget"), part or item position and text.
struct Find {
    QString name;
    QString window;
    QString kind = "widget";
    QString cls;
    QString text;
    Find(const char* n) : name(n) {}  // NOLINT: a name alone reads best
    Find(QString n) : name(std::move(n)) {}  // NOLINT
    Find& In(const QString& w) { window = w; return *this; }
    Find& Item(const QString& position) { kind = "item"; cls = position; return *this; }
    Find& Part(const QString& part) { kind = "part"; cls = part; return *this; }
    Find& Text(const QString& t) { text = t; return *this; }
    Find& AnyItem() { kind = "item"; return *this; }
};

// A program on the display, with its widget dump; ended with the object.
class Program {
public:
    Program(const Display& display, const QString& binary, const QStringList& args = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return started_; }
    // Whether the program still runs (the test has no event loop that would
    // tell QProcess, so this looks).
    bool Running();
    // Waits for the program to end by itself; its exit code, or nullopt.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = 60s);

    // The dump as last written.
    std::vector<Control> Controls() const;
    std::optional<Control> Get(const Find& find) const;
    std::vector<Control> All(const Find& find) const;
    // Waits until a control matching `find` is shown (and `also` holds).
    std::optional<Control> Wait(const Find& find, const std::function<bool(const Control&)>& also = {},
                                std::chrono::milliseconds limit = 60s) const;
    // Waits until a control matching `find` is gone.
    bool WaitGone(const Find& find, std::chrono::milliseconds limit = 60s) const;
    // Waits for the control's text to satisfy `test`; the last text seen.
    bool WaitText(const Find& find, const std::function<bool(const QString&)>& test,
                  std::chrono::milliseconds limit = 60s) const;

    // With VELMORA_ROAD_PICTURES=<folder> set, saves the whole screen there
    // as <name>.png (the screenshot scripts run roads for their pictures);
    // otherwise nothing.
    void Picture(const QString& name) const;

    // The dump's lines of one window (all windows when empty), for the
    // message of a failed step.
    std::string Describe(const QString& window = {}) const;

    // Pointer and keys, through X.
    bool Click(const Find& find, int button = 1);
    bool DoubleClick(const Find& find);
    // Clicks the control until `shows` is in the dump, and gives that. On a
    // loaded machine the dump read may be older than the window (still
    // being laid out or scrolled), and the click lands beside the control:
    // the operator clicks again, up to three times. A window that takes no
    // input fails all the same.
    std::optional<Control> ClickFor(const Find& find, const Find& shows);
    void ClickAt(QPoint at, int button = 1);
    void DoubleClickAt(QPoint at);
    // Double-clicks the item of `tree` whose text holds `parent` until one
    // whose text is `child` shows below it, and gives that one. A loaded
    // machine may space xdotool's two clicks too far apart for a double
    // click, so it tries twice more with a click and the Right key, as an
    // operator would.
    std::optional<Control> OpenTreeItem(const Find& tree, const QString& parent, const QString& child);
    // Presses at `from`, moves in steps to `to`, releases there.
    void Drag(QPoint from, QPoint to);
    void Type(const QString& text);
    void Key(const QString& keys);

    const Display& display() const { return display_; }
    // The program's process id (0 once it ended), for reading its memory.
    qint64 Pid() const { return process_.processId(); }

private:
    const Display& display_;
    QProcess process_;
    QString dump_;
    bool started_ = false;
};

// True when the two pictures differ in more than `share` of their pixels.
bool Differ(const QImage& a, const QImage& b, double share = 0.001);
// Waits until the screen in `area` shows something other than `before`.
bool WaitPictureChange(const Display& display, const QRect& area, const QImage& before,
                       std::chrono::milliseconds limit = 60s);

}  // namespace roads
