// The device's configuration tree: "get-config.php" sends a part of it,
// "set-config.php" takes a part back as a multipart form. The documents are
// built from the device model on the first request (config/ConfigTree.h) and
// kept; an accepted upload replaces its part. Each request kind answers the
// "RIZOD-Result" of ConfigTreeSetup::results.
#include <httplib.h>

#include <pugixml.hpp>

#include <set>

#include "DvrServer.h"
#include "config/ConfigTree.h"
#include "config/FormData.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

const char* const kResultHeader = "RIZOD-Result";

void Refuse(httplib::Response& res, const std::string& why) {
    res.status = 400;
    res.set_content(why + "\n", "text/plain");
}

// The query may name only these parameters, each once.
bool OnlyParameters(const httplib::Request& req, const std::set<std::string>& allowed) {
    for (const auto& [name, value] : req.params) {
        if (!allowed.count(name) || req.get_param_value_count(name.c_str()) != 1) return false;
    }
    return true;
}

// Builds the documents when none are kept or the model they came from has
// changed since.
void EnsureParts(DeviceState& s) {
    const std::string key = config::BuildKey(s);
    if (!s.configTree.parts.empty() && s.configTree.builtFrom == key) return;
    s.configTree.parts = config::BuildParts(s);
    s.configTree.builtFrom = key;
}

void SetResult(httplib::Response& res, const std::optional<int>& result) {
    if (result) res.set_header(kResultHeader, std::to_string(*result));
}

}  // namespace

void AddConfigRoutes(DvrServer& dvr) {
    dvr.Route("GET", "/qaxil/config/get-config.php", [&dvr](const httplib::Request& req, httplib::Response& res) {
        if (!OnlyParameters(req, {"config"}) || !req.has_param("config")) return Refuse(res, "config=all|dvr|user|alarm");
        const std::string part = req.get_param_value("config");
        std::optional<std::optional<int>> result;
        std::string text;
        dvr.Update([&](DeviceState& s) {
            if (!config::ServesPart(s, part)) return;
            EnsureParts(s);
            result = s.configTree.Result("get_" + part);
            text = s.configTree.parts[part];
        });
        if (!result) return Refuse(res, "this device keeps no part \"" + part + "\"");
        SetResult(res, *result);
        res.status = 200;
        // A refused part goes out without its settings.
        if (*result && **result != 200) text.clear();
        res.set_content(text, "text/xml; charset=utf-8");
    });

    dvr.Route("POST", "/qaxil/config/set-config.php", [&dvr](const httplib::Request& req, httplib::Response& res) {
        if (!OnlyParameters(req, {"config", "flag"}) || !req.has_param("config"))
            return Refuse(res, "config=all|dvr|user|alarm[&flag=force]");
        const std::string part = req.get_param_value("config");
        const bool forced = req.has_param("flag");
        if (forced && (req.get_param_value("flag") != "force" || part != "all")) return Refuse(res, "flag=force goes with config=all");
        if (!dvr.Read([&](const DeviceState& s) { return config::ServesPart(s, part); }))
            return Refuse(res, "this device keeps no part \"" + part + "\"");

        std::vector<FormPart> form;
        std::string why;
        if (!ParseFormData(DvrServer::ContentType(req), req.body, form, &why)) return Refuse(res, why);
        if (form.size() != 1 || form.front().name != part) return Refuse(res, "the form carries one part named \"" + part + "\"");
        pugi::xml_document document;
        if (!document.load_buffer(form.front().content.data(), form.front().content.size()) ||
            std::string(document.document_element().name()) != "supervision")
            return Refuse(res, "the part is no configuration document");

        std::optional<int> result;
        dvr.Update([&](DeviceState& s) {
            EnsureParts(s);
            result = s.configTree.Result(forced ? "import" : "set_" + part);
            s.configTree.uploads[part] = req.body;
            if (!result || *result == 200) s.configTree.parts[part] = form.front().content;
        });
        SetResult(res, result);
        ReplyText(res, "OK");
    });
}

}  // namespace dvrsim
