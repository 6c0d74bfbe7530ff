/*
 * Starts a private X server, simulated DVRs and a profile on disk, then launches a real program
 * against them and works it like an operator. The order matters: the profile copies the ports of
 * simulators already started, and the program receives the display name and its dump path through
 * its environment at launch. Input goes out as xdotool calls, and knowledge comes back through the
 * dump file, reread at each look, and through screen grabs. Nothing signals the test when the
 * program has reacted, so the steps poll through WaitFor.
 */
#include "roads/support/Road.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "cmsmain/RegistryConfig.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"
#include "support/TempHome.h"

// Last: Xlib's macros (None, Status, ...) would reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace roads {

namespace {

// Builds on the test's own environment, so variables such as XDG_DATA_HOME reach the started
// program too. Forcing xcb keeps Qt on this X server even where the desktop would have it choose
// another platform.
QProcessEnvironment DisplayEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// The dummy driver's monitor and screen: one 2560x1024 mode, no input
// devices of its own (xdotool's come through XTEST).
constexpr const char* kTwoMonitorConfig = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "2560x1024" 220.0 2560 2600 2700 2800 1024 1030 1040 1060
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "2560x1024"
    Virtual 2560 1024
  EndSubSection
EndSection
)";

// Undoes the dump's escapes in one field. Controls splits lines and fields on raw newlines and
// tabs first and calls this afterwards; the other way round, a tab inside a text would shift every
// later field.
QString Unescape(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        // Takes the escaped character together with its backslash, so it is not read again: two
        // backslashes and a t give one backslash and a t, not a tab.
        const QChar next = field[++i];
        out += next == 't' ? QChar('\t') : next == 'n' ? QChar('\n') : next;
    }
    return out;
}

// The kind must match in every case, while an empty name, window, cls or text in the search
// accepts anything. An empty text can therefore not be searched for here; that takes the extra
// condition of Wait.
bool Matches(const Control& c, const Find& f) {
    return c.kind == f.kind && (f.name.isEmpty() || c.name == f.name) && (f.window.isEmpty() || c.window == f.window) &&
           (f.cls.isEmpty() || c.cls == f.cls) && (f.text.isEmpty() || c.text == f.text);
}

// Counts the programs started in this process, so that each gets a dump file name of its own:
// ui-1.txt, ui-2.txt and so on.
std::atomic<int> g_dumps{0};

}  // namespace

// Looks every 50 ms on the calling thread. The limit bounds the polling, not a single call of the
// condition, which may itself take longer.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    // One last look after the limit, so a condition that came true during the final sleep still
    // counts. It also makes a limit of 0 ms mean exactly one look, which OpenTreeItem relies on.
    return done();
}

bool HaveTools(bool twoMonitors) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
    }
    if (!twoMonitors) return true;
    return !QStandardPaths::findExecutable("Xorg").isEmpty() && !QStandardPaths::findExecutable("xrandr").isEmpty() &&
           QFile::exists("/usr/lib/xorg/modules/drivers/dummy_drv.so");
}

// ---- Display ----

Display::Display(Kind kind) : folder_(velmora::test::MakeTempDir("x")) {
    if (kind == Kind::kOneMonitor) {
        Start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        return;
    }
    const fs::path config = folder_ / "xorg.conf";
    // The stream is a temporary that closes at the end of this statement, so the configuration is
    // complete on disk before Xorg starts.
    std::ofstream(config) << kTwoMonitorConfig;
    // With -noreset the server keeps its state when its last client leaves. Each xrandr call below
    // is a client that connects and goes, and a reset between them would drop the monitors just
    // set.
    Start("Xorg", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-config", QString::fromStdString(config.string()),
                   "-configdir", QString::fromStdString(folder_.string()), "-logfile",
                   QString::fromStdString((folder_ / "xorg.log").string())});
    if (!ok()) return;
    // RandR 1.5 monitors: the first takes the output, the second none.
    const QString outputs = Run("xrandr", {"--listmonitors"});
    // The geometry gives pixels and millimetres for each side, then the offset: 1280 wide at +0
    // and 1280 wide at +1280 together fill the 2560 of the screen.
    Run("xrandr", {"--setmonitor", "left", "1280/338x1024/270+0+0", "DUMMY0"});
    Run("xrandr", {"--setmonitor", "right", "1280/338x1024/270+1280+0", "none"});
    // Without both monitors the display is of no use to a two-monitor test. Clearing the name
    // makes ok() false, although the server itself still runs until the destructor.
    if (!Run("xrandr", {"--listmonitors"}).startsWith("Monitors: 2")) name_.clear();
    (void)outputs;
}

// Leaves name_ empty on every failure, which is what ok() reports; callers check that instead of a
// return value.
void Display::Start(const QString& program, const QStringList& args) {
    server_.setProgram(program);
    server_.setArguments(args);
    server_.setStandardErrorFile(QString::fromStdString((folder_ / "server.err").string()));
    server_.start();
    if (!server_.waitForStarted(30000)) return;
    // The server picks a free display and writes its number to stdout.
    QByteArray out;
    WaitFor([&] {
        server_.waitForReadyRead(100);
        out += server_.readAllStandardOutput();
        // Waits for the newline, because the number may arrive in pieces: a read ending after the
        // 1 of 12 would name the wrong display. A server that has ended stops the wait early.
        return out.contains('\n') || server_.state() != QProcess::Running;
    });
    bool number = false;
    const int n = QString::fromUtf8(out).trimmed().toInt(&number);
    // An output of 99 and a newline becomes the name :99.
    if (number) name_ = ":" + QString::number(n);
}

Display::~Display() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(5000);
}

// Blocks until the tool ends, which gives the callers their order: a click has been sent by the
// time ClickAt returns. A tool still busy after 30 s is killed when the QProcess goes out of
// scope, so long key sequences must fit in that time.
QString Display::Run(const QString& program, const QStringList& args) const {
    QProcess tool;
    tool.setProcessEnvironment(DisplayEnvironment(name_));
    tool.start(program, args, QIODevice::ReadOnly);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QSize Display::Size() const {
    ::Display* x = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!x) return {};
    const QSize size(DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x)));
    XCloseDisplay(x);
    return size;
}

// Opens its own connection for each grab. The area must lie within the root window, since X
// answers XGetImage with an error otherwise.
QImage Display::Grab(const QRect& area) const {
    ::Display* x = XOpenDisplay(name_.toLocal8Bit().constData());
    if (!x) return {};
    QImage out;
    XImage* image = XGetImage(x, DefaultRootWindow(x), area.x(), area.y(), unsigned(area.width()),
                              unsigned(area.height()), AllPlanes, ZPixmap);
    if (image) {
        out = QImage(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            // XGetPixel hides the server's byte order and row padding. The top byte is set because
            // Format_RGB32 expects 0xFF there.
            for (int x0 = 0; x0 < area.width(); ++x0) line[x0] = QRgb(XGetPixel(image, x0, y)) | 0xFF000000u;
        }
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return out;
}

// ---- Simulator ----

Simulator::Simulator(const DvrSetup& setup) : setup_(setup) {
    dvrsim::DeviceState state;
    state.channels = setup.channels;
    state.password = setup.password;
    // Empty members of the setup leave the simulator's own values in place; the pair list is the
    // exception and falls back to the single pair of 1 and 2.
    state.dido = setup.dido.empty() ? std::vector<std::pair<int, int>>{{1, 2}} : setup.dido;
    if (!setup.calendarEnd.empty()) state.calendar = {setup.calendarEnd, setup.calendarDays};
    if (!setup.apiVersion.empty()) state.apiVersion = setup.apiVersion;
    if (!setup.product.empty()) state.product = setup.product;
    if (!setup.firmware.empty()) state.firmware = setup.firmware;
    if (!setup.cameraModels.empty()) {
        state.Normalize();
        // Stops at the shorter of the two lists, so surplus models are ignored and cameras without
        // one keep what they had.
        for (std::size_t c = 0; c < state.cameras.size() && c < setup.cameraModels.size(); ++c)
            state.cameras[c].model = setup.cameraModels[c];
    }
    server_ = std::make_unique<dvrsim::DvrServer>(state);
    server_->Start();
}

// ---- Profile ----

void Profile::Add(const std::string& name, const Simulator& dvr, bool alarms) {
    ProfileDvr d;
    d.name = name;
    d.port = dvr.Port();
    d.password = dvr.setup().password;
    d.cameras = dvr.setup().channels;
    d.alarms = alarms;
    dvrs_.push_back(d);
}

// Reads XDG_DATA_HOME on each call, so the variable must be the same here, in Write and when the
// program is launched.
fs::path Profile::Folder() const {
    return fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "Velmora" / GetVersionFolderName() / name_;
}

// Writes everything the program finds at its start, and so belongs before the Program is
// constructed. It stops at the first step that reports failure, leaving the files written before
// it in place.
bool Profile::Write() {
    const fs::path folder = Folder();
    fs::create_directories(folder);
    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    for (std::size_t i = 0; i < dvrs_.size(); ++i) {
        const ProfileDvr& in = dvrs_[i];
        DVR_CONFIG& d = config->DVR[i];
        d.NAME = in.name;
        d.IP = "127.0.0.1";
        d.PORT = in.port;
        d.USER_NAME = "admin";
        d.USER_PASSWD = in.password;
        // The UUID follows the order of the Add calls: the first DVR is uuid-0, the second uuid-1.
        // Reordering them changes what an emap.xml written by a test refers to.
        d.UUID = DvrUuid(static_cast<int>(i));
        d.NETWORK = 5;
        d.QUALITY = 1;
        d.ENABLED = 1;
        d.ENABLED_ALIAS = 1;
        d.CAM_COUNT = in.cameras;
        for (int c = 0; c < in.cameras; ++c) {
            d.ALIAS_NAME[c] = "Camera " + std::to_string(c + 1);
            if (in.alarms) {
                d.ALARM_POPUP[0][c] = 1;
                d.SAVE_LOG[0][c] = 1;
                d.MOTION_ALARM[c] = 1;
            }
        }
    }
    config->DVR_COUNT = static_cast<int32_t>(dvrs_.size());
    // With no password set the header's field is left untouched. A failed hash ends the method
    // before server.xml is written.
    if (!password_.empty()) {
        const std::optional<std::string> hashed = cms::HashProfilePassword(password_);
        if (!hashed) return false;
        config->HEADER.ADMIN_PASSWD = *hashed;
    }
    if (!SaveDataToXml((folder / "server.xml").string(), config.get())) return false;

    CMS_CONFIG_SET views;
    views.CONFIG_DATA.MONITOR_LIST = {{"CMS Main", 1, cms::kScreenMain, {qenodvr::EmptyView("[Last]")}}};
    // The main window is screen 1, so counting starts at 2: three screens give the main window,
    // Monitor 2 and Monitor 3.
    for (int s = 2; s <= screens_; ++s) {
        views.CONFIG_DATA.MONITOR_LIST.push_back(
            {"Monitor " + std::to_string(s), s, cms::kScreenMonitor, {qenodvr::EmptyView("[Last]")}});
    }
    if (SaveConfigSetToXml((folder / "Velmora.xml").string(), &views) != cms::ConfigSetSave::Written) return false;
    // Goes one level above the profile's folder, since it lists profiles and names the one that
    // auto-login opens.
    if (!platform::WriteFileAtomic(folder.parent_path() / "profiles.xml",
                                   "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"" + name_ +
                                       "\"/><autologin profile=\"" + name_ + "\" type=\"1\"/></EMAP>")) {
        return false;
    }
    // Appended after the values from Set, so it is written last.
    if (screens_ > 1) settings_.emplace_back("EnableMultiscreen", "Y");
    platform::RegistryKey key;
    if (!key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey)) return false;
    for (const auto& [name, value] : settings_) key.WriteString(name, value);
    return true;
}

QByteArray MapPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter paint(&picture);
    const QColor bands[] = {QColor(200, 180, 120), QColor(120, 170, 200), QColor(150, 200, 140)};
    // The extra pixel of height covers what the integer division drops: at a height of 100 the
    // bands start at 0, 33 and 66, and the last needs 34 rows to reach the bottom. The overlapping
    // row is painted over by the next band.
    for (int i = 0; i < 3; ++i) paint.fillRect(0, i * size.height() / 3, size.width(), size.height() / 3 + 1, bands[i]);
    paint.setPen(QColor(60, 60, 60));
    for (int x = 0; x < size.width(); x += 40) paint.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += 40) paint.drawLine(0, y, size.width(), y);
    // The painter has to let go of the image before it is saved.
    paint.end();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, "JPG", 90);
    return bytes;
}

// ---- Program ----

Program::Program(const Display& display, const QString& binary, const QStringList& args) : display_(display) {
    dump_ = QString::fromStdString(velmora::test::MakeTempDir("ui")) + "/ui-" + QString::number(++g_dumps) + ".txt";
    QProcessEnvironment env = DisplayEnvironment(display.name());
    env.insert("VELMORA_UI_DUMP", dump_);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(binary, args);
    started_ = process_.waitForStarted(30000);
}

// Asks the program to end and kills it after 5 s, so a hung program cannot outlive its test.
Program::~Program() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Program::Running() {
    // QProcess notices an exit here only while it is waited on, so a short wait precedes the
    // answer.
    if (process_.state() == QProcess::Running) process_.waitForFinished(20);
    return process_.state() == QProcess::Running;
}

std::optional<int> Program::WaitExit(std::chrono::milliseconds limit) {
    // The state is tested first because waitForFinished returns false for a process that has
    // already ended.
    if (!WaitFor([&] { return process_.state() == QProcess::NotRunning || process_.waitForFinished(100); }, limit)) {
        return std::nullopt;
    }
    // A crash has no meaningful exit code and is reported like a timeout.
    if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_.exitCode();
}

// Parses the whole file anew on each call, so a returned Control is a snapshot and its rectangle
// may be outdated by the time it is clicked.
std::vector<Control> Program::Controls() const {
    QFile file(dump_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<Control> out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // Empty fields are kept here, unlike empty lines above, because a field is known by its
        // position.
        const QStringList f = line.split('\t');
        // Twelve fields are required, which also skips a line cut short. The thirteenth, the text
        // width, is optional and reads as 0 when absent.
        if (f.size() < 12) continue;
        Control c;
        c.kind = f[0];
        c.name = Unescape(f[1]);
        c.cls = Unescape(f[2]);
        c.window = Unescape(f[3]);
        c.rect = QRect(f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt());
        c.enabled = f[8] == "1";
        c.checked = f[9];
        c.current = f[10] == "1";
        c.text = Unescape(f[11]);
        c.textWidth = f.value(12).toInt();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Control> Program::All(const Find& find) const {
    std::vector<Control> out;
    for (Control& c : Controls()) {
        if (Matches(c, find)) out.push_back(std::move(c));
    }
    return out;
}

// Gives the first match in dump order; All is for searches where several controls may fit.
std::optional<Control> Program::Get(const Find& find) const {
    for (Control& c : Controls()) {
        if (Matches(c, find)) return std::move(c);
    }
    return std::nullopt;
}

// Tries every match against the extra condition, not just the first, so one failing control does
// not hide a later one that fits.
std::optional<Control> Program::Wait(const Find& find, const std::function<bool(const Control&)>& also,
                                     std::chrono::milliseconds limit) const {
    std::optional<Control> found;
    WaitFor(
        [&] {
            for (Control& c : Controls()) {
                if (Matches(c, find) && (!also || also(c))) {
                    found = std::move(c);
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

void Program::Picture(const QString& name) const {
    const QString folder = qEnvironmentVariable("VELMORA_ROAD_PICTURES");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QImage shot = display_.Grab(QRect(QPoint(0, 0), display_.Size()));
    if (!shot.isNull()) shot.save(folder + "/" + name + ".png");
}

std::string Program::Describe(const QString& window) const {
    QString out = "\n";
    for (const Control& c : Controls()) {
        if (!window.isEmpty() && c.window != window) continue;
        // The text is filled in last, so a percent sign and digits inside it are not taken for a
        // placeholder.
        out += QString("%1 %2 [%3] in %4 at %5,%6 %7x%8 enabled %9 checked %10 current %11: %12\n")
                   .arg(c.kind, c.name, c.cls, c.window)
                   .arg(c.rect.x())
                   .arg(c.rect.y())
                   .arg(c.rect.width())
                   .arg(c.rect.height())
                   .arg(c.enabled)
                   .arg(c.checked)
                   .arg(c.current)
                   .arg(c.text);
    }
    return out.toStdString();
}

// A dump that cannot be read holds no controls and so counts as gone as well.
bool Program::WaitGone(const Find& find, std::chrono::milliseconds limit) const {
    return WaitFor([&] { return !Get(find).has_value(); }, limit);
}

bool Program::WaitText(const Find& find, const std::function<bool(const QString&)>& test,
                       std::chrono::milliseconds limit) const {
    return Wait(find, [&](const Control& c) { return test(c.text); }, limit).has_value();
}

// Waits for an enabled match, since a click on a disabled control would be lost. True means the
// click was sent, not that the program acted on it; ClickFor checks for the result.
bool Program::Click(const Find& find, int button) {
    const std::optional<Control> c = Wait(find, [](const Control& c) { return c.enabled; });
    if (!c) return false;
    ClickAt(c->Centre(), button);
    return true;
}

bool Program::DoubleClick(const Find& find) {
    const std::optional<Control> c = Wait(find, [](const Control& c) { return c.enabled; });
    if (!c) return false;
    DoubleClickAt(c->Centre());
    return true;
}

void Program::ClickAt(QPoint at, int button) {
    // The whole chain is one xdotool run. The pause gives the program time to handle the pointer's
    // arrival before the button goes down.
    display_.XdoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
                      "click", QString::number(button)});
}

void Program::DoubleClickAt(QPoint at) {
    display_.XdoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1",
                      "click", "--repeat", "2", "--delay", "80", "1"});
}

std::optional<Control> Program::ClickFor(const Find& find, const Find& shows) {
    for (int tries = 0; tries < 3; ++tries) {
        // When the control can no longer be clicked, perhaps because the click did work late, the
        // loop ends and the final Get still finds what was opened.
        if (!Click(find)) break;
        if (std::optional<Control> shown = Wait(shows, {}, 20s)) return shown;
    }
    return Get(shows);
}

// The parent matches by part of its text, the child by the whole. The search for the tree must ask
// for items and leave its own text empty, as a text there would be demanded of parent and child
// alike.
std::optional<Control> Program::OpenTreeItem(const Find& tree, const QString& parent, const QString& child) {
    const auto shown = [&](std::chrono::milliseconds limit) {
        return Wait(tree, [&](const Control& c) { return c.text == child; }, limit);
    };
    for (int tries = 0; tries < 3; ++tries) {
        // A single look before any click: double-clicking a parent that is already open would
        // close it.
        if (std::optional<Control> found = shown(0ms)) return found;
        const std::optional<Control> item = Wait(tree, [&](const Control& c) { return c.text.contains(parent); });
        if (!item) return std::nullopt;
        if (tries == 0) {
            DoubleClickAt(item->Centre());
        } else {
            // The keys open the item whatever the timing: a second double
            // click may close what a first one, seen late in the dump,
            // opened.
            ClickAt(item->Centre());
            Key("Right");
        }
        if (std::optional<Control> found = shown(10s)) return found;
    }
    return shown(10s);
}

// Sends press, moves and release in one xdotool run, with about 1.5 s of pauses in all, well
// inside the limit of Run.
void Program::Drag(QPoint from, QPoint to) {
    QStringList args = {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "sleep", "0.1",
                        "mousedown", "1", "sleep", "0.2"};
    // Small steps first: a drag starts only once the pointer has moved a few
    // pixels while pressed.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing so that the last step lands exactly on the target: from x 100
        // to 180 the stops are 110, 120 and so on up to 180.
        const QPoint p = from + (to - from) * i / steps;
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep" << "0.1";
    }
    // The pointer is already at the target, and moving to the same place again would cause no
    // event. One pixel aside and back gives the drop place real movement before the release.
    args << "mousemove" << QString::number(to.x() + 1) << QString::number(to.y()) << "sleep" << "0.2"
         << "mousemove" << QString::number(to.x()) << QString::number(to.y()) << "sleep" << "0.2"
         << "mouseup" << "1";
    display_.XdoTool(args);
}

// The double dash lets a text start with a hyphen without being read as an option.
void Program::Type(const QString& text) { display_.XdoTool({"type", "--delay", "40", "--", text}); }

// Spaces separate keystrokes and a plus joins a chord: ctrl+a Delete is two keystrokes, sent in
// that order.
void Program::Key(const QString& keys) {
    QStringList args = {"key", "--delay", "80"};
    args << keys.split(' ', Qt::SkipEmptyParts);
    display_.XdoTool(args);
}

// ---- pictures ----

bool Differ(const QImage& a, const QImage& b, double share) {
    // A missing picture or another size counts as different, without comparing pixels.
    if (a.isNull() || b.isNull() || a.size() != b.size()) return true;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int c = 0; c < x.width(); ++c) different += p[c] != q[c];
    }
    // The share must be exceeded: at 1280x1024 the default allows 1310.72 pixels, so 1310 changed
    // pixels are still the same picture and 1311 are not.
    return double(different) > share * double(x.width()) * double(x.height());
}

// The earlier picture must come from the same area, because another size ends the wait at once. A
// grab that yields no picture also counts as a change.
bool WaitPictureChange(const Display& display, const QRect& area, const QImage& before,
                       std::chrono::milliseconds limit) {
    return WaitFor([&] { return Differ(display.Grab(area), before); }, limit);
}

}  // namespace roads
