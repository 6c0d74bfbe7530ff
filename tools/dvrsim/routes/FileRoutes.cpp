// Recorded files: the plain-text file list ("/qaxil/crp/listfile", its
// parameters separated by literal '+') and the download page
// ("/lib/php/fun_getfile.php", one file's HXRP records), over the recording
// store of the device model.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "DvrServer.h"
#include "RecordedFileBody.h"
#include "RecordingStore.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// "H-M-S" with or without leading zeros, as seconds of the day.
std::optional<int> SecondOfDay(const QueryParams& q, const char* name) {
    // The %n count is not part of sscanf's return value; comparing it with the length rejects
    // trailing text such as "8-05-30x". "%2d" can read "-5", hence the checks against zero.
    // "8-05-30" gives (8 * 60 + 5) * 60 + 30 = 29130.
    auto it = q.find(name);
    int h = 0, m = 0, s = 0, used = 0;
    if (it == q.end() || std::sscanf(it->second.c_str(), "%2d-%2d-%2d%n", &h, &m, &s, &used) != 3 ||
        used != static_cast<int>(it->second.size()) || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return (h * 60 + m) * 60 + s;
}

struct ListPlan {
    std::vector<RecordedFileBody::Plan> files;  // newest first
    // Tells an unknown camera, answered with 404, from a known one without matching files,
    // answered with an empty list.
    bool ok = false;
};

void ServeList(DvrServer& dvr, const httplib::Request& req, httplib::Response& res) {
    // The query is split here at '+', which ordinary query decoding would turn into a blank.
    const QueryParams q = RawQuery(req, '+');
    const auto camera = Number(q, "cam");
    const auto from = SecondOfDay(q, "from");
    const auto to = SecondOfDay(q, "to");
    int y = 0, mo = 0, d = 0;
    auto ymd = q.find("ymd");
    if (!camera || !from || !to || ymd == q.end() || !ParseYmd(ymd->second, y, mo, d) ||
        !OnlyNames(q, {"cam", "ymd", "from", "to"})) {
        res.status = 400;
        res.set_content("400 Bad Request", "text/plain");
        return;
    }

    const std::int64_t day = RecordingStore::WallMs(y, mo, d, 0, 0, 0);
    const std::int64_t fromMs = day + std::int64_t(*from) * 1000;
    // The window is half-open and includes the whole second named by "to": 23-59-59 ends it at the
    // next midnight, and equal times still span one second.
    const std::int64_t toMs = day + std::int64_t(*to + 1) * 1000;
    ListPlan plan;
    dvr.Update([&](DeviceState& s) {
        if (*camera >= s.channels) return;
        plan.ok = true;
        RecordingStore store(s);
        for (const RecordingFile& f : store.Files(*camera)) {
            // A file must start on the requested day and overlap the window. One that ends exactly
            // at "from" is left out, as is one begun the day before, even if it runs into the
            // window.
            if (f.year == y && f.month == mo && f.day == d && f.StartMs() < toMs && f.EndMs() > fromMs)
                plan.files.push_back(RecordedFileBody::PlanFor(s, f));
        }
    });
    if (!plan.ok) return NotFound(res);
    std::reverse(plan.files.begin(), plan.files.end());

    std::string body = "FILELIST#" + std::to_string(plan.files.size()) + "\n";
    for (const RecordedFileBody::Plan& p : plan.files) {
        const RecordedFileBody file(p);
        // The fields are name, size in bytes, start in seconds and length in seconds; minutes 600
        // to 615 give 900. The size comes from the same body class that serves the download, so
        // both derive it from a plan in the same way.
        body += p.file.Name() + ":" + std::to_string(file.Size()) + ":" + std::to_string(p.file.StartMs() / 1000) + ":" +
                std::to_string((p.file.endMinute - p.file.firstMinute) * 60) + "\n";
    }
    ReplyText(res, body);
}

void ServeFile(DvrServer& dvr, const httplib::Request& req, httplib::Response& res) {
    const auto file = RecordingFile::FromName(req.get_param_value("filename"));
    const auto camera = IntParam(req, "camno");
    const auto year = IntParam(req, "year");
    const auto month = IntParam(req, "mon");
    const auto day = IntParam(req, "day");
    // The name identifies the file and the other parameters must agree with it. The year is sent
    // without its century: 24 matches 2024. A missing value and a contradiction both end in 404.
    if (!file || !camera || !year || !month || !day || file->camera != *camera || file->year != 2000 + *year ||
        file->month != *month || file->day != *day)
        return NotFound(res);

    bool found = false;
    RecordedFileBody::Plan plan;
    // Defaults for no pacing, no cut and no stall. The values are copied out of the state so that
    // the provider need not read it during the transfer.
    std::int64_t rate = 0, cutAfter = -1, stallAfter = -1;
    dvr.Update([&](DeviceState& s) {
        if (file->camera >= s.channels || !RecordingStore(s).Holds(*file, 0)) return;
        found = true;
        plan = RecordedFileBody::PlanFor(s, *file);
        rate = s.recording.fileRate;
        cutAfter = s.recording.fileCutAfter;
        stallAfter = s.recording.fileStallAfter;
    });
    if (!found) return NotFound(res);
    // Shared with the provider, which reads from it after this function has returned.
    auto body = std::make_shared<RecordedFileBody>(plan);
    if (!body->Valid()) return NotFound(res);

    const auto started = std::chrono::steady_clock::now();
    res.status = 200;
    // The full size is announced even when a cut is configured, so a cut transfer ends short of
    // its declared length.
    res.set_content_provider(
        static_cast<std::size_t>(body->Size()), "application/octet-stream",
        [&dvr, body, rate, cutAfter, stallAfter, started](std::size_t offset, std::size_t length,
                                                            httplib::DataSink& sink) {
            // At most 64 KiB per call; the steps below can only shorten the piece.
            std::size_t end = offset + std::min<std::size_t>(length, 65536);
            if (cutAfter >= 0) {
                if (offset >= static_cast<std::size_t>(cutAfter)) return false;  // closes the connection
                // Makes the cut exact: at 100000 the pieces end at 65536 and 100000, and the next
                // call stops the transfer.
                end = std::min(end, static_cast<std::size_t>(cutAfter));
            }
            if (stallAfter >= 0) {
                const auto stallAt = static_cast<std::size_t>(stallAfter);
                if (offset == stallAt && !dvr.Wait(std::chrono::hours(24))) return false;
                // Ends a piece exactly at the stall point, since the equality test above would
                // miss an offset that jumped over it.
                if (offset < stallAt) end = std::min(end, stallAt);
            }
            if (rate > 0) {
                // Blocks of a twentieth of a second, each sent when its time has come.
                end = std::min(end, offset + static_cast<std::size_t>(std::max<std::int64_t>(1, rate / 20)));
                // Due times are measured from the start of the transfer, not from the last block,
                // so delays do not add up: offset 500000 at 1000000 bytes a second is due after
                // half a second.
                const auto due = started + std::chrono::microseconds(static_cast<std::int64_t>(
                                               static_cast<double>(offset) * 1e6 / static_cast<double>(rate)));
                const auto now = std::chrono::steady_clock::now();
                // The cast drops fractions of a millisecond; the extra one keeps the block from
                // going out early.
                if (due > now && !dvr.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(due - now) +
                                           std::chrono::milliseconds(1)))
                    return false;
            }
            std::string piece(end - offset, '\0');
            body->Read(offset, piece.data(), piece.size());
            return sink.write(piece.data(), piece.size());
        });
}

}  // namespace

void AddFileRoutes(DvrServer& dvr) {
    DvrServer::RouteOptions plusSeparated;
    // Must be the same separator that ServeList uses to split the query.
    plusSeparated.querySeparator = '+';
    dvr.Route(
        "GET", "/qaxil/crp/listfile", [&dvr](const httplib::Request& req, httplib::Response& res) { ServeList(dvr, req, res); },
        plusSeparated);
    dvr.Route("GET", "/lib/php/fun_getfile.php", [&dvr](const httplib::Request& req, httplib::Response& res) {
        ServeFile(dvr, req, res);
    });
}

}  // namespace dvrsim
