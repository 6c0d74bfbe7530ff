// PTZ state and commands, digital-output pulses, recording triggers and
// colour adjustment. Commands answer with the device's "RIZOD-Result"; a
// command the device cannot carry out (no such camera, output or word) is
// refused with result 1.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "DvrServer.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// Sent in place of the model's own code whenever a handler finds the command impossible.
constexpr int kRefused = 1;

// Ends a command with an empty body and the result in the header. The model's configured code goes
// out for a possible command, kRefused for an impossible one, even where the model configures no
// code at all. A possible command with no configured code gets no result header.
void ReplyCommand(DvrServer& dvr, httplib::Response& res, bool possible) {
    std::optional<int> result = dvr.Read([](const DeviceState& s) { return s.resultCode; });
    if (!possible) result = kRefused;
    if (result) res.set_header("RIZOD-Result", std::to_string(*result));
    ReplyText(res, "");
}

// Cameras count from zero here: with 4 channels, 0 to 3 exist. A missing or unreadable parameter
// arrives as an empty optional and counts as no camera.
bool CameraExists(DvrServer& dvr, std::optional<int> camera) {
    return camera && dvr.Read([&](const DeviceState& s) { return *camera >= 0 && *camera < s.channels; });
}

// Indexes the camera list unchecked, so call CameraExists first. A camera without PTZ still gets a
// full answer, with enable 0 and zero capabilities; the name of the preset attribute comes from
// the model.
std::string PtzStatus(const DeviceState& s, int camera) {
    const PtzState& ptz = s.cameras[static_cast<std::size_t>(camera)].ptz;
    return "<ptz>\n<status enable=\"" + std::string(ptz.present ? "1" : "0") + "\" channel=\"" + std::to_string(camera) +
           "\"/>\n<capabilities " + XmlEscape(s.presetAttribute) + "=\"" + std::to_string(ptz.present ? ptz.presetCount : 0) +
           "\" autopan=\"" + std::to_string(ptz.present ? ptz.autopan : 0) + "\"/>\n</ptz>\n";
}

}  // namespace

void AddControlRoutes(DvrServer& dvr) {
    dvr.Route("GET", "/qaxil/misc/ptz", [&dvr](const httplib::Request& req, httplib::Response& res) {
        static const std::set<std::string> kCommands = {"left",     "right",   "up",       "down",          "focus-near",
                                                        "focus-far", "auto-focus", "zoom-in", "zoom-out",   "autopan-start",
                                                        "autopan-stop", "preset"};
        const auto camera = IntParam(req, "channel");
        const std::string command = req.get_param_value("command");
        // Status is a query and not in kCommands: it is answered with XML, and an unknown camera
        // gives 404 instead of a result code.
        if (command == "status") {
            if (!CameraExists(dvr, camera)) {
                res.status = 404;
                res.set_content("404 Not Found", "text/plain");
                return;
            }
            ReplyXml(res, dvr.Read([&](const DeviceState& s) { return PtzStatus(s, *camera); }));
            return;
        }
        // CameraExists has to stand first, as the second Read dereferences and indexes by the
        // camera number.
        const bool ptz = CameraExists(dvr, camera) &&
                         dvr.Read([&](const DeviceState& s) { return s.cameras[static_cast<std::size_t>(*camera)].ptz.present; });
        // Each command needs a readable arg0, "left" as much as "preset". Its presence is tested,
        // not its value, so arg0=0 passes.
        ReplyCommand(dvr, res, ptz && kCommands.count(command) && IntParam(req, "arg0"));
    });

    dvr.Route("GET", "/qaxil/device/do", [&dvr](const httplib::Request& req, httplib::Response& res) {
        // `do` is the output's index, 0 to the output count less one; the
        // last `dido` pair of the product information carries the count.
        const auto output = IntParam(req, "do");
        const auto seconds = IntParam(req, "duration-sec");
        const bool exists = output && dvr.Read([&](const DeviceState& s) {
            const int outputs = s.dido.empty() ? 0 : s.dido.back().second;
            return *output >= 0 && *output < outputs;
        });
        // A duration of zero is accepted; a negative or missing one is refused.
        const bool possible = req.get_param_value("control") == "trigger" && exists && seconds && *seconds >= 0;
        // The code is needed before the reply, because a device set to answer an error must not
        // raise the output. No configured code counts as 0, accepted.
        const std::optional<int> result = dvr.Read([](const DeviceState& s) { return s.resultCode; });
        // An accepted trigger raises the output in the live status for its
        // duration.
        if (possible && result.value_or(0) == 0) {
            // The pulse is capped at one day, 86400 seconds; a longer request is still answered as
            // accepted.
            dvr.Live().PulseOutput(*output, std::chrono::seconds(std::min(*seconds, 86400)));
        }
        ReplyCommand(dvr, res, possible);
    });

    dvr.Route("GET", "/qaxil/device/camera", [&dvr](const httplib::Request& req, httplib::Response& res) {
        const std::string control = req.get_param_value("control");
        // Starts from the camera check, and the branches below can only narrow it. The handler
        // tests parameters and replies, changing nothing in the model.
        bool possible = CameraExists(dvr, IntParam(req, "camera"));
        if (control == "recording") {
            possible = possible && IntParam(req, "frate") && IntParam(req, "recording-sec");
        } else if (control == "color-adjust") {
            // All four must be readable numbers; one missing refuses the whole command.
            for (const char* name : {"contrast", "brightness", "hue", "saturation"}) possible = possible && IntParam(req, name);
        } else {
            possible = false;
        }
        ReplyCommand(dvr, res, possible);
    });
}

}  // namespace dvrsim
