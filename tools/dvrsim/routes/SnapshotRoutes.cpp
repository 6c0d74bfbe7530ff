// Still pictures of a camera as JPEG: the channel snapshot and the camera
// control "snapshot". Each answer is a new picture at the live video size,
// marked with the camera's number and the device's snapshot count.
#include <httplib.h>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

void ReplySnapshot(DvrServer& dvr, std::optional<int> camera, httplib::Response& res) {
    struct Shot {
        bool exists = false;
        int width = 0;
        int height = 0;
        int counter = 0;
    };
    const Shot shot = dvr.Read([&](const DeviceState& s) {
        Shot out;
        out.exists = camera && *camera >= 0 && *camera < s.channels;
        out.width = s.live.videoWidth;
        out.height = s.live.videoHeight;
        return out;
    });
    if (!shot.exists) {
        res.status = 404;
        res.set_content("404 Not Found", "text/plain");
        return;
    }
    int counter = 0;
    dvr.Update([&](DeviceState& s) { counter = s.snapshots++; });
    std::vector<uint8_t> jpeg = SnapshotJpeg(*camera, shot.width, shot.height, counter);
    if (jpeg.empty()) {
        res.status = 500;
        res.set_content("500 no encoder", "text/plain");
        return;
    }
    res.set_content(std::string(jpeg.begin(), jpeg.end()), "image/jpeg");
}

}  // namespace

void AddSnapshotRoutes(DvrServer& dvr) {
    dvr.Route("GET", "/qaxil/misc/channel-snapshot", [&dvr](const httplib::Request& req, httplib::Response& res) {
        ReplySnapshot(dvr, IntParam(req, "channel"), res);
    });
    dvr.Route(
        "GET", "/qaxil/device/camera",
        [&dvr](const httplib::Request& req, httplib::Response& res) { ReplySnapshot(dvr, IntParam(req, "camera"), res); },
        {.params = {{"control", "snapshot"}}});
}

}  // namespace dvrsim
