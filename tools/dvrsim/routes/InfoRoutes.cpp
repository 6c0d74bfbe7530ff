// Product information, API version and camera names.
#include <httplib.h>

#include <cstdio>

#include "DvrServer.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// Builds the whole document from one state, so call it inside a Read. Text from the model passes
// through XmlEscape; numbers and fixed words go in directly.
std::string ProductInfo(const DeviceState& s) {
    char uptime[64];
    std::snprintf(uptime, sizeof uptime, "%.1f", s.uptime);
    std::string xml = "<supervision>\n<dvr product=\"" + XmlEscape(s.product) + "\" version=\"" + XmlEscape(s.firmware) +
                      "\" channel=\"" + std::to_string(s.channels) + "\" uptime=\"" + uptime + "\"";
    // Left out when the model sets no value, which a client can tell from a count of 0.
    if (s.configTree.audioChannel) xml += " audio_channel=\"" + std::to_string(*s.configTree.audioChannel) + "\"";
    xml += ">\n";
    if (s.ethernet) xml += "<ethernet mac=\"" + XmlEscape(s.mac) + "\"/>\n";
    xml += "<dido>";
    // The order of the pairs matters: the digital-output route takes the "do" of the last pair as
    // the number of outputs.
    for (const auto& [di, out] : s.dido) xml += "<pair di=\"" + std::to_string(di) + "\" do=\"" + std::to_string(out) + "\"/>";
    xml += "</dido>\n</dvr>\n";

    // Older devices spell the expiry switch as a number, newer ones as a word.
    const bool words = s.expireSpelling == "word" || (s.expireSpelling == "auto" && s.ApiNumber() >= 561);
    const char* expire = words ? (s.expireEnabled ? "enable" : "disable") : (s.expireEnabled ? "1" : "0");
    xml += "<qaxil version=\"" + XmlEscape(s.apiVersion) + "\">\n<user type=\"" + XmlEscape(s.userType) +
           "\" expire_enable=\"" + expire + "\" expire_diff=\"" + std::to_string(s.expireDiff) + "\"/>\n<monitor option=\"" +
           XmlEscape(s.monitorOption) + "\"/>\n<setup option=\"" + XmlEscape(s.setupOption) + "\"/>\n</qaxil>\n</supervision>\n";
    return xml;
}

}  // namespace

void AddInfoRoutes(DvrServer& dvr) {
    dvr.Route("GET", "/qaxil/info/productinfo.php", [&dvr](const httplib::Request&, httplib::Response& res) {
        // Document and result are taken in one Read, so they belong to the same state.
        auto [xml, result] = dvr.Read([](const DeviceState& s) {
            return std::make_pair(ProductInfo(s), s.configTree.Result("productinfo"));
        });
        ReplyXml(res, xml);
        // The setup objects judge this reply as they judge the configuration.
        if (result) res.set_header("RIZOD-Result", std::to_string(*result));
    });

    // The one request a device answers without credentials.
    DvrServer::RouteOptions open;
    open.params = {{"content", "qaxil"}};
    open.authenticate = false;
    dvr.Route(
        "GET", "/qaxil/version.php",
        [&dvr](const httplib::Request&, httplib::Response& res) {
            // The body is the bare version text, without XML around it.
            ReplyText(res, dvr.Read([](const DeviceState& s) { return s.apiVersion; }));
        },
        open);

    dvr.Route("GET", "/class/fun_camname.php", [&dvr](const httplib::Request&, httplib::Response& res) {
        ReplyText(res, dvr.Read([](const DeviceState& s) {
            std::string names;
            // One line per camera in list order, so the position of a line identifies its camera.
            // An unnamed camera still takes up an empty line, which keeps the later ones in place.
            for (const Camera& c : s.cameras) names += c.name + "\n";
            return names;
        }));
    });
}

}  // namespace dvrsim
