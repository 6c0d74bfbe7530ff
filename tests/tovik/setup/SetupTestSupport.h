#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DvrServer.h"
#include "platform/ComBase.h"
#include "platform/ConnectionPoint.h"
#include "tovik/typelib/SetupTypes.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace setup_test {

inline constexpr const char* kPassword = "p\xC3\xA4ss-w0rd";  // UTF-8, not ASCII

// A device of the API version with a few cameras of each class.
inline dvrsim::DeviceState Device(const char* api, int channels = 4) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.password = kPassword;
    s.Normalize();
    const char* models[] = {"HX59", "DVR", "Null Camera", "SIM-BOX"};
    for (int c = 0; c < channels; ++c) s.cameras[static_cast<std::size_t>(c)].model = models[c % 4];
    return s;
}

// What a sink heard, in order: "load 4096", "save 8229", ...
template <class Events>
class SetupSink : public platform::ComObject<SetupSink<Events>, Events> {
public:
    HRESULT OnLoadConfig(long StatusCode) override {
        EXPECT_EQ(std::this_thread::get_id(), owner) << "events fire on the caller's thread";
        heard.push_back("load " + std::to_string(StatusCode));
        if (onEvent) onEvent();
        return S_OK;
    }
    HRESULT OnSaveConfig(long StatusCode) override {
        EXPECT_EQ(std::this_thread::get_id(), owner) << "events fire on the caller's thread";
        heard.push_back("save " + std::to_string(StatusCode));
        if (onEvent) onEvent();
        return S_OK;
    }
    std::thread::id owner = std::this_thread::get_id();
    std::vector<std::string> heard;
    std::function<void()> onEvent;
};

using Events = std::vector<std::string>;

// The requests of the device below "/qaxil", its authentication challenges
// left out, as "GET productinfo.php", "POST set-config.php?config=user".
inline std::vector<std::string> Requests(const dvrsim::DvrServer& dvr) {
    std::vector<std::string> out;
    for (const auto& r : dvr.Requests("/qaxil")) {
        if (r.status == 401 && r.Header("Authorization").empty()) continue;
        const std::string name = r.path.substr(r.path.rfind('/') + 1);
        out.push_back(r.method + " " + name + (r.query.empty() ? "" : "?" + r.query));
    }
    return out;
}

// The printed form of a document.
inline std::string Printed(const TiXmlDocument* doc) {
    std::string text;
    return XmlPrintDocument(*doc, text);
}

// The boundary a request's Content-Type names.
inline std::string BoundaryOf(const dvrsim::JournalEntry& request) {
    const std::string type = request.Header("Content-Type");
    const std::string key = "boundary=";
    const std::size_t at = type.find(key);
    return at == std::string::npos ? std::string() : type.substr(at + key.size());
}

}  // namespace setup_test
