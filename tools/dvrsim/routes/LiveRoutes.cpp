// The live side: the hello that hands out a session, the data flow that
// carries video, status, events and analytics, the per-camera control and
// the keep-alive "GET /". Control parameters travel as request headers, the
// answers as reply headers.
#include <httplib.h>

#include <set>

#include "DvrServer.h"
#include "LiveHub.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// A request header that comes once, read as up to nine decimal digits; a
// sign, a blank inside or any other character makes it no number.
std::optional<int> IntHeader(const httplib::Request& req, const char* name) {
    if (req.get_header_value_count(name) != 1) return std::nullopt;
    const std::string text = req.get_header_value(name);
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The data flow's parameters as clients send them: quality 0 to 2, the
// bandwidth in bit/s, a language word and a stream mode the device knows,
// keep-alive on. A device cannot shape a flow without them.
bool FlowParametersUsable(const httplib::Request& req) {
    static const std::set<std::string> kLanguages = {"eng", "grm", "chn", "jpn", "frn", "ptg", "spn"};
    const auto quality = IntHeader(req, "Quality");
    const std::string mode = req.get_header_value("Stream-Mode");
    return quality && *quality <= 2 && IntHeader(req, "Bandwidth") && req.get_header_value_count("Language") == 1 &&
           kLanguages.count(req.get_header_value("Language")) && req.get_header_value_count("Stream-Mode") == 1 &&
           (mode == "bandwidth" || mode == "fullspeed") && req.get_header_value_count("HX-KeepAlive") == 1 &&
           req.get_header_value("HX-KeepAlive") == "1" && req.get_header_value_count("HX-Auth") == 1;
}

}  // namespace

void AddLiveRoutes(DvrServer& dvr) {
    LiveHub& live = dvr.Live();

    dvr.Route("GET", "/qaxil/crm/hello", [&dvr, &live](const httplib::Request&, httplib::Response& res) {
        const DeviceState s = dvr.State();
        const std::pair<const char*, std::string> headers[] = {
            {"CRM-Hello-ChannelNum", std::to_string(s.channels)},
            {"CRM-Hello-Product", s.product},
            {"CRM-Hello-ProductVer", s.firmware},
            {"CRM-Hello-QaxilVersion", s.apiVersion},
            {"CRM-Hello-Version", std::to_string(s.live.deviceVersion)},
            {"CRM-Hello-ClientMinVersion", std::to_string(s.live.clientMinVersion)},
            {"CRM-Hello-Auth", live.NewSession()},
        };
        for (const auto& [name, value] : headers) {
            if (s.live.helloOmitHeader != name) res.set_header(name, value);
        }
        ReplyText(res, "");
    });

    dvr.Route("POST", "/qaxil/crm/dataflow/open", [&dvr, &live](const httplib::Request& req, httplib::Response& res) {
        const int refusal = dvr.Read([](const DeviceState& s) { return s.live.dataflowErrorCode; });
        if (refusal != 0) {
            res.set_header("DLERRORCODE", std::to_string(refusal));
            ReplyText(res, "");
            return;
        }
        const std::string token = req.get_header_value("HX-Auth");
        if (!live.KnownSession(token)) {
            res.status = 403;
            res.set_content("403 Forbidden", "text/plain");
            return;
        }
        if (!FlowParametersUsable(req)) return BadRequest(res);
        const int flow = live.OpenFlow(token);
        res.status = 200;
        res.set_header("Handler", std::to_string(flow));
        // No length: the flow lasts until one side closes the connection.
        res.set_content_provider(
            "application/octet-stream",
            [&live, flow](std::size_t, httplib::DataSink& sink) { return live.ServeFlow(flow, sink); },
            [&live, flow](bool) { live.ForgetFlow(flow); });
    });

    dvr.Route("GET", "/qaxil/crm/dataflow/close", [&live](const httplib::Request& req, httplib::Response& res) {
        const auto flow = IntHeader(req, "Handler");
        if (!flow || !live.CloseFlow(*flow)) return BadRequest(res);
        ReplyText(res, "");
    });

    dvr.Route("GET", "/qaxil/crm/control/config", [&live](const httplib::Request& req, httplib::Response& res) {
        const auto flow = IntHeader(req, "Dataflow");
        const auto camera = IntHeader(req, "Camera");
        if (!flow || !camera || !IntHeader(req, "Handler")) return BadRequest(res);
        const LiveHub::ConfigResult config = live.ConfigCamera(*flow, *camera, req.get_header_value("Resolution"));
        res.set_header("CRM-Config-Code", std::to_string(config.code));
        if (config.code == 0) {
            res.set_header("CRM-Config-Handler", std::to_string(config.handler));
            res.set_header("CRM-Config-Video", config.codec);
        }
        ReplyText(res, "");
    });

    dvr.Route("GET", "/qaxil/crm/control/play", [&live](const httplib::Request& req, httplib::Response& res) {
        const auto handler = IntHeader(req, "Handler");
        if (!handler || !live.PlayCamera(*handler)) return BadRequest(res);
        ReplyText(res, "");
    });

    dvr.Route("GET", "/qaxil/crm/control/destroy", [&live](const httplib::Request& req, httplib::Response& res) {
        const auto handler = IntHeader(req, "Handler");
        if (!handler || !live.DestroyCamera(*handler)) return BadRequest(res);
        ReplyText(res, "");
    });

    // The keep-alive of an idle data flow.
    dvr.Route("GET", "/", [](const httplib::Request&, httplib::Response& res) { ReplyText(res, "OK"); });
}

}  // namespace dvrsim
