// The device's configuration tree. Only the camera part exists so far.
#include <httplib.h>

#include "DvrServer.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

void AddConfigRoutes(DvrServer& dvr) {
    DvrServer::RouteOptions all;
    all.params = {{"config", "all"}};
    dvr.Route(
        "GET", "/qaxil/config/get-config.php",
        [&dvr](const httplib::Request&, httplib::Response& res) {
            ReplyXml(res, dvr.Read([](const DeviceState& s) {
                // This document numbers the cameras from 1.
                std::string xml = "<supervision>\n<dvrinfo>\n<camera>\n";
                for (std::size_t c = 0; c < s.cameras.size(); ++c) {
                    xml += "<cam no=\"" + std::to_string(c + 1) + "\" model=\"" + XmlEscape(s.cameras[c].model) + "\" name=\"" +
                           XmlEscape(s.cameras[c].name) + "\"/>\n";
                }
                return xml + "</camera>\n</dvrinfo>\n</supervision>\n";
            }));
        },
        all);
}

}  // namespace dvrsim
