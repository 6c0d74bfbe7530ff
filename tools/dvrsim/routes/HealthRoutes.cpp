// The health report: disks, the cameras' signal states and start-up times.
#include <httplib.h>

#include <optional>

#include "DvrServer.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// A camera's state as its live status word tells it: the signal in the low
// three bits (0 a picture, 1 no signal, others a failure), 0x10 enabled.
const char* CameraWord(uint32_t word) {
    switch (word & 7) {
        case 0: return word & 0x10 ? "normal" : "disable";
        case 1: return "no-signal";
        default: return "fail";
    }
}

std::string HealthReport(const DeviceState& s) {
    std::string xml = "<health>\n<storages>\n";
    for (const HealthDisk& d : s.health.disks) {
        xml += "<hd name=\"" + XmlEscape(d.name) + "\" onek_block=\"" + std::to_string(d.sizeKb) + "\" used=\"" +
               std::to_string(d.usedKb) + "\" smart_support=\"" + (d.smartSupport ? "1" : "0") + "\" smart_pass=\"" +
               (d.smartPass ? "1" : "0") + "\" gc=\"" + (d.recycling ? "1" : "0") + "\"/>\n";
    }
    xml += "</storages>\n<cameras count=\"" + std::to_string(s.channels) + "\">\n";
    for (int c = 0; c < s.channels; ++c) xml += std::string("<cam status=\"") + CameraWord(s.live.StatusWord(c)) + "\"/>\n";
    xml += "</cameras>\n<bootlog>\n";
    for (const std::string& time : s.health.bootlog) xml += "<running time=\"" + XmlEscape(time) + "\"/>\n";
    xml += "</bootlog>\n</health>\n";
    return xml;
}

}  // namespace

void AddHealthRoutes(DvrServer& dvr) {
    dvr.Route("GET", "/qaxil/info/health-check.php", [&dvr](const httplib::Request&, httplib::Response& res) {
        const auto report = dvr.Read([](const DeviceState& s) {
            return s.health.supported ? std::optional<std::string>(HealthReport(s)) : std::nullopt;
        });
        if (!report) {
            ReplyText(res, "Not Found");
            res.status = 404;
            return;
        }
        ReplyXml(res, *report);
    });
}

}  // namespace dvrsim
