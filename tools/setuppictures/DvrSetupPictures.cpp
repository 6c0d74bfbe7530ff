// The DVR setup window over three simulated DVRs in this process: one that
// answers, one that refuses the login and one that stays silent, then its
// alias and Health Status pages for the DVR that answers.
#include "DvrSetupPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

#include "Config.h"
#include "DvrServer.h"
#include "cmsmain/TFORM_Setup.h"

namespace {

// Runs Qt's event loop on this thread until done() holds or limitMs has passed, sleeping 10 ms a
// round. It returns nothing, so a caller goes on the same way after a timeout as after success.
void Wait(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void Save(QWidget& w, const QString& out, const QString& name) {
    // The condition is never true, so this is a fixed 300 ms pause in which the page just selected
    // can lay itself out and paint before it is grabbed.
    Wait([] { return false; }, 300);
    const QString file = out + "/" + name + ".png";
    if (w.grab().save(file)) std::printf("saved %s\n", qPrintable(file));
}

std::unique_ptr<dvrsim::DvrServer> Simulated(const char* json) {
    dvrsim::DeviceState state;
    std::string error;
    if (!dvrsim::ApplyStateJson(json, state, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    auto dvr = std::make_unique<dvrsim::DvrServer>(state);
    dvr->Start();
    return dvr;
}

}  // namespace

void DvrSetupPictures(const QString& out) {
    auto lobby = Simulated(R"({"channels": 8, "dido": [[4, 2]], "camera_names": ["Entrance", "Reception", "Lift A",
        "Lift B", "Stairs", "Car park", "Loading bay", "Back door"]})");
    lobby->Update([](dvrsim::DeviceState& s) { s.live.SetStatusWord(6, 0x11); });
    auto yard = Simulated(R"({"channels": 4})");
    auto quiet = Simulated(R"({"channels": 4})");
    dvrsim::Fault hold;
    // The fault has to be in place before the window opens, or this DVR would answer the first
    // check like the others.
    hold.hold = true;
    quiet->AddFault(hold);

    auto dvrs = std::make_unique<DVR_LIST>();
    const std::tuple<const char*, dvrsim::DvrServer*, const char*> entries[] = {
        {"Lobby", lobby.get(), "admin"}, {"Yard", yard.get(), "not the password"}, {"Quiet", quiet.get(), "admin"}};
    // The loop uses this as the next free slot and leaves it at 3. The form gets its address
    // together with the list, so both are declared before the form and outlive it.
    int count = 0;
    for (auto [name, dvr, password] : entries) {
        DVR_CONFIG& d = (*dvrs)[static_cast<std::size_t>(count++)];
        d.NAME = name;
        d.IP = "127.0.0.1";
        d.PORT = dvr->Port();
        d.USER_NAME = "admin";
        // Each entry logs in as the same user; Yard's differing password alone brings about the
        // refused login.
        d.USER_PASSWD = password;
        d.UUID = std::string("{DVR-") + name + "}";
        d.ENABLED = 1;
        d.NETWORK = 5;
        d.QUALITY = 2;
    }

    TFORM_Setup form(nullptr, dvrs.get(), &count);
    form.SetGridHeaders();
    form.show();
    // The picture is due only when the first load is over and no DVR or health check is still
    // running. The silent DVR can delay that, so the wait ends after 30 seconds in any case.
    Wait([&] { return form.LoadedOnce() && !form.Busy() && form.ChecksRunning() == 0 && !form.HealthCheckRunning(); },
         30000);
    Save(form, out, "dvr-setup");
    form.PAGECONTROL_Setup->setCurrentWidget(form.TABSHEET_Alias);
    Save(form, out, "dvr-setup-alias");
    form.PAGECONTROL_Setup->setCurrentWidget(form.TABSHEET_Health);
    Save(form, out, "dvr-setup-health");
    form.PAGECONTROL_Setup->setCurrentWidget(form.TABSHEET_Alarm);
    Save(form, out, "dvr-setup-alarm");
    // The DVR is let go only after the last picture, so it is silent in all four, and before the
    // form and the simulators are destroyed.
    quiet->Release();
    form.hide();
}
